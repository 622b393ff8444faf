#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <QString>

// The caption label of a field: the field is its buddy and carries the caption as its
// accessible name, so keyboard users and screen readers reach the field by what it says. A
// button says what it does in its own text, which stays its name: the caption only labels it
// (a button with a picture alone is named by its caption).
// A value shown in a label is read through its accessible description (widgets/valuelabel.h).
inline QLabel* CaptionFor(const QString& text, QWidget* field, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    const auto* button = qobject_cast<QAbstractButton*>(field);
    if (field && field->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))
        field->setAccessibleName(text.trimmed());
    return label;
}

#pragma once
#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QString>

// A label of one line of plain text. QLabel measures such a text three times over for its size
// hints, each a full text layout; a window of many captions spends a good part of its start-up
// there. This one measures it once, the way QLabel does, and measures again only when the text,
// font, alignment or margins changed. Anything else (rich or wrapped text, a frame, an indent, a
// picture, a shortcut) is left to QLabel.
//
// It has no meta-object of its own: to everything that looks, it is a QLabel.
class CaptionLabel : public QLabel {
  public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    struct Key {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        int margin = 0;
        QMargins contents;
        QSize minimum;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Key&) const = default;
    };
    bool plainLine() const;
    QSize measure() const;

    mutable Key key_;
    mutable QSize size_;
    mutable bool measured_ = false;
};

// The caption label of a field: the field is its buddy and carries the caption as its
// accessible name, so keyboard users and screen readers reach the field by what it says. A
// button says what it does in its own text, which stays its name: the caption only labels it
// (a button with a picture alone is named by its caption).
// A value shown in a label is read through its accessible description (widgets/valuelabel.h).
inline QLabel* CaptionFor(const QString& text, QWidget* field, QWidget* parent = nullptr) {
    auto* label = new CaptionLabel(text, parent);
    label->setBuddy(field);
    const auto* button = qobject_cast<QAbstractButton*>(field);
    if (field && field->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))
        field->setAccessibleName(text.trimmed());
    return label;
}

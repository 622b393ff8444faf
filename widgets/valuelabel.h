#pragma once
#include <QLabel>
#include <QString>

// A read-only label that shows a value carries its caption as accessible name (CaptionFor), and
// a label exposes no other text: the value goes into its accessible description, which a screen
// reader reads beside the name. Every change of such a value goes through here, so the two never
// differ; an unchanged value costs one comparison, as the window sets these at every reply.
inline void showValue(QLabel* label, const QString& text) {
    if (label->text() == text && label->accessibleDescription() == text)
        return;
    label->setText(text);
    label->setAccessibleDescription(text);
}

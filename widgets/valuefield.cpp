#include "widgets/valuefield.h"

#include <QPaintEvent>
#include <QPainter>

ValueField::ValueField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor BackdropColor(const QWidget* w) {
    const int hint = w->style()->styleHint(QStyle::StyleHint(kBackdropStyleHint), nullptr, w);
    return hint ? QColor::fromRgba(QRgb(hint)) : w->palette().color(QPalette::Window);
}

void ValueField::paintEvent(QPaintEvent* e) {
    // A style sheet draws the panel its own way, whatever the style under it would.
    if (testAttribute(Qt::WA_StyleSheet) ||
        !style()->styleHint(QStyle::StyleHint(kOpaquePanelStyleHint), nullptr, this)) {
        // Without this the corners would show whatever the backing store held: the field
        // promised to paint all of itself.
        QPainter p(this);
        p.fillRect(e->rect(), BackdropColor(this));
    }
    QLineEdit::paintEvent(e);
}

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
    {
        // Without this the corners would show whatever the backing store held: the field
        // promised to paint all of itself.
        QPainter p(this);
        p.fillRect(e->rect(), BackdropColor(this));
    }
    QLineEdit::paintEvent(e);
}

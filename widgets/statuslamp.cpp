#include "widgets/statuslamp.h"

#include <QPainter>

#include "link/lampstate.h"
#include "widgets/valuefield.h"

StatusLamp::StatusLamp(QWidget* parent) : QWidget(parent) {
    unlitColor_ = palette().color(QPalette::Button);
    setFixedSize(16, 16);
    // It paints its corners itself, so that a lamp going on or off repaints the lamp alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusLamp::bind(LampState* state) {
    state_ = state;
    connect(state_, &LampState::changed, this, &StatusLamp::follow);
    follow();
}

void StatusLamp::follow() {
    setVisible(state_->visible());
    const QColor colour = QColor::fromRgb(state_->litColor());
    // The state changes at every exchange; the picture only when the lamp goes on or off or a
    // lit lamp changes colour.
    const bool same = lit_ == state_->lit() && (!lit_ || litColor_ == colour);
    lit_ = state_->lit();
    litColor_ = colour;
    if (!same)
        update();
}

void StatusLamp::setLit(bool on) {
    lit_ = on;
    update();
}

void StatusLamp::setLitColor(const QColor& c) {
    litColor_ = c;
    update();
}

void StatusLamp::setUnlitColor(const QColor& c) {
    unlitColor_ = c;
    update();
}

void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), BackdropColor(this));
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = lit_ ? litColor_ : unlitColor_;
    p.setPen(QPen(fill.darker(170), 1));
    QRadialGradient g(QPointF(width() * 0.35, height() * 0.35), width() * 0.7);
    g.setColorAt(0, fill.lighter(lit_ ? 160 : 115));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

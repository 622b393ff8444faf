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
        changed();
}

void StatusLamp::setLit(bool on) {
    lit_ = on;
    changed();
}

void StatusLamp::setLitColor(const QColor& c) {
    litColor_ = c;
    changed();
}

void StatusLamp::setUnlitColor(const QColor& c) {
    unlitColor_ = c;
    changed();
}

void StatusLamp::changed() {
    if (!held_ && !settling_)
        update();
}

void StatusLamp::holdPainting(bool on) {
    if (held_ == on)
        return;
    held_ = on;
    if (on || settling_)
        return;
    // Whoever ends the hold (the reply of an exchange) may still change the lamp before it
    // returns to the event loop: the lamp is judged after that. One that went on and off again
    // meanwhile looks as it was painted last.
    settling_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settling_ = false;
            const QColor fill = lit_ ? litColor_ : unlitColor_;
            if (!held_ &&
                (picture_.isNull() || pictureKey_.lit != lit_ || pictureKey_.fill != fill.rgba()))
                update();
        },
        Qt::QueuedConnection);
}

// The antialiased gradient is the same at every paint of one look: drawn once into a picture,
// then copied. A scaled painter (a print) gets it drawn.
void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor backdrop = BackdropColor(this);
    const QColor fill = lit_ ? litColor_ : unlitColor_;
    if (p.transform().type() > QTransform::TxTranslate) {
        paintLamp(p, rect(), fill, lit_, backdrop);
        return;
    }
    const qreal dpr = p.device()->devicePixelRatio();
    const PictureKey key{size(), lit_, fill.rgba(), backdrop.rgba(), dpr};
    if (picture_.isNull() || !(key == pictureKey_)) {
        picture_ = QPixmap((QSizeF(size()) * dpr).toSize());
        picture_.setDevicePixelRatio(dpr);
        QPainter at(&picture_);
        paintLamp(at, rect(), fill, lit_, backdrop);
        pictureKey_ = key;
    }
    p.drawPixmap(0, 0, picture_);
}

void StatusLamp::paintLamp(QPainter& p, const QRect& r, const QColor& fill, bool lit,
                           const QColor& backdrop) {
    p.save();
    p.fillRect(r, backdrop);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(170), 1));
    QRadialGradient g(QPointF(r.x() + r.width() * 0.35, r.y() + r.height() * 0.35),
                      r.width() * 0.7);
    g.setColorAt(0, fill.lighter(lit ? 160 : 115));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.restore();
}

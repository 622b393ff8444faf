#include "link/timer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

namespace {

constexpr qint64 kNsPerMs = 1'000'000;

qint64 monotonicNs() {
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

// QTimer restarts on setInterval() and start() even when nothing changes; the link relies on
// neither doing so, and on an interval of 0 never firing. Each tick is armed on its own for the
// time left to it on the timer's beat, which is kept in nanoseconds: a tick may come up to a
// millisecond late, but the beat never drifts, also not across held ticks.
class QtLinkTimer : public LinkTimer {
  public:
    explicit QtLinkTimer(QObject* parent) : LinkTimer(parent) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    void setInterval(int ms) override {
        if (ms == interval_)
            return;
        interval_ = ms;
        if (enabled_)
            restart();
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
        if (on == enabled_)
            return;
        enabled_ = on;
        if (on) {
            restart();
        } else {
            held_ = false;
            timer_.stop();
        }
    }
    bool isEnabled() const override { return enabled_; }

    void holdTicks(int atMostMs) override {
        if (!running())
            return;
        held_ = true;
        // The first tick on the beat at or after the hold's end.
        const qint64 end = monotonicNs() + qint64(std::max(atMostMs, 0)) * kNsPerMs;
        if (due_ < end)
            due_ += ((end - due_ + period() - 1) / period()) * period();
        arm();
    }
    void releaseTicks() override {
        if (!held_ || !running())
            return;
        held_ = false;
        // Back to the first tick on the beat that is not yet past.
        const qint64 now = monotonicNs();
        if (due_ - period() >= now)
            due_ -= ((due_ - now) / period()) * period();
        arm();
    }

  private:
    bool running() const { return enabled_ && interval_ > 0; }
    qint64 period() const { return qint64(interval_) * kNsPerMs; }
    void restart() {
        held_ = false;
        if (interval_ > 0) {
            due_ = monotonicNs() + period();
            arm();
        } else {
            timer_.stop();
        }
    }
    void arm() {
        const qint64 left = due_ - monotonicNs();
        timer_.start(int(left <= 0 ? 0 : (left + kNsPerMs - 1) / kNsPerMs));
    }
    void tick() {
        if (!running())
            return;
        held_ = false;
        // A tick that came late by more than a period does not make up the ones it missed.
        const qint64 now = monotonicNs();
        due_ += period();
        if (due_ <= now)
            due_ += ((now - due_) / period() + 1) * period();
        arm();
        emit timeout();
    }
    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
    bool held_ = false;
    qint64 due_ = 0;  // monotonic time of the next tick, ns
};

}  // namespace

qint64 SystemClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

LinkTimer* SystemClock::createTimer(QObject* parent) {
    return new QtLinkTimer(parent);
}

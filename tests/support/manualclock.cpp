/*
 * Timers fire only inside advance. Each round picks the enabled timer due soonest within the
 * target, sets the time to that moment and fires it; firing adds one interval, so a 100 ms timer
 * fires three times in a 350 ms advance. Holding pushes the next tick past a window in whole
 * intervals, and releasing steps it back to the earliest tick not yet past.
 */
#include "manualclock.h"
#include <algorithm>

LinkTimer* ManualClock::createTimer(QObject* parent) {
    auto* t = new ManualTimer(this, parent);
    timers_.append(t);
    return t;
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = now_ + ms;
    for (;;) {
        ManualTimer* next = nullptr;
        for (const QPointer<ManualTimer>& t : timers_) {
            if (t && t->due() >= 0 && t->due() <= target && (!next || t->due() < next->due()))
                next = t;
        }
        if (!next)
            break;
        now_ = next->due();
        next->fire();
    }
    // The clock ends at the target even when no timer was due there.
    now_ = target;
}

void ManualTimer::setInterval(int ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    held_ = false;
    if (enabled_)
        due_ = clock_->nowMs() + interval_;
}

void ManualTimer::setEnabled(bool on) {
    if (on == enabled_)
        return;
    enabled_ = on;
    held_ = false;
    if (on)
        due_ = clock_->nowMs() + interval_;
}

void ManualTimer::holdTicks(int atMostMs) {
    if (due() < 0)
        return;
    held_ = true;
    const qint64 end = clock_->nowMs() + std::max(atMostMs, 0);
    while (due_ < end)
        due_ += interval_;
}

void ManualTimer::releaseTicks() {
    if (!held_ || due() < 0)
        return;
    held_ = false;
    while (due_ - interval_ >= clock_->nowMs())
        due_ -= interval_;
}

void ManualTimer::fire() {
    held_ = false;
    due_ += interval_;
    emit timeout();
}

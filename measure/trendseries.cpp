/*
 * Holds a time-stamped history of all measured parameters in a fixed-size ring and reduces one
 * parameter over a time window to what a chart of a given pixel width needs. append trims samples
 * older than the span, overwrites the oldest when full and flags a break after a long silence.
 * decimate finds the window by binary search and keeps, per pixel column, the first gap, the
 * minimum and the maximum. AutoscaleRange and NiceAxisFor turn the decimated lines into padded,
 * round axis ends.
 */
#include "measure/trendseries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Breaks travel as this NaN; the v != v tests below treat it and missing readings alike.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
// A pause in the readings longer than this, and longer than three of the steps before it, is
// drawn as a break: a line across a lost link would show values nobody measured.
constexpr qint64 kMinSilenceMs = 2000;

}  // namespace

// Capacity and span are held at 1 or more so the ring's modulo never divides by zero; the three
// arrays share one slot index per sample.
TrendSeries::TrendSeries(int capacity, qint64 spanMs)
    : capacity_(std::max(capacity, 1)),
      spanMs_(std::max<qint64>(spanMs, 1)),
      times_(new qint64[size_t(capacity_)]),
      values_(new float[size_t(capacity_) * kParameterCount]),
      breaks_(new quint8[size_t(capacity_)]) {}

bool TrendSeries::appendBlock(qint64 timeMs, const QByteArray& block) {
    // A short block stores nothing; a reading flagged as without information is kept as NaN, which
    // becomes a gap in the chart.
    if (block.size() < kMeasuredBlockDataLength)
        return false;
    const auto* data = reinterpret_cast<const quint8*>(block.constData());
    std::vector<float> values(kParameterCount);
    for (int k = 0; k < kParameterCount; ++k) {
        const MeasuredFloat f = FloatAt(data, k);
        values[size_t(k)] = f.noInfo ? std::numeric_limits<float>::quiet_NaN() : f.value;
    }
    append(timeMs, values);
    return true;
}

void TrendSeries::append(qint64 timeMs, const std::vector<float>& values) {
    bool silence = false;
    if (count_ > 0) {
        // A step of 0 is kept and only a backwards step clears, so stored times never decrease, as
        // the binary searches below require.
        const qint64 step = timeMs - lastTimeMs();
        if (step < 0) {
            // The clock was set back: the stored hour no longer lines up with the new times.
            clear();
        } else {
            // At 500 ms steps the limit is max(2000, 1500) = 2000 ms, and at 1000 ms steps it is
            // 3000 ms. The first two samples after a clear never break, and the long step itself
            // becomes the next reference.
            silence = lastStepMs_ > 0 && step > std::max(kMinSilenceMs, 3 * lastStepMs_);
            lastStepMs_ = step;
        }
    }
    dropOld(timeMs);
    // After trimming, a still-full ring frees its oldest slot, so the newest sample always fits.
    if (count_ == capacity_) {
        head_ = (head_ + 1) % capacity_;
        --count_;
    }
    const int p = physical(count_);
    times_[size_t(p)] = timeMs;
    breaks_[size_t(p)] = silence ? 1 : 0;
    float* row = &values_[size_t(p) * kParameterCount];
    for (int k = 0; k < kParameterCount; ++k) {
        const float v =
            size_t(k) < values.size() ? values[size_t(k)] : std::numeric_limits<float>::quiet_NaN();
        // Absent trailing values and infinities become NaN, so each stored value is either finite
        // or a gap.
        row[k] = std::isfinite(v) ? v : std::numeric_limits<float>::quiet_NaN();
    }
    ++count_;
}

void TrendSeries::clear() {
    head_ = 0;
    count_ = 0;
    lastStepMs_ = 0;
}

float TrendSeries::valueAt(int i, int parameter) const {
    return values_[size_t(physical(i)) * kParameterCount + size_t(parameter)];
}

void TrendSeries::dropOld(qint64 nowMs) {
    const qint64 oldest = nowMs - spanMs_;
    while (count_ > 0 && timeAt(0) < oldest) {
        head_ = (head_ + 1) % capacity_;
        --count_;
    }
    if (count_ == 0)
        head_ = 0;
}

// lowerBound gives the first index at or after t and upperBound the first after it, or count_ when
// there is none; together they bracket [t0, t1] with equal stamps included.
int TrendSeries::lowerBound(qint64 t) const {
    int lo = 0, hi = count_;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TrendSeries::upperBound(qint64 t) const {
    int lo = 0, hi = count_;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::vector<TrendPoint> TrendSeries::decimate(int parameter, qint64 t0, qint64 t1,
                                              int width) const {
    std::vector<TrendPoint> out;
    // A bad parameter, a width below 1, an empty or reversed window or an empty series gives an
    // empty list.
    if (parameter < 0 || parameter >= kParameterCount || width < 1 || t1 <= t0 || count_ == 0)
        return out;
    const int first = lowerBound(t0);
    const int last = upperBound(t1);  // one past the final sample inside

    // A gap right at the start is dropped as well: there is no line before it to end.
    const auto push = [&out](qint64 t, double v) {
        // One break is enough however many gaps follow each other.
        if (v != v && (out.empty() || out.back().isBreak()))
            return;
        out.push_back({t, v});
    };
    const auto sampleAsPoint = [&](int i) {
        if (breakBefore(i))
            push(timeAt(i), kGap);
        push(timeAt(i), double(valueAt(i, parameter)));
    };

    // The samples just outside both ends are added so the line runs to the chart's edges.
    if (first > 0)
        sampleAsPoint(first - 1);

    out.reserve(out.size() + size_t(std::min(last - first, 2 * width + 2)));

    // Events of one column are kept by sample index: a break sorts before the value of the
    // same sample (2i against 2i + 1), so the column flushes in time order.
    struct Column {
        int minIndex = -1, maxIndex = -1, gapIndex = -1;
        float minValue = 0, maxValue = 0;
    } col;
    const auto flush = [&]() {
        struct Event {
            int key;
            qint64 t;
            double v;
        } events[3];
        int n = 0;
        if (col.gapIndex >= 0)
            events[n++] = {2 * col.gapIndex, timeAt(col.gapIndex), kGap};
        if (col.minIndex >= 0)
            events[n++] = {2 * col.minIndex + 1, timeAt(col.minIndex), double(col.minValue)};
        if (col.maxIndex >= 0 && col.maxIndex != col.minIndex)
            events[n++] = {2 * col.maxIndex + 1, timeAt(col.maxIndex), double(col.maxValue)};
        // Three at most: sorted in place (std::sort here trips GCC 12's array-bounds check in an
        // optimised build, a false alarm that -Werror turns into a failed build).
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && events[j].key < events[j - 1].key; --j)
                std::swap(events[j], events[j - 1]);
        for (int e = 0; e < n; ++e)
            push(events[e].t, events[e].v);
        col = Column{};
    };

    const qint64 windowMs = t1 - t0;
    int current = -1;
    for (int i = first; i < last; ++i) {
        const qint64 t = timeAt(i);
        // With t0 = 0, t1 = 60000 and width 600 a column covers 100 ms: t = 12345 falls in column
        // 123, and t = 60000 gives 600, which is clamped to 599. Samples come in time order, so
        // each column is flushed once.
        const int c = int(std::min<qint64>((t - t0) * width / windowMs, width - 1));
        if (c != current) {
            if (current >= 0)
                flush();
            current = c;
        }
        const float v = valueAt(i, parameter);
        const bool gap = v != v;
        // Only a column's first gap is kept; a NaN reading takes no part in its minimum or
        // maximum.
        if ((gap || breakBefore(i)) && col.gapIndex < 0)
            col.gapIndex = i;
        if (gap)
            continue;
        if (col.minIndex < 0 || v < col.minValue) {
            col.minIndex = i;
            col.minValue = v;
        }
        if (col.maxIndex < 0 || v > col.maxValue) {
            col.maxIndex = i;
            col.maxValue = v;
        }
    }
    if (current >= 0)
        flush();

    if (last < count_)
        sampleAsPoint(last);
    return out;
}

// Breaks and points outside [t0, t1], such as decimate's edge samples, do not count; with none
// left the default TrendRange comes back.
TrendRange AutoscaleRange(const std::vector<std::vector<TrendPoint>>& lines, qint64 t0, qint64 t1) {
    TrendRange r;
    for (const auto& line : lines) {
        for (const TrendPoint& p : line) {
            if (p.isBreak() || p.timeMs < t0 || p.timeMs > t1)
                continue;
            if (!r.valid) {
                r.lo = r.hi = p.value;
                r.valid = true;
            } else {
                r.lo = std::min(r.lo, p.value);
                r.hi = std::max(r.hi, p.value);
            }
        }
    }
    if (!r.valid)
        return TrendRange{};
    const double spread = r.hi - r.lo;
    const double magnitude = std::max(std::abs(r.lo), std::abs(r.hi));
    // A flat line gets 5% of its size on each side, so readings all at 230 give 218.5 to 241.5 and
    // readings all at zero give -1 to 1; otherwise 200 to 210 is padded to 199.5 to 210.5.
    if (spread <= magnitude * 1e-6) {
        const double half = magnitude > 0 ? magnitude * 0.05 : 1.0;
        const double mid = (r.lo + r.hi) / 2;
        r.lo = mid - half;
        r.hi = mid + half;
    } else {
        r.lo -= spread * 0.05;
        r.hi += spread * 0.05;
    }
    return r;
}

NiceAxis NiceAxisFor(double lo, double hi, int maxIntervals) {
    maxIntervals = std::max(maxIntervals, 1);
    // Reversed, equal or non-finite ends get an axis from lo to lo + 1 with two ticks.
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi))
        return NiceAxis{lo, lo + 1.0, 2};
    const double raw = (hi - lo) / maxIntervals;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The step is the smallest of 1, 2 or 5 times a power of ten not below the raw step: 199.5 to
    // 210.5 with 5 intervals allowed gives raw 2.2 and step 5, so the ends are 195 and 215, with 4
    // intervals and 5 ticks.
    double step = 10.0 * power;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    }
    // The rounded ends may need one step more than the estimate: widen the step once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const double nlo = std::floor(lo / step) * step;
        const double nhi = std::ceil(hi / step) * step;
        const int intervals = int(std::lround((nhi - nlo) / step));
        if (intervals <= maxIntervals || attempt == 1)
            return NiceAxis{nlo, nhi, std::max(intervals, 1) + 1};
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        // Widening goes from 1 to 2, 2 to 5 and 5 to 10: 0.5 to 10.5 with 5 intervals first gives
        // step 2 and 0 to 12 in 6 intervals, then step 5 and 0 to 15 in 3, returned with 4 ticks.
        step *= mantissa < 1.5 ? 2.0 : (mantissa < 3.0 ? 2.5 : 2.0);
    }
    return NiceAxis{lo, hi, 2};
}

/*
 * Converts the device clock's register words to and from text and dates, and measures how far the
 * device's clock is from the computer's. DecodeClockBlock and EncodeClockBlock map reply and write
 * words to and from ClockWords in register order. DeviceWallClock checks those words as a date and
 * time. DifferenceFrom builds on it by putting both readings on one fixed UTC scale before
 * subtracting, so only the field values count.
 */
#include "settings/deviceclock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdlib>

#include "measure/catalogue.h"

namespace deviceclock {

namespace {

// Milliseconds in one day, used to drop whole days from a difference.
constexpr qint64 kMsPerDay = 24LL * 3600 * 1000;

QString two(quint16 n) {
    return PadTo2(QString::number(n));
}

// A naive date and time: the same fields, read on one fixed scale.
QDateTime wallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace

// Words 0 to 5 in register order; the seventh word of a read is not looked at.
ClockWords DecodeClockBlock(const quint8* data) {
    ClockWords w;
    w.seconds = WordAt(data, 0);
    w.minutes = WordAt(data, 1);
    w.hours = WordAt(data, 2);
    w.day = WordAt(data, 3);
    w.month = WordAt(data, 4);
    w.year = WordAt(data, 5);
    return w;
}

std::array<quint16, kWriteWords> EncodeClockBlock(int seconds, int minutes, int hours,
                                                  const QDate& date) {
    // Each value is narrowed to 16 bits, in the same order DecodeClockBlock reads them back.
    return {quint16(seconds),    quint16(minutes),      quint16(hours),
            quint16(date.day()), quint16(date.month()), quint16(date.year())};
}

QString DeviceClockText(const ClockWords& w) {
    return two(w.day) + QLatin1Char('.') + two(w.month) + QLatin1Char('.') + two(w.year) +
           QLatin1Char(' ') + two(w.hours) + QLatin1Char(':') + two(w.minutes) + QLatin1Char(':') +
           two(w.seconds);
}

std::optional<QDateTime> DeviceWallClock(const ClockWords& w) {
    // QDate and QTime reject out-of-range fields, such as month 13 or hour 24, and the result is
    // then nullopt.
    const QDate date(w.year, w.month, w.day);
    const QTime time(w.hours, w.minutes, w.seconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return wallClock(date, time);
}

std::optional<ClockDifference> DifferenceFrom(const QDateTime& computerLocal, const ClockWords& w) {
    const std::optional<QDateTime> device = DeviceWallClock(w);
    if (!device)
        return std::nullopt;
    // The computer's date and time are rebuilt on the same fixed scale, so its own zone drops out.
    const QDateTime computer = wallClock(computerLocal.date(), computerLocal.time());
    // The absolute difference is taken modulo a day. Device at 10:00:00 and computer at 11:00:30
    // on the next day give 90,030,000 ms, which becomes 3,630,000 ms.
    const qint64 ms = std::llabs(device->msecsTo(computer)) % kMsPerDay;
    ClockDifference d;
    // Continuing the example, 3,630,000 ms gives 1 hour, 0 minutes and 30 seconds.
    d.hours = int(ms / 3'600'000);
    d.minutes = int(ms / 60'000 % 60);
    d.seconds = int(ms / 1000 % 60);
    return d;
}

QString DifferenceText(const ClockDifference& d) {
    return QCoreApplication::translate("DeviceClock", "%1ч  %2м  %3с")
        .arg(d.hours)
        .arg(d.minutes)
        .arg(d.seconds);
}

QString ComputerClockText(const QDateTime& t, const QLocale& locale) {
    // Matches a run of the letter t (Qt's time-zone field) together with the spaces before it, so
    // "HH:mm:ss t" becomes "HH:mm:ss". The expression is built once, on the first call.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(zone);
    // trimmed() drops any space left at either end after the zone field is removed.
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(t.time(), timeFormat.trimmed());
}

}  // namespace deviceclock

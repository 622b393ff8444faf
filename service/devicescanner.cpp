/*
 * Scans a serial line for a Modbus device by sending main-parameter reads at every speed, parity
 * and address in a planned order. start() builds the plan, saves the port's speed and parity and
 * connects to the port's byte signal. next() picks the next attempt the port accepts, and send()
 * writes the request and arms the first-byte timer. onBytes() and onTimeout() judge each attempt
 * and pass it to conclude(), which either ends the scan or returns to next(). finish() restores
 * the saved port setting and emits the outcome; index_, awaiting_, noisyInARow_ and remainingMs_
 * carry the state between these steps.
 */
#include "service/devicescanner.h"

#include <QCoreApplication>
#include <cmath>

#include "link/crc.h"
#include "link/frames.h"
#include "link/requestrecord.h"
#include "link/serialport.h"
#include "link/timer.h"
#include "settings/mainparameters.h"

namespace scan {

namespace {
constexpr quint8 kReadFunction = 3;
constexpr int kReplyLength = frames::ReadReplyLength(kMainParameterWords);  // 25
// A host that is slow to hand over bytes must not cut a reply that has begun.
constexpr int kRestMarginMs = 20;

// The port's parity names as the window's selectors show them, for the scan's texts.
const char* const kParityNames[] = {QT_TRANSLATE_NOOP("DeviceScanner", "отключен"),
                                    QT_TRANSLATE_NOOP("DeviceScanner", "нечетный"),
                                    QT_TRANSLATE_NOOP("DeviceScanner", "четный")};
}  // namespace

// Codes outside the table are shown as their number, so a parity of 5 reads as "5".
QString ParityName(int parity) {
    return parity >= 0 && parity < int(std::size(kParityNames))
               ? QCoreApplication::translate("DeviceScanner", kParityNames[parity])
               : QString::number(parity);
}

QList<int> Options::DefaultSpeeds() {
    return {19200, 9600, 4800, 2400, 1200};
}

QList<int> Options::DefaultParities() {
    return {0, 2, 1};
}

// Rounds up to whole microseconds; a baud of zero or less gives 0. For example, 9600 baud without
// parity gives (10·1000000 + 9599) / 9600 = 1042 µs, and with parity it gives 1146 µs.
qint64 CharUs(int baud, int parity) {
    const int bits = 10 + (parity != 0 ? 1 : 0);
    return baud > 0 ? (qint64(bits) * 1000000 + baud - 1) / baud : 0;
}

// At 9600 baud without parity: 4.5 · 1042 = 4689 µs, which rounds up to 5 ms, and with the default
// 20 ms turnaround the wait is 25 ms.
int FirstByteTimeoutMs(int baud, int parity, int turnaroundMs) {
    const double us = (3.5 + 1) * double(CharUs(baud, parity));
    return int(std::ceil(us / 1000.0)) + turnaroundMs;
}

// At 9600 baud without parity: 8 · 1042 = 8336 µs, which rounds up to 9 ms.
int RequestMs(int baud, int parity) {
    return int(std::ceil(8 * double(CharUs(baud, parity)) / 1000.0));
}

// For the 25-byte reply at 9600 baud without parity: 28.5 · 1042 = 29697 µs, which rounds up to 30
// ms, plus the 20 ms margin, giving 50 ms.
int RestTimeoutMs(int baud, int parity, int bytes) {
    const double us = (bytes + 3.5) * double(CharUs(baud, parity));
    return int(std::ceil(us / 1000.0)) + kRestMarginMs;
}

QString Hit::describe() const {
    const QString where =
        QCoreApplication::translate("DeviceScanner", "%1 бод, паритет «%2», логический номер %3")
            .arg(baud)
            .arg(ParityName(parity))
            .arg(address);
    switch (kind) {
        case HitKind::Reply:
            return QCoreApplication::translate("DeviceScanner", "%1: прибор отвечает").arg(where);
        case HitKind::Exception:
            return QCoreApplication::translate("DeviceScanner",
                                               "%1: что-то отвечает (исключение %2)")
                .arg(where)
                .arg(exceptionCode);
        case HitKind::ChecksumError:
            return QCoreApplication::translate("DeviceScanner",
                                               "%1: что-то отвечает (ошибка контрольной суммы)")
                .arg(where);
    }
    return where;
}

// The pointer points into hits, so it is valid only until hits is changed again.
const Hit* Outcome::firstReply() const {
    for (const Hit& h : hits)
        if (h.kind == HitKind::Reply)
            return &h;
    return nullptr;
}

}  // namespace scan

using namespace scan;

// Registering the metatypes lets Hit and Outcome travel through queued signal connections.
DeviceScanner::DeviceScanner(SerialPort* port, Clock* clock, QObject* parent)
    : QObject(parent), port_(port), clock_(clock), timer_(clock->createTimer(this)) {
    qRegisterMetaType<scan::Hit>();
    qRegisterMetaType<scan::Outcome>();
    connect(timer_, &LinkTimer::timeout, this, &DeviceScanner::onTimeout);
}

// Destroying the scanner during a scan puts the port's speed and parity back without emitting
// finished().
DeviceScanner::~DeviceScanner() {
    if (running_) {
        timer_->stop();
        disconnect(bytesConnection_);
        port_->setBaud(savedBaud_);
        port_->setParity(savedParity_);
    }
}

// A turnaround of zero or less means the default.
static int turnaroundOf(const Options& o) {
    return o.turnaroundMs > 0 ? o.turnaroundMs : kDefaultTurnaroundMs;
}

// What one unanswered attempt costs at most: the request on the line and the wait.
static int attemptMs(int baud, int parity, const Options& o) {
    return RequestMs(baud, parity) + FirstByteTimeoutMs(baud, parity, turnaroundOf(o));
}

// With first set, returns the likely addresses that lie in the range, without duplicates and in
// their given order. Otherwise it returns the range clamped to 1..247, minus those likely
// addresses. With the defaults this gives {1} and then 2..247.
static QList<int> addressesOf(const Options& o, bool first) {
    QList<int> out;
    for (int a : o.firstAddresses)
        if (a >= o.firstAddress && a <= o.lastAddress && !out.contains(a))
            out << a;
    if (first)
        return out;
    QList<int> rest;
    for (int a = std::max(1, o.firstAddress); a <= std::min(247, o.lastAddress); ++a)
        if (!out.contains(a))
            rest << a;
    return rest;
}

// With the defaults: (1 + 246) addresses × 5 speeds × 3 parities = 3705 attempts.
int DeviceScanner::attemptCount(const Options& o) {
    return int((addressesOf(o, true).size() + addressesOf(o, false).size()) * o.speeds.size() *
               o.parities.size());
}

// Sums the cost per setting, because both the request time and the wait depend on baud and parity.
qint64 DeviceScanner::worstCaseMs(const Options& o) {
    const qint64 perSetting = addressesOf(o, true).size() + addressesOf(o, false).size();
    qint64 ms = 0;
    for (int b : o.speeds)
        for (int p : o.parities)
            ms += perSetting * attemptMs(b, p, o);
    return ms;
}

// The plan has the likely addresses before the rest, then speed, then parity. The address varies
// fastest, so each setting's addresses come together and applySetting changes the port only once
// per group.
bool DeviceScanner::start(const Options& options) {
    if (running_)
        return false;
    options_ = options;
    plan_.clear();
    for (bool first : {true, false})
        for (int b : options.speeds)
            for (int p : options.parities)
                for (int a : addressesOf(options, first))
                    plan_.append({b, p, a});
    outcome_ = {};
    refused_.clear();
    index_ = 0;
    noisyInARow_ = 0;
    awaiting_ = false;
    savedBaud_ = port_->baud();
    savedParity_ = port_->parity();
    // These impossible values make the first applySetting() always set the port.
    curBaud_ = 0;
    curParity_ = -1;
    startMs_ = clock_->nowMs();
    remainingMs_ = worstCaseMs(options);
    running_ = true;
    // The connection is made before the first request, so no reply byte is missed.
    bytesConnection_ = connect(port_, &SerialPort::triggerAvail, this, &DeviceScanner::onBytes);
    next();
    return true;
}

void DeviceScanner::cancel() {
    if (running_)
        finish(End::Cancelled, tr("Поиск прибора прерван"));
}

QString DeviceScanner::noiseText() {
    return tr(
        "На линии помехи: приходят байты, которые не являются ответом прибора. Поиск "
        "остановлен; проверьте линию связи");
}

// The cached setting is cleared before trying, so a speed that was accepted followed by a refused
// parity is set again next time.
bool DeviceScanner::applySetting(int baud, int parity) {
    if (baud == curBaud_ && parity == curParity_)
        return true;
    // A refused setting leaves the port as the port layer leaves it; the next setting sets
    // both again.
    curBaud_ = 0;
    curParity_ = -1;
    if (!port_->setBaud(baud) || !port_->setParity(parity))
        return false;
    curBaud_ = baud;
    curParity_ = parity;
    return true;
}

// Loops only over attempts that cannot be made. Each call ends after sending one request, or after
// finishing the scan.
void DeviceScanner::next() {
    while (running_) {
        if (index_ >= plan_.size()) {
            if (outcome_.firstReply()) {
                finish(End::Found, tr("Найдено приборов: %1").arg([this] {
                    int n = 0;
                    for (const Hit& h : outcome_.hits)
                        n += h.kind == HitKind::Reply;
                    return n;
                }()));
            } else {
                QString text = tr("Прибор не найден");
                if (!outcome_.hits.isEmpty())
                    text += tr(". Что-то отвечает, но не как прибор: см. список");
                if (!outcome_.skipped.isEmpty())
                    text += tr(". Не проверены настройки, которые порт не принял");
                finish(End::NotFound, text);
            }
            return;
        }
        const Attempt a = plan_[index_];
        // A refused setting is tried once; its later attempts are passed over without touching the
        // port.
        if (refused_.contains({a.baud, a.parity})) {
            ++index_;
            continue;
        }
        if (!applySetting(a.baud, a.parity)) {
            refused_.append({a.baud, a.parity});
            const Skipped s{a.baud, a.parity, port_->errorString()};
            outcome_.skipped.append(s);
            // The attempts of this setting will not be made: take them off the estimate.
            for (const Attempt& b : plan_)
                if (b.baud == a.baud && b.parity == a.parity)
                    remainingMs_ -= attemptMs(b.baud, b.parity, options_);
            emit skipped(s);
            ++index_;
            continue;
        }
        // A slot on progress() may call cancel(), which runs finish(), so running_ is checked
        // again before sending.
        emit progress(index_, int(plan_.size()), a.baud, a.parity, a.address,
                      std::max<qint64>(0, remainingMs_));
        if (!running_)
            return;  // cancelled from the progress report
        send();
        return;
    }
}

// Flushes the input and drains the output before the timer starts, so the wait is counted from
// when the request has left the port.
void DeviceScanner::send() {
    const Attempt& a = plan_[index_];
    // Bytes that came while nothing was asked belong to no answer.
    if (port_->inBuffUsed() > 0 && ++noisyInARow_ >= kNoiseLimit)
        return finish(End::Noise, noiseText());
    quint8 frame[frames::kReadLength];
    const int n =
        frames::BuildRead(frame, quint8(a.address), reg::MainParameters, kMainParameterWords);
    if (!port_->flushInBuffer() || !port_->putBlock(frame, n) || !port_->drainOutput())
        return finish(End::PortFailed,
                      tr("Порт не удалось использовать: %1").arg(port_->errorString()));
    ++outcome_.attempts;
    awaiting_ = true;
    restStarted_ = false;
    timer_->stop();
    timer_->setInterval(FirstByteTimeoutMs(a.baud, a.parity, turnaroundOf(options_)));
    timer_->start();
}

// Called on every arrival of bytes. Bytes are only peeked at until an answer is complete, and each
// call judges the whole buffer again.
void DeviceScanner::onBytes() {
    if (!running_ || !awaiting_)
        return;
    const Attempt& a = plan_[index_];
    const int n = port_->inBuffUsed();
    if (n <= 0)
        return;
    // Takes a zero-based position and passes it on plus one.
    auto peek = [this](int i) { return port_->peekChar(i + 1); };
    // The answer of the address asked, or a late answer of the address asked just before at
    // the same setting (a busy host may have given up on it a moment too early).
    auto addressOk = [&](int byte, int* address) {
        if (byte == a.address) {
            *address = a.address;
            return true;
        }
        if (index_ > 0) {
            const Attempt& p = plan_[index_ - 1];
            if (p.baud == a.baud && p.parity == a.parity && byte == p.address) {
                *address = p.address;
                return true;
            }
        }
        return false;
    };
    int address = 0;
    // When the first byte is not an accepted address, address stays 0; that path always ends as
    // noise below.
    const bool shapeStart = addressOk(peek(0), &address);
    const int function = n >= 2 ? peek(1) : -1;
    auto take = [this](int length) {
        QByteArray bytes(length, 0);
        port_->getBlock(reinterpret_cast<quint8*>(bytes.data()), length);
        return bytes;
    };
    Hit hit{a.baud, a.parity, address, HitKind::Reply, 0, {}};
    // In Modbus, an exception reply echoes the function with its high bit set. The exception code
    // is recorded even when the checksum fails.
    if (shapeStart && function == (kReadFunction | 0x80)) {
        if (n < frames::kExceptionReplyLength)
            return;
        const QByteArray b = take(frames::kExceptionReplyLength);
        // A Modbus CRC computed over a frame that includes its own CRC is zero exactly when the
        // frame is intact.
        const bool crcOk = ModbusCrc16(reinterpret_cast<const quint8*>(b.constData()),
                                       frames::kExceptionReplyLength) == 0;
        hit.kind = crcOk ? HitKind::Exception : HitKind::ChecksumError;
        hit.exceptionCode = quint8(b[2]);
        outcome_.hits.append(hit);
        emit found(hit);
        return conclude(true);
    }
    // Checks only the bytes already here. One byte needs the right address, two also need function
    // 3, and three also need a byte count of 20.
    const bool shape = shapeStart && (n < 2 || function == kReadFunction) &&
                       (n < 3 || peek(2) == 2 * kMainParameterWords);
    // The attempt ends without conclude(), so its share of the estimate is taken off here, and the
    // noise counter is not reset.
    if (!shape) {
        // Not the beginning of an answer: noise, or a device at another setting.
        timer_->stop();
        awaiting_ = false;
        port_->flushInBuffer();
        if (++noisyInARow_ >= kNoiseLimit)
            return finish(End::Noise, noiseText());
        ++index_;
        remainingMs_ -= attemptMs(a.baud, a.parity, options_);
        return next();
    }
    if (n < kReplyLength) {
        // The rest timeout is armed only once, on the first partial arrival, so later bytes do not
        // extend it.
        if (!restStarted_) {
            restStarted_ = true;
            timer_->stop();
            timer_->setInterval(RestTimeoutMs(a.baud, a.parity, kReplyLength));
            timer_->start();
        }
        return;
    }
    const QByteArray b = take(kReplyLength);
    const auto* d = reinterpret_cast<const quint8*>(b.constData());
    if (ModbusCrc16(d, kReplyLength) == 0) {
        // Each word is big-endian: word 0 comes from bytes 3 and 4, word 1 from bytes 5 and 6, and
        // so on.
        for (int i = 0; i < kMainParameterWords; ++i)
            hit.words.append(quint16(d[3 + 2 * i] << 8 | d[4 + 2 * i]));
    } else {
        hit.kind = HitKind::ChecksumError;
    }
    outcome_.hits.append(hit);
    emit found(hit);
    conclude(true);
}

// Fires either with no reply byte in the first-byte wait or with an incomplete reply after the
// rest timeout.
void DeviceScanner::onTimeout() {
    if (!running_ || !awaiting_)
        return;
    timer_->stop();
    // Part of an answer that never completed counts as noise, silence does not.
    if (port_->inBuffUsed() > 0) {
        if (++noisyInARow_ >= kNoiseLimit)
            return finish(End::Noise, noiseText());
        port_->flushInBuffer();
    } else {
        noisyInARow_ = 0;
    }
    conclude(false);
}

// Takes the attempt off the estimate whether or not it was answered.
void DeviceScanner::conclude(bool gotAnswer) {
    timer_->stop();
    awaiting_ = false;
    if (gotAnswer)
        noisyInARow_ = 0;
    const Attempt a = plan_[index_];
    remainingMs_ -= attemptMs(a.baud, a.parity, options_);
    // A slot on found() may already have cancelled the scan.
    if (!running_)
        return;  // cancelled from a found() report
    const Hit* reply = outcome_.firstReply();
    // Only a valid Reply ends a scan that is not finding all devices; exceptions and checksum
    // errors are listed and the scan goes on.
    if (reply && !options_.findAll) {
        return finish(End::Found, tr("Прибор найден: %1 бод, паритет «%2», логический номер %3")
                                      .arg(reply->baud)
                                      .arg(ParityName(reply->parity))
                                      .arg(reply->address));
    }
    ++index_;
    next();
}

// running_ is cleared before finished() is emitted, so a slot on it sees the scan stopped and may
// call start() again.
void DeviceScanner::finish(End end, const QString& message) {
    timer_->stop();
    awaiting_ = false;
    running_ = false;
    disconnect(bytesConnection_);
    port_->flushInBuffer();
    port_->setBaud(savedBaud_);
    port_->setParity(savedParity_);
    outcome_.end = end;
    outcome_.message = message;
    outcome_.elapsedMs = clock_->nowMs() - startMs_;
    emit finished(outcome_);
}

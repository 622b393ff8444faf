/*
 * Runs the link engine one exchange at a time for a command-line caller. exchange resets the
 * outcome, registers a reply handler for the request's code, sends through the engine method it is
 * given, and spins a local event loop until an engine signal reaches finish. The constructor's
 * lambdas turn those signals into the Outcome: a completed reply, an exception reply with its
 * text, or a time-out. A time-out is reported as the port's error, a checksum error or no reply.
 * read, write06 and writeBlock fill the RequestRecord and then check the reply's length or echo.
 */
#include "cli/clilink.h"

#include <QEventLoop>

#include "link/exceptiontexts.h"
#include "link/qtserialport.h"
#include "link/timer.h"

namespace cli {

CliLink::CliLink(const LineTarget& target, QObject* parent)
    : QObject(parent),
      target_(target),
      clock_(std::make_unique<SystemClock>()),
      port_(std::make_unique<QtSerialPort>([path = target.devicePath, com = target.comNumber](
                                               int n) { return n == com ? path : QString(); })) {
    port_->setComNumber(target_.comNumber);
    port_->setBaud(target_.baud);
    port_->setParity(target_.parity);
    port_->setDataBits(8);
    port_->setStopBits(1);
    // hooks_ points into target_, so a later setAddress changes the address the engine's block
    // writes use.
    hooks_.target = &target_;
    engine_ = std::make_unique<LinkEngine>(port_.get(), clock_.get(), &hooks_);

    LinkEngine* e = engine_.get();
    connect(e, &LinkEngine::replyCompleted, this, [this] { finish(Failure::None); });
    // The signal's text is the one kept in records; the operator reads it in the program's
    // language.
    connect(e, &LinkEngine::exceptionReply, this, [this](quint8 code, const QString&) {
        const QString text = ExceptionReplyDisplayText(code);
        outcome_.exceptionCode = code;
        outcome_.message = text.isEmpty()
                               ? tr("Устройство ответило исключением %1").arg(code)
                               : tr("Устройство ответило исключением %1: %2").arg(code).arg(text);
        finish(Failure::Exception);
    });
    // A checksum error does not end the exchange; it only changes which message the later time-out
    // reports.
    connect(e, &LinkEngine::checksumError, this, [this] { checksumSeen_ = true; });
    connect(e, &LinkEngine::timedOut, this, [this] {
        // A port that went away mid-exchange is the reason the reply never came.
        if (!portError_.isEmpty()) {
            outcome_.message = portError_;
            finish(Failure::Port);
            return;
        }
        outcome_.message =
            LinkEngine::tr(checksumSeen_ ? linktext::kChecksumError : linktext::kNoReply).trimmed();
        finish(Failure::NoReply);
    });
    connect(e, &LinkEngine::errorReport, this, [this](const QString& text) { portError_ = text; });
    // A plain message is kept only if no error report came first, and errorReport always
    // overwrites it.
    connect(e, &LinkEngine::message, this, [this](const QString& text) {
        if (portError_.isEmpty())
            portError_ = text.trimmed();
    });
}

CliLink::~CliLink() {
    // The engine listens to the port and owns timers: it goes first.
    engine_.reset();
}

SerialPort* CliLink::port() const {
    return port_.get();
}

Clock* CliLink::clock() const {
    return clock_.get();
}

bool CliLink::setLine(int baud, int parity, QString* error) {
    const bool ok = port_->setBaud(baud) && port_->setParity(parity);
    if (ok) {
        target_.baud = baud;
        target_.parity = parity;
    } else if (error) {
        *error = port_->errorString();
    }
    return ok;
}

void CliLink::finish(Failure failure) {
    // Signals arriving outside an exchange, or after the first one ended it, leave the outcome
    // unchanged.
    if (!waiting_)
        return;
    waiting_ = false;
    outcome_.failure = failure;
    // loop_ is null when the ending signal comes during the send itself; waiting_ is then already
    // false and no loop is started.
    if (loop_)
        loop_->quit();
}

Outcome CliLink::exchange(const RequestRecord& r, bool (LinkEngine::*send)(const RequestRecord&)) {
    outcome_ = {};
    portError_.clear();
    checksumSeen_ = false;
    engine_->setReplyHandler(this, r.requestCode(), [this](const quint8* reply, int length) {
        outcome_.reply = QByteArray(reinterpret_cast<const char*>(reply), length);
    });
    waiting_ = true;
    if (!(engine_.get()->*send)(r)) {
        waiting_ = false;
        outcome_.failure = Failure::Port;
        // The failed send keeps a reason the engine already reported; otherwise it falls back to
        // the port's own error string.
        outcome_.message = portError_.isEmpty() ? port_->errorString() : portError_;
        return outcome_;
    }
    // The engine armed its 3 s time-out; the caller's own wait replaces it.
    engine_->timerWaitAnsw()->setInterval(target_.timeoutMs);
    if (waiting_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    // Removing the handler keeps late replies with the same code from overwriting the next
    // outcome_.
    engine_->setReplyHandler(this, r.requestCode(), nullptr);
    return outcome_;
}

Outcome CliLink::read(RequestCode code, quint16 start, quint16 count) {
    RequestRecord r = PreparedRecord(code, this);
    r.SlaveAddress = quint16(target_.address);
    r.StartRegister = start;
    r.RegisterCount = count;
    // The function-3 reply is address, function, byte count, 2 bytes per register and a 2-byte
    // checksum. For example, count 4 gives 13 bytes.
    r.ReplyLength = quint16(5 + 2 * count);
    Outcome o = exchange(r, &LinkEngine::SendInquiry);
    // A reply shorter than that is reported as a receive error even though the engine completed
    // it.
    if (o.ok() && o.reply.size() < 5 + 2 * count) {
        o.failure = Failure::NoReply;
        o.message = LinkEngine::tr(linktext::kReceiveError).trimmed();
    }
    return o;
}

Outcome CliLink::write06(quint16 reg, quint16 value) {
    RequestRecord r = PreparedRecord(RequestCode::MainParameterWrite, this);
    r.SlaveAddress = quint16(target_.address);
    r.StartRegister = reg;
    r.WordValue = value;
    Outcome o = exchange(r, &LinkEngine::SendInquiryWrite06);
    // The device confirms a single write by echoing it; anything else did not take the value.
    if (o.ok()) {
        const auto at = [&o](int i) { return quint8(o.reply.at(i)); };
        // The echo repeats function 6, the register and the value big-endian; for register 0x0010
        // and value 1, bytes 1 to 5 are 06 00 10 00 01.
        if (o.reply.size() < 6 || at(1) != 6 || quint16(at(2) << 8 | at(3)) != reg ||
            quint16(at(4) << 8 | at(5)) != value) {
            o.failure = Failure::Exception;
            o.message = tr("Устройство подтвердило не ту запись");
        }
    }
    return o;
}

Outcome CliLink::writeBlock(quint16 reg, const quint16* words, quint16 count) {
    // SlaveAddress is not set here, unlike read and write06. The engine holds hooks_, whose
    // setupAddress reports target_.address.
    RequestRecord r = PreparedRecord(RequestCode::SetupBlockWrite, this);
    r.StartRegister = reg;
    r.RegisterCount = count;
    // Only the pointer is stored, so words must stay valid until writeBlock returns.
    r.WordValues = words;
    Outcome o = exchange(r, &LinkEngine::SendInquiryWriteBlock);
    if (o.ok()) {
        const auto at = [&o](int i) { return quint8(o.reply.at(i)); };
        // A function-16 confirmation echoes the start register and the register count, not the
        // values written.
        if (o.reply.size() < 6 || at(1) != 16 || quint16(at(2) << 8 | at(3)) != reg ||
            quint16(at(4) << 8 | at(5)) != count) {
            o.failure = Failure::Exception;
            o.message = tr("Устройство подтвердило не ту запись");
        }
    }
    return o;
}

}  // namespace cli

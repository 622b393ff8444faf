#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "link/engine.h"
#include "link/requestrecord.h"

class Clock;
class QEventLoop;
class QtSerialPort;
class SerialPort;
class SystemClock;

namespace cli {

// Where and how to talk: the device (a COM number with its device path), the line settings,
// the logical number and how long to wait for a reply.
struct LineTarget {
    int comNumber = 1;
    QString devicePath;  // the device COM n stands for
    int baud = 9600;
    int parity = 0;  // 0 none, 1 odd, 2 even
    int address = 1;
    int timeoutMs = LinkEngine::kReplyTimeoutMs;
};

// How one exchange ended.
enum class Failure { None, NoReply, Exception, Port };

struct Outcome {
    Failure failure = Failure::None;
    QByteArray reply;  // the whole reply (payload from index 3) when failure is None
    quint8 exceptionCode = 0;
    QString message;  // what failed, for the operator

    bool ok() const { return failure == Failure::None; }
};

// The link engine driven one exchange at a time, waiting in a local event loop: what a
// command-line program needs from the engine the window runs on timers and clicks.
class CliLink : public QObject {
    Q_OBJECT
  public:
    explicit CliLink(const LineTarget& target, QObject* parent = nullptr);
    ~CliLink() override;

    const LineTarget& target() const { return target_; }
    LinkEngine& engine() { return *engine_; }
    SerialPort* port() const;
    Clock* clock() const;

    // Function 3 through SendInquiry to the logical number in force.
    Outcome read(RequestCode code, quint16 start, quint16 count);
    // Function 6 through SendInquiryWrite06.
    Outcome write06(quint16 reg, quint16 value);
    // Function 16 through SendInquiryWriteBlock (request code 12).
    Outcome writeBlock(quint16 reg, const quint16* words, quint16 count);

    // The device now answers at another logical number, speed or parity: follow it, as the
    // window does after a confirmed write. False, with the port's reason, when the port
    // refused the setting.
    void setAddress(int address) { target_.address = address; }
    // The port was moved by someone else (a restore that wrote the speed or parity).
    void noteLine(int baud, int parity) {
        target_.baud = baud;
        target_.parity = parity;
    }
    bool setLine(int baud, int parity, QString* error);

  private:
    // The block writes address the logical number the link asks for.
    struct Hooks : LinkHooks {
        const LineTarget* target = nullptr;
        std::optional<int> setupAddress() override { return target->address; }
        QString setupAddressText() override { return QString::number(target->address); }
    };

    Outcome exchange(const RequestRecord& r, bool (LinkEngine::*send)(const RequestRecord&));
    void finish(Failure failure);

    LineTarget target_;
    Hooks hooks_;
    std::unique_ptr<SystemClock> clock_;
    std::unique_ptr<QtSerialPort> port_;
    std::unique_ptr<LinkEngine> engine_;
    Outcome outcome_;
    QString portError_;
    bool checksumSeen_ = false;
    bool waiting_ = false;
    QEventLoop* loop_ = nullptr;
};

}  // namespace cli

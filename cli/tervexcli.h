#pragma once
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "cli/clilink.h"

class QCommandLineParser;
class QEventLoop;

namespace cli {

// What the program's exit status says; scripts test it.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,    // bad arguments or a value the device must not get
    kExitLink = 2,     // no reply, a broken reply or a port that cannot be used
    kExitRefused = 3,  // an exception reply, or the device did not keep what was written
    kExitFile = 4,     // a file that cannot be read or written
};

// One write to a device, as the journal of writes records it. Handed over for every write that
// was sent, confirmed or not.
struct WriteEntry {
    QDateTime time;
    QString device;  // the device path
    int address = 0;
    QString name;          // the setting, as `set` names it ("clock" for the clock)
    quint16 reg = 0;       // first register written
    QList<quint16> words;  // what was sent
    QString before;        // the setting as read before the write, empty when unknown
    QString after;         // as read back, empty when not read
    bool confirmed = false;
    QString failure;  // why it failed, empty when it did not
};
using WriteJournal = std::function<void(const WriteEntry&)>;

// tervex-cli: the device's values and settings for scripts and production lines. Machine-
// readable results go to `out`, and only there; every failure is one line on `err` and the
// exit status (ExitCode). Nothing here shows a widget.
class TervexCli {
    Q_DECLARE_TR_FUNCTIONS(TervexCli)
  public:
    TervexCli(QTextStream& out, QTextStream& err);
    ~TervexCli();

    // `args` as the program got them, the program name first.
    int run(const QStringList& args);

    // Every write goes here as well, with the value it replaced and the value read back;
    // nothing when unset.
    void setWriteJournal(WriteJournal journal) { journal_ = std::move(journal); }
    // Called with the link's engine before a command sends anything, and with the --ini file
    // (empty when none): a listener of the engine (the journal of writes, a traffic log) attaches
    // here and sees every frame of the command, as it would in the window.
    using LinkObserver = std::function<void(LinkEngine& engine, const QString& iniPath)>;
    void setLinkObserver(LinkObserver observer) { observer_ = std::move(observer); }
    // The computer's time for the clock command; the system clock when unset.
    void setComputerClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    // Asked before a restore writes without --yes; `question` is one line. Unset, a restore
    // without --yes is refused.
    void setConfirmation(std::function<bool(const QString& question)> confirm) {
        confirm_ = std::move(confirm);
    }
    // Ends a running poll after its current exchange, or cancels a scan or a backup, compare or
    // restore (SIGINT, SIGTERM).
    void requestStop();

    static QString VersionText();

  private:
    struct Spec;
    struct Context;

    int runCommand(const Spec& spec, const QStringList& args);
    std::optional<LineTarget> resolveTarget(const QCommandLineParser& p, int* exitCode);
    int fail(int code, const QString& text);
    void warn(const QString& text);
    QString usageError(const QString& text);

    int cmdRead(Context& c);
    int cmdPoll(Context& c);
    int cmdInfo(Context& c);
    int cmdSet(Context& c);
    int cmdClock(Context& c);
    int cmdDetect(Context& c);
    int cmdBackup(Context& c);
    int cmdCompare(Context& c);
    int cmdRestore(Context& c);
    struct DeviceRead;
    DeviceRead readDevice(CliLink& link);

    int linkFailure(const Outcome& o);
    bool waitFor(int ms);

    QTextStream& out_;
    QTextStream& err_;
    QString command_;
    WriteJournal journal_;
    LinkObserver observer_;
    std::function<QDateTime()> now_;
    std::function<bool(const QString&)> confirm_;
    std::function<void()> cancel_;  // of the scan or transfer under way
    bool stop_ = false;
    QEventLoop* waitLoop_ = nullptr;
};

}  // namespace cli

#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "link/requestrecord.h"

#include "service/devicesettings.h"

class LinkEngine;

// Reading every setting of a transducer (backup, compare) and writing a file's settings back
// (restore) over the window's link. Widget-free: the window's dialogs and the command-line
// program run it the same way, under QApplication or QCoreApplication.
//
// It sends through the given LinkEngine with the engine's own send operations, time-out and
// checksum checks, and registers its own reply handlers (owner: this object). The caller keeps
// every other exchange off the link while it runs (polling stopped, no procedure). Three of the
// engine's send operations address the engine's setup address (LinkHooks::setupAddress), the
// others the `address` given here: the caller makes them the same number.
//
// The remote indicator is read (and written) at 9600 baud without parity, as the external-
// devices page runs the port; the port goes back to its own speed and parity afterwards.
class SettingsTransfer : public QObject {
    Q_OBJECT
  public:
    struct Result {
        bool ok = false;
        QString message;                           // the operator's text: the failure, or a summary
        QStringList written;                       // restore: the settings the device confirmed
        QList<devicesettings::Item> writtenItems;  // the same as items, for decisions
        QStringList notWritten;                    // restore: those left as they were
        devicesettings::Settings settings;         // read(): what the device holds
    };

    SettingsTransfer(LinkEngine* engine, QObject* parent = nullptr);
    ~SettingsTransfer() override;

    void setAddress(int address) { address_ = address; }
    int address() const { return address_; }
    // Whether to try the remote indicator (its absence is no failure).
    void setReadRemoteIndicator(bool on) { readRemote_ = on; }

    // Reads the main block, the displayed parameters, the scheme, the ratios and, when it
    // answers, the remote indicator. Any failed read ends it with ok false. Returns false
    // while busy.
    bool read();
    // Writes `items` (ItemsToWrite of a comparison) from `file` in the order given, each
    // through the page's own write and confirmation; the first refused or unanswered write
    // ends it, naming what was written and what was not. A written speed, parity or logical
    // number is followed at once: the port and address() take the new value and
    // linkSettingsChanged() tells the window.
    bool restore(const devicesettings::Settings& file, const QList<devicesettings::Item>& items);
    void cancel();
    bool busy() const { return busy_; }

  signals:
    void progress(const QString& what, int done, int total);
    // After a confirmed write of the speed, parity or logical number.
    void linkSettingsChanged(int baud, int parity, int address);
    void finished(const SettingsTransfer::Result& result);

  private:
    struct Step {
        QString what;  // for progress and messages
        RequestCode code = RequestCode::MainParameters;
        std::function<bool()> send;                       // false: nothing went out
        std::function<bool(const quint8*, int)> onReply;  // false: the reply is refused
        std::function<void()> after;                      // once the reply is taken
        int pauseBeforeMs = 0;
        bool longTimeout = false;
        bool sidePort = false;  // at 9600 baud without parity (the remote indicator)
        bool optional = false;  // no answer skips the step instead of failing
        devicesettings::Item item = devicesettings::Item::None;
        bool lastOfItem = false;  // its confirmation completes `item`
    };

    void begin(std::vector<Step> steps);
    void runNext();
    void runNextLater();
    void sendStep();
    void onReply(RequestCode code, const quint8* reply, int length);
    void onFailure(const QString& text);
    void fail(const QString& text);
    void finish(bool ok, const QString& text);
    void restorePort();
    void addRead(RequestCode code, const QString& what,
                 std::function<bool(const quint8*, int)> decode);
    std::vector<Step> readSteps();
    bool addWrites(devicesettings::Item item, QString* refusal);
    Step mainWrite(MainWord w, quint16 value, devicesettings::Item item);

    LinkEngine* engine_;
    int address_ = 1;
    bool readRemote_ = true;
    bool busy_ = false;
    bool restoring_ = false;
    bool awaiting_ = false;
    std::vector<Step> steps_;
    size_t stepIndex_ = 0;
    quint32 generation_ = 0;  // a continuation of an earlier run is not obeyed
    devicesettings::Settings file_;
    QList<devicesettings::Item> items_;
    Result result_;
    RequestRecord record_;
    std::array<quint16, kIndicatorLines> blockWords_{};
    std::array<quint8, remoteindicator::kFrameLength> frame_{};
    ratios::RatioWritePlan plan_;
    int savedBaud_ = 0, savedParity_ = 0;
    bool portMoved_ = false;
    QObject* owner_ = nullptr;  // of the reply handlers and the sender of the requests
};

Q_DECLARE_METATYPE(SettingsTransfer::Result)

#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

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
        QString message;          // the operator's text: the failure, or a summary
        QStringList written;      // restore: the settings the device confirmed
        QStringList notWritten;   // restore: those left as they were
        devicesettings::Settings settings;  // read(): what the device holds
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
    struct Step;
    void run();
    void runNext();
    void fail(const QString& text);
    void done(const QString& text);
    void sendStep();
    void onReply(int code, const quint8* reply, int length);
    void onFailure(const QString& text);
    void restorePort();

    LinkEngine* engine_;
    int address_ = 1;
    bool readRemote_ = true;
    bool busy_ = false;
    bool restoring_ = false;
    QList<Step>* steps_ = nullptr;
    int stepIndex_ = 0;
    int itemsTotal_ = 0;
    int itemsDone_ = 0;
    devicesettings::Settings file_;
    QList<devicesettings::Item> items_;
    Result result_;
    int savedBaud_ = 0, savedParity_ = 0;
    bool portMoved_ = false;
    QList<QMetaObject::Connection> connections_;
};

Q_DECLARE_METATYPE(SettingsTransfer::Result)

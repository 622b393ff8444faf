#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "measure/lineappender.h"
#include "records/writedecoder.h"

class IniFile;
class LinkEngine;

namespace records {

// How a write ended.
enum class WriteOutcome : quint8 {
    Confirmed,   // the device answered with a normal reply
    Exception,   // the device refused it with an exception reply
    NoReply,     // the reply time-out ran out
    SendFailed,  // the frame could not be put on the line
    Superseded,  // another request went out before any answer came
    Unfinished,  // the program ended while the answer was awaited
};

// One line of the journal. Every field is text as the file holds it, so that a line read
// back is the line written.
struct JournalEntry {
    QDateTime time;
    QString port;      // "COM3"
    QString settings;  // "9600 8N1"
    QString slave;     // logical number, empty for the remote indicator
    QString device;    // device number, empty while no main-parameter read has shown it
    QString registers;
    QString name;
    QString oldValue;  // empty when no read has shown it
    QString newValue;
    QString outcome;

    bool operator==(const JournalEntry&) const = default;
};

QString OutcomeText(WriteOutcome outcome, const QString& exceptionText = {});
// Whether an outcome text tells of a write the device took.
bool IsConfirmed(const QString& outcomeText);

// The journal of every write sent to a device, one line per write once its outcome is known,
// in a file per month ("writes-2026-12.csv") in one folder:
// - UTF-8 with a byte order mark and a header line, like the CSV log of measured values;
// - cells separated by ';'; a ';' or line break inside a text becomes ',' or a blank, so every
//   line splits into the same ten cells;
// - the time is local ISO 8601 with milliseconds and the UTC offset.
// Files are only appended to, a whole line at a time (LineAppender), never truncated.
//
// It is a listener: attached to an engine it learns each write from the frame that went out
// and its outcome from the engine's verdicts, and keeps what the reads on the line have shown
// (DeviceMemory) for the old values and the device number. The command line tool or any other
// sender attaches the same way.
class WriteJournal : public QObject {
    Q_OBJECT
  public:
    using TimeSource = std::function<QDateTime()>;

    explicit WriteJournal(QString directory, QObject* parent = nullptr);
    // A write still awaiting its answer is written with the outcome Unfinished.
    ~WriteJournal() override;

    void attach(LinkEngine* engine);
    // The time lines are stamped with: the attached engine's clock, or the system's.
    void setTimeSource(TimeSource source) { now_ = std::move(source); }

    QString directory() const { return directory_; }
    QString errorString() const { return error_; }
    const DeviceMemory& memory() const { return memory_; }

    // Appends one line to the file of its month. False, with failed() emitted when this ends
    // a run of good writes, when it could not be written.
    bool append(const JournalEntry& entry);

    static QByteArray HeaderLine();
    static QByteArray Line(const JournalEntry& entry);
    // nullopt for a line that is not ten cells with a valid time (the header, a foreign line).
    static std::optional<JournalEntry> ParseLine(QByteArray line);
    static QString FileName(const QDate& month);
    // Every line of every month file in `directory`, oldest month first.
    static QList<JournalEntry> ReadAll(const QString& directory, QString* error = nullptr);
    // The folder named in "Tervex.ini" (section "Журнал", key "Папка"), else the per-user
    // data folder of the program.
    static QString DefaultDirectory(const IniFile& ini);

  signals:
    void entryWritten(const records::JournalEntry& entry);
    // Writes to the journal failed; `message` says why, in Russian.
    void failed(const QString& message);

  private:
    struct Pending {
        JournalEntry entry;
        QByteArray frame;
    };
    JournalEntry entryFor(const QByteArray& frame, const DecodedWrite& w);
    void finish(WriteOutcome outcome, const QString& exceptionText = {});
    QDateTime now() const;

    QString directory_;
    LineAppender file_;
    QString error_;
    bool failing_ = false;
    TimeSource now_;
    LinkEngine* engine_ = nullptr;
    DeviceMemory memory_;
    int comNumber_ = -1;
    std::optional<Pending> pending_;
    QByteArray lastSent_;
    QByteArray received_;
};

}  // namespace records

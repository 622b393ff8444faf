#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "records/writedecoder.h"

class LinkEngine;
struct ProcedureState;

namespace records {

enum class SessionKind : quint8 { Metrology, CurrentOutput };

// What ended a calibration session.
enum class EndCause : quint8 {
    Button,          // the operator's Стоп
    PageChange,      // another page or sub-page was chosen
    FifthFailure,    // five failed exchanges
    DeviceLeftMode,  // the transducer left its current-output correction mode
    WindowClosed,
    Unknown,
};
QString EndCauseText(EndCause cause);

// One write of a session to a row: a reference entered, a trim or step, a measured value.
struct Trim {
    QDateTime time;
    QString what;
    QString outcome;  // as the journal words it
    bool confirmed = false;
};

// One calibrated quantity: a measuring channel, or a current output at one point of its range.
struct ReportRow {
    QString key;         // stable identity within a session: "ref:0", "power:1", "out:0:2"
    int parameter = -1;  // catalogue index of the reading, -1 where the program reads none
    QString name;
    QString unit;
    std::optional<double> reference;
    QString referenceSource;       // "введено", "номинал"
    std::optional<double> before;  // the reading before the first trim
    std::optional<double> after;   // the last reading after the last confirmed trim
    QList<Trim> trims;
    // A confirmed store came after the row's last confirmed trim: only then is the row's new
    // calibration in the device.
    bool saved = false;

    int confirmedTrims() const;
};

// Error of `reading` against `reference`, in % of the reference (the true value of the applied
// signal); nullopt when either is missing or the reference is 0.
std::optional<double> ErrorPercent(std::optional<double> reading, std::optional<double> reference);

enum class RowVerdict : quint8 {
    Pass,           // saved, and the error after is within the tolerance
    Fail,           // saved, and the error after exceeds it
    NoReading,      // saved, but no reading came after the last trim
    NotSaved,       // trimmed, but no store confirmed afterwards: not calibrated
    NotCalibrated,  // no trim the device confirmed
};
RowVerdict Verdict(const ReportRow& row, double tolerancePercent);
QString VerdictText(RowVerdict verdict);

struct CalibrationReport {
    SessionKind kind = SessionKind::Metrology;
    QDateTime start;
    QDateTime end;
    QString port;
    QString settings;
    int slave = -1;
    std::optional<quint16> deviceNumber;
    std::optional<quint16> programVersion;
    std::optional<bool> twoElement;
    std::optional<std::array<float, 4>> ratedValues;  // nominal primary/secondary U, I
    std::optional<quint16> outputVariant;             // current-output sessions
    QList<ReportRow> rows;
    int saveAttempts = 0;
    QList<QDateTime> saves;  // confirmed stores
    EndCause endCause = EndCause::Unknown;

    QString kindText() const;
    // Failed: ended by a fault (five failures, the device leaving its mode) or for no known
    // reason. Cancelled: nothing of it stored in the device.
    bool failed() const;
    bool cancelled() const;
    QString statusText() const;

    QJsonObject toJson() const;
    static std::optional<CalibrationReport> fromJson(const QJsonObject& o);
};

// Writes the report as JSON into `directory` (created when missing), under a name from its
// start time and kind; returns the path, or an empty string with `error` set.
QString SaveReportJson(const CalibrationReport& report, const QString& directory,
                       QString* error = nullptr);
std::optional<CalibrationReport> LoadReportJson(const QString& path, QString* error = nullptr);

// Records each metrology or current-output session from its start to its stop, from the
// engine's frames and verdicts and the procedure flags. What ends a session is told by
// noteEndCause() just before the stop; the failure limit and the device leaving its mode it
// sees itself. A session it cannot explain the end of ends with EndCause::Unknown.
class CalibrationRecorder : public QObject {
    Q_OBJECT
  public:
    CalibrationRecorder(ProcedureState* procedures, QObject* parent = nullptr);
    ~CalibrationRecorder() override;

    void attach(LinkEngine* engine);
    void setTimeSource(std::function<QDateTime()> source) { now_ = std::move(source); }
    // Where finished reports are kept as JSON; none when empty.
    void setReportDirectory(const QString& directory) { reportDirectory_ = directory; }
    QString reportDirectory() const { return reportDirectory_; }

    // The cause of a stop about to happen (or just happened); counts only while a session runs.
    void noteEndCause(EndCause cause, std::optional<SessionKind> only = std::nullopt);
    // Starts and ends sessions by the procedure flags.
    void checkProcedures();

    const std::optional<CalibrationReport>& session(SessionKind kind) const {
        return sessions_[int(kind)];
    }

  signals:
    // `jsonPath` is empty when the report could not be kept.
    void sessionFinished(const records::CalibrationReport& report, const QString& jsonPath);
    void failed(const QString& message);

  private:
    struct PendingWrite {
        DecodedWrite write;
        int session = -1;  // index into sessions_
        int row = -1;      // into its rows, -1 for a store or mode write
        bool isStore = false;
        bool isMode = false;
    };
    QDateTime now() const;
    void start(SessionKind kind);
    void finish(SessionKind kind);
    std::optional<PendingWrite> classify(const QByteArray& frame);
    void onAccepted();
    void settle(const PendingWrite& p, const QString& outcome, bool confirmed);
    int rowFor(CalibrationReport& r, const QString& key, const QString& name, const QString& unit);
    void takeReadings(const QByteArray& reply);

    ProcedureState* procedures_;
    LinkEngine* engine_ = nullptr;
    std::function<QDateTime()> now_;
    QString reportDirectory_;
    std::optional<CalibrationReport> sessions_[2];
    EndCause pendingCause_[2] = {EndCause::Unknown, EndCause::Unknown};
    std::optional<int> outputLimit_;  // the point the output mode was last confirmed at
    DeviceMemory memory_;
    std::optional<quint16> lastVariant_;
    std::array<std::optional<float>, 29> readings_{};
    QByteArray lastSent_;
    QByteArray received_;
    std::optional<PendingWrite> pending_;
};

}  // namespace records

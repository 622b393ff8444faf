/*
 * Builds a report of each metrology or current-output calibration session from the link traffic,
 * and reads and writes those reports as JSON files. CalibrationRecorder listens to a LinkEngine.
 * Each sent frame is classified at once into a pending write, which appends a Trim to a keyed row
 * of the open session. The next accepted reply, exception, missed reply or new send settles that
 * write with an outcome. Sessions open and close by the ProcedureState flags in checkProcedures,
 * and finish() stamps the end time and the cause noted by noteEndCause, saves the JSON when a
 * directory is set, and emits sessionFinished. The free functions derive per-row errors, verdicts
 * and status texts from a finished report.
 */
#include "records/calibrationrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

#include "calibration/currentoutput.h"
#include "calibration/metrology.h"
#include "link/engine.h"
#include "link/procedurestate.h"
#include "link/serialport.h"
#include "link/timer.h"
#include "measure/catalogue.h"
#include "records/writejournal.h"

namespace records {

namespace {

// Length, in 16-bit registers, of the measured-block read that takeReadings accepts: two registers
// per parameter value.
constexpr int kMeasuredWords = 2 * kParameterCount;

// Big-endian word from two bytes; the caller must make sure offset + 1 is inside the array. Bytes
// 0x01, 0x2C give 300.
quint16 wordAt(const QByteArray& f, int offset) {
    return quint16((quint8(f[offset]) << 8) | quint8(f[offset + 1]));
}

// Matches an 8-byte request with function code 3 at byte 1, start register at bytes 2-3 and
// register count at bytes 4-5, so a reply can be tied to the read that asked for it.
bool isRead(const QByteArray& f, quint16 reg, int count) {
    return f.size() == 8 && quint8(f[1]) == 3 && wordAt(f, 2) == reg && wordAt(f, 4) == count;
}

// The catalogue index a metrology reference number calibrates.
int referenceParameter(int k) {
    // Linear search; the first row with this reference number wins.
    for (const metrology::CalibrationRow& row : metrology::kCalibrationRows) {
        if (row.referenceNumber == k)
            return row.parameter;
    }
    // With -1 the caller names the row by the reference number alone and leaves its unit empty.
    return -1;
}

// Indexed by the limit passed to outputRow, so every limit classify produces must be 0, 1 or 2.
const char* const kLimitNames[3] = {"верхний предел", "среднее значение", "нижний предел"};

// An absent value is written as JSON null, which numberOf reads back as nullopt.
QJsonValue optionalNumber(std::optional<double> v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

// Null, a missing key, a string or any other non-number all become nullopt.
std::optional<double> numberOf(const QJsonValue& v) {
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// Converting to a fixed offset makes the ISO text carry that offset explicitly, so timeOf restores
// the same instant.
QString timeText(const QDateTime& t) {
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// Empty or malformed text yields an invalid QDateTime; fromJson rejects this only for the start
// time.
QDateTime timeOf(const QJsonValue& v) {
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

}  // namespace

// Unknown, and any value outside the enum, fall through to the generic text after the switch.
QString EndCauseText(EndCause cause) {
    switch (cause) {
        case EndCause::Button:
            return QCoreApplication::translate("CalibrationReport", "кнопка «Стоп»");
        case EndCause::PageChange:
            return QCoreApplication::translate("CalibrationReport", "переход на другую страницу");
        case EndCause::FifthFailure:
            return QCoreApplication::translate("CalibrationReport",
                                               "пять неудачных обменов подряд");
        case EndCause::DeviceLeftMode:
            return QCoreApplication::translate("CalibrationReport",
                                               "прибор вышел из режима коррекции");
        case EndCause::WindowClosed:
            return QCoreApplication::translate("CalibrationReport", "закрытие окна программы");
        case EndCause::Unknown:
            break;
    }
    return QCoreApplication::translate("CalibrationReport", "неизвестно");
}

// Counts only the trims the device accepted; Verdict and a confirmed store both use this count to
// decide whether a row was calibrated.
int ReportRow::confirmedTrims() const {
    int n = 0;
    for (const Trim& t : trims)
        n += t.confirmed ? 1 : 0;
    return n;
}

// Signed error in percent of the reference: a reading of 101.5 against 100 gives 1.5, and 99 gives
// -1. A NaN or infinite reading gives nullopt.
std::optional<double> ErrorPercent(std::optional<double> reading, std::optional<double> reference) {
    if (!reading || !reference || *reference == 0.0 || !std::isfinite(*reading))
        return std::nullopt;
    return (*reading - *reference) / *reference * 100.0;
}

// The checks run in this order: a row with no confirmed trim is NotCalibrated whatever else it
// holds. With one confirmed trim, saved, reference 100 and after 100.4, a tolerance of 0.5 gives
// Pass. An error exactly equal to the tolerance also passes.
RowVerdict Verdict(const ReportRow& row, double tolerancePercent) {
    if (row.confirmedTrims() == 0)
        return RowVerdict::NotCalibrated;
    if (!row.saved)
        return RowVerdict::NotSaved;
    const std::optional<double> e = ErrorPercent(row.after, row.reference);
    if (!e)
        return RowVerdict::NoReading;
    return std::fabs(*e) <= tolerancePercent ? RowVerdict::Pass : RowVerdict::Fail;
}

QString VerdictText(RowVerdict verdict) {
    switch (verdict) {
        case RowVerdict::Pass:
            return QCoreApplication::translate("CalibrationReport", "годен");
        case RowVerdict::Fail:
            return QCoreApplication::translate("CalibrationReport", "не годен");
        case RowVerdict::NoReading:
            return QCoreApplication::translate("CalibrationReport", "сохранено, нет показаний");
        case RowVerdict::NotSaved:
            return QCoreApplication::translate("CalibrationReport", "не сохранено в приборе");
        case RowVerdict::NotCalibrated:
            return QCoreApplication::translate("CalibrationReport", "не калибровалось");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString CalibrationReport::kindText() const {
    return kind == SessionKind::Metrology
               ? QCoreApplication::translate("CalibrationReport", "Метрологическая калибровка")
               : QCoreApplication::translate("CalibrationReport", "Калибровка токовых выходов");
}

// Unknown counts as a failure, so a session whose stop nobody explained is reported as
// interrupted.
bool CalibrationReport::failed() const {
    return endCause == EndCause::FifthFailure || endCause == EndCause::DeviceLeftMode ||
           endCause == EndCause::Unknown;
}

// Only confirmed stores count: unanswered or rejected store attempts still leave the session
// cancelled.
bool CalibrationReport::cancelled() const {
    return saves.isEmpty();
}

// Precedence is failure, then cancellation, then any row left unsaved, then full success.
QString CalibrationReport::statusText() const {
    if (failed())
        return QCoreApplication::translate("CalibrationReport", "ПРЕРВАНА (%1)")
            .arg(EndCauseText(endCause));
    if (cancelled())
        return QCoreApplication::translate("CalibrationReport",
                                           "ОТМЕНЕНА: калибровка не сохранена в приборе");
    for (const ReportRow& r : rows) {
        // The tolerance passed here has no effect, because NotSaved is decided before the error is
        // looked at; only the confirmed-trim count and the saved flag of each row matter.
        if (Verdict(r, 100.0) == RowVerdict::NotSaved)
            return QCoreApplication::translate("CalibrationReport",
                                               "Завершена, часть изменений не сохранена в приборе");
    }
    return QCoreApplication::translate("CalibrationReport", "Завершена, сохранена в приборе");
}

// Absent optional fields are written as JSON null, except ratedValues, which is left out
// altogether.
QJsonObject CalibrationReport::toJson() const {
    QJsonObject o;
    o[QStringLiteral("kind")] =
        kind == SessionKind::Metrology ? QStringLiteral("metrology") : QStringLiteral("output");
    o[QStringLiteral("start")] = timeText(start);
    o[QStringLiteral("end")] = timeText(end);
    o[QStringLiteral("port")] = port;
    o[QStringLiteral("settings")] = settings;
    o[QStringLiteral("slave")] = slave;
    o[QStringLiteral("deviceNumber")] = deviceNumber ? QJsonValue(*deviceNumber) : QJsonValue();
    o[QStringLiteral("programVersion")] =
        programVersion ? QJsonValue(*programVersion) : QJsonValue();
    o[QStringLiteral("twoElement")] = twoElement ? QJsonValue(*twoElement) : QJsonValue();
    if (ratedValues) {
        QJsonArray a;
        for (float v : *ratedValues)
            a << double(v);
        o[QStringLiteral("ratedValues")] = a;
    }
    o[QStringLiteral("outputVariant")] = outputVariant ? QJsonValue(*outputVariant) : QJsonValue();
    QJsonArray rs;
    for (const ReportRow& r : rows) {
        QJsonObject j;
        j[QStringLiteral("key")] = r.key;
        j[QStringLiteral("parameter")] = r.parameter;
        j[QStringLiteral("name")] = r.name;
        j[QStringLiteral("unit")] = r.unit;
        j[QStringLiteral("reference")] = optionalNumber(r.reference);
        j[QStringLiteral("referenceSource")] = r.referenceSource;
        j[QStringLiteral("before")] = optionalNumber(r.before);
        j[QStringLiteral("after")] = optionalNumber(r.after);
        j[QStringLiteral("saved")] = r.saved;
        QJsonArray ts;
        for (const Trim& t : r.trims) {
            QJsonObject tj;
            tj[QStringLiteral("time")] = timeText(t.time);
            tj[QStringLiteral("what")] = t.what;
            tj[QStringLiteral("outcome")] = t.outcome;
            tj[QStringLiteral("confirmed")] = t.confirmed;
            ts << tj;
        }
        j[QStringLiteral("trims")] = ts;
        rs << j;
    }
    o[QStringLiteral("rows")] = rs;
    o[QStringLiteral("saveAttempts")] = saveAttempts;
    QJsonArray sv;
    for (const QDateTime& t : saves)
        sv << timeText(t);
    o[QStringLiteral("saves")] = sv;
    // Stored as the enum's integer, so the order of EndCause values is part of the file format.
    o[QStringLiteral("endCause")] = int(endCause);
    return o;
}

// Only a known kind and a valid start time are required. Every other missing field takes its
// default: slave and row parameter -1, no optionals, and endCause Unknown.
std::optional<CalibrationReport> CalibrationReport::fromJson(const QJsonObject& o) {
    CalibrationReport r;
    const QString kind = o[QStringLiteral("kind")].toString();
    if (kind != QLatin1String("metrology") && kind != QLatin1String("output"))
        return std::nullopt;
    r.kind =
        kind == QLatin1String("metrology") ? SessionKind::Metrology : SessionKind::CurrentOutput;
    r.start = timeOf(o[QStringLiteral("start")]);
    r.end = timeOf(o[QStringLiteral("end")]);
    if (!r.start.isValid())
        return std::nullopt;
    r.port = o[QStringLiteral("port")].toString();
    r.settings = o[QStringLiteral("settings")].toString();
    r.slave = o[QStringLiteral("slave")].toInt(-1);
    // The number goes through toInt and is cut to 16 bits.
    if (o[QStringLiteral("deviceNumber")].isDouble())
        r.deviceNumber = quint16(o[QStringLiteral("deviceNumber")].toInt());
    if (o[QStringLiteral("programVersion")].isDouble())
        r.programVersion = quint16(o[QStringLiteral("programVersion")].toInt());
    if (o[QStringLiteral("twoElement")].isBool())
        r.twoElement = o[QStringLiteral("twoElement")].toBool();
    const QJsonArray rated = o[QStringLiteral("ratedValues")].toArray();
    // An array of any other length leaves ratedValues empty rather than partly filled.
    if (rated.size() == 4) {
        std::array<float, 4> v{};
        for (int i = 0; i < 4; ++i)
            v[size_t(i)] = float(rated[i].toDouble());
        r.ratedValues = v;
    }
    if (o[QStringLiteral("outputVariant")].isDouble())
        r.outputVariant = quint16(o[QStringLiteral("outputVariant")].toInt());
    for (const QJsonValue& v : o[QStringLiteral("rows")].toArray()) {
        const QJsonObject j = v.toObject();
        ReportRow row;
        row.key = j[QStringLiteral("key")].toString();
        row.parameter = j[QStringLiteral("parameter")].toInt(-1);
        row.name = j[QStringLiteral("name")].toString();
        row.unit = j[QStringLiteral("unit")].toString();
        row.reference = numberOf(j[QStringLiteral("reference")]);
        row.referenceSource = j[QStringLiteral("referenceSource")].toString();
        row.before = numberOf(j[QStringLiteral("before")]);
        row.after = numberOf(j[QStringLiteral("after")]);
        row.saved = j[QStringLiteral("saved")].toBool();
        for (const QJsonValue& tv : j[QStringLiteral("trims")].toArray()) {
            const QJsonObject tj = tv.toObject();
            row.trims << Trim{
                timeOf(tj[QStringLiteral("time")]), tj[QStringLiteral("what")].toString(),
                tj[QStringLiteral("outcome")].toString(), tj[QStringLiteral("confirmed")].toBool()};
        }
        r.rows << row;
    }
    r.saveAttempts = o[QStringLiteral("saveAttempts")].toInt();
    for (const QJsonValue& v : o[QStringLiteral("saves")].toArray())
        r.saves << timeOf(v);
    // A missing key or an integer outside the enum both become Unknown, which failed() then
    // reports as an interruption.
    const int cause = o[QStringLiteral("endCause")].toInt(int(EndCause::Unknown));
    r.endCause =
        cause >= 0 && cause <= int(EndCause::Unknown) ? EndCause(cause) : EndCause::Unknown;
    return r;
}

// The file name is "report-" followed by the start time to the second and the kind. If that name
// is taken, "-2", "-3" and so on are appended before ".json" until a free name is found.
QString SaveReportJson(const CalibrationReport& report, const QString& directory, QString* error) {
    if (!QDir().mkpath(directory)) {
        if (error)
            *error = QCoreApplication::translate("CalibrationReport",
                                                 "Не удалось создать папку отчетов «%1».")
                         .arg(QDir::toNativeSeparators(directory));
        return {};
    }
    const QString base =
        QStringLiteral("report-%1-%2")
            .arg(report.start.toString(QStringLiteral("yyyyMMdd-HHmmss")),
                 report.kind == SessionKind::Metrology ? QStringLiteral("metrology")
                                                       : QStringLiteral("output"));
    // Two sessions started within one second keep both reports.
    QString path = QDir(directory).filePath(base + QStringLiteral(".json"));
    // The counter starts at 2, so the second report of the same second is base-2.json.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(directory).filePath(QStringLiteral("%1-%2.json").arg(base).arg(n));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial report under the chosen name.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(report.toJson()).toJson()) < 0 ||
        !f.commit()) {
        if (error)
            *error = QCoreApplication::translate("CalibrationReport",
                                                 "Не удалось записать отчет «%1»: %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        return {};
    }
    return path;
}

// An unreadable file, text that is not a JSON object, and an object fromJson rejects all give
// nullopt. The last two get the same generic message; the parse error details are not passed on.
std::optional<CalibrationReport> LoadReportJson(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("CalibrationReport",
                                                 "Не удалось прочитать файл «%1»: %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    std::optional<CalibrationReport> r;
    if (doc.isObject())
        r = CalibrationReport::fromJson(doc.object());
    if (!r && error)
        *error = QCoreApplication::translate("CalibrationReport",
                                             "Файл «%1» не является отчетом о калибровке.")
                     .arg(QDir::toNativeSeparators(path));
    return r;
}

// ---- CalibrationRecorder -----------------------------------------------------------------

CalibrationRecorder::CalibrationRecorder(ProcedureState* procedures, QObject* parent)
    : QObject(parent), procedures_(procedures) {}

// The program is ending with a session still open: the window is being closed.
CalibrationRecorder::~CalibrationRecorder() {
    // A cause noted earlier is kept; only an unexplained end becomes WindowClosed. finish() still
    // saves the file and emits sessionFinished during destruction.
    for (SessionKind kind : {SessionKind::Metrology, SessionKind::CurrentOutput}) {
        if (!sessions_[int(kind)])
            continue;
        if (pendingCause_[int(kind)] == EndCause::Unknown)
            pendingCause_[int(kind)] = EndCause::WindowClosed;
        finish(kind);
    }
}

// The injected time source comes first, then the engine clock (taken as milliseconds since the
// epoch), then the system time.
QDateTime CalibrationRecorder::now() const {
    if (now_)
        return now_();
    if (engine_)
        return QDateTime::fromMSecsSinceEpoch(engine_->clock()->nowMs());
    return QDateTime::currentDateTime();
}

void CalibrationRecorder::attach(LinkEngine* engine) {
    engine_ = engine;
    // The window may take the engine down first; the time then comes from the system.
    connect(engine, &QObject::destroyed, this, [this] { engine_ = nullptr; });
    // Each send begins a new exchange. A write still pending got no verdict before this send, so
    // it is settled as superseded. The old reply bytes are dropped, and the new frame is
    // classified. Classifying may append a trim to a session at once, before any reply.
    connect(engine, &LinkEngine::frameSent, this, [this](const QByteArray& frame) {
        if (pending_) {
            const PendingWrite p = *std::exchange(pending_, std::nullopt);
            settle(p, OutcomeText(WriteOutcome::Superseded), false);
        }
        lastSent_ = frame;
        received_.clear();
        pending_ = classify(frame);
    });
    // Only the latest received bytes are kept; onAccepted reads them.
    connect(engine, &LinkEngine::frameReceived, this,
            [this](const QByteArray& bytes) { received_ = bytes; });
    connect(engine, &LinkEngine::replyAccepted, this, &CalibrationRecorder::onAccepted);
    // When the exception has no text, its code names it, so code 2 gives "код 2". The flags are
    // then checked, because the exchange has ended.
    connect(engine, &LinkEngine::exceptionReply, this, [this](quint8 code, const QString& text) {
        if (pending_) {
            const PendingWrite p = *std::exchange(pending_, std::nullopt);
            settle(
                p,
                OutcomeText(WriteOutcome::Exception,
                            text.trimmed().isEmpty() ? QStringLiteral("код %1").arg(code) : text),
                false);
        }
        checkProcedures();
    });
    // The write is settled before a page can send again from its time-out handler; the
    // procedures are looked at once every handler has run.
    connect(engine, &LinkEngine::replyMissed, this, [this] {
        if (pending_) {
            const PendingWrite p = *std::exchange(pending_, std::nullopt);
            settle(p, OutcomeText(WriteOutcome::NoReply), false);
        }
    });
    // After a time-out the procedure flags may have changed, so sessions are started or finished.
    connect(engine, &LinkEngine::timedOut, this, &CalibrationRecorder::checkProcedures);
    // The frame that failed to go out is taken from the engine's request buffer and classified
    // again, so a fresh trim is appended for it and settled as a failed send; pending_ is left
    // untouched. engine_ is dereferenced here without a check.
    connect(engine, &LinkEngine::sendFailed, this, [this] {
        const QByteArray frame(reinterpret_cast<const char*>(engine_->requestFrame()),
                               engine_->requestFrameLength());
        if (std::optional<PendingWrite> p = classify(frame))
            settle(*p, OutcomeText(WriteOutcome::SendFailed), false);
    });
    connect(engine, &LinkEngine::replyCompleted, this, &CalibrationRecorder::checkProcedures);
    // Every open session is marked before the flags are checked, so the finish this triggers
    // records FifthFailure.
    connect(engine, &LinkEngine::procedureFailureLimit, this, [this] {
        noteEndCause(EndCause::FifthFailure);
        checkProcedures();
    });
}

// Only sessions already open take the cause, and a later call overwrites an earlier one. A cause
// noted while no session runs is lost, and start() resets the cause to Unknown.
void CalibrationRecorder::noteEndCause(EndCause cause, std::optional<SessionKind> only) {
    for (SessionKind kind : {SessionKind::Metrology, SessionKind::CurrentOutput}) {
        if (sessions_[int(kind)] && (!only || *only == kind))
            pendingCause_[int(kind)] = cause;
    }
}

// Indexed by the SessionKind value (Metrology 0, CurrentOutput 1), the same layout as sessions_
// and pendingCause_.
void CalibrationRecorder::checkProcedures() {
    const bool active[2] = {procedures_->MetrologyActive, procedures_->CurrentOutputActive};
    for (SessionKind kind : {SessionKind::Metrology, SessionKind::CurrentOutput}) {
        const int i = int(kind);
        if (active[i] && !sessions_[i])
            start(kind);
        else if (!active[i] && sessions_[i])
            finish(kind);
    }
}

// Port and settings text: COM3 at 9600 baud with parity index 2 gives "COM3" and "9600 8E1". A
// port number of 0 or less shows a dash, and a parity outside 0..2 shows '?'.
void CalibrationRecorder::start(SessionKind kind) {
    CalibrationReport r;
    r.kind = kind;
    r.start = now();
    if (engine_) {
        const SerialPort* port = engine_->port();
        static const char kParity[3] = {'N', 'O', 'E'};
        r.port = port->comNumber() > 0 ? QStringLiteral("COM%1").arg(port->comNumber())
                                       : QStringLiteral("—");
        const int p = port->parity();
        r.settings = QStringLiteral("%1 8%2")
                         .arg(port->baud())
                         .arg(QChar::fromLatin1(p >= 0 && p < 3 ? kParity[p] : '?')) +
                     u'1';
    }
    // The read that started the procedure was addressed to the device being calibrated.
    if (lastSent_.size() == 8)
        r.slave = quint8(lastSent_[0]);
    // A current-output session forgets the limit confirmed earlier and takes the variant last
    // read. A metrology session clears the old readings so its "before" values cannot come from
    // before it started.
    if (kind == SessionKind::CurrentOutput) {
        r.outputVariant = lastVariant_;
        outputLimit_.reset();
    } else {
        readings_ = {};
    }
    sessions_[int(kind)] = r;
    // A new session starts with no cause, whatever was noted for the previous one.
    pendingCause_[int(kind)] = EndCause::Unknown;
}

void CalibrationRecorder::finish(SessionKind kind) {
    // Precondition: a session of this kind is open; the optional is dereferenced without a check.
    CalibrationReport r = std::move(*sessions_[int(kind)]);
    sessions_[int(kind)].reset();
    // A write of this session still waiting for its reply marks its trim as unfinished. Its
    // session index becomes -1 so that a later reply settles nothing, because settle returns on a
    // negative session.
    if (pending_ && pending_->session == int(kind)) {
        const PendingWrite p = *pending_;
        // Settled against the report being closed, not the one just removed.
        if (p.row >= 0 && p.row < r.rows.size() && !r.rows[p.row].trims.isEmpty())
            r.rows[p.row].trims.last().outcome = OutcomeText(WriteOutcome::Unfinished);
        pending_->session = -1;
    }
    r.end = now();
    r.endCause = pendingCause_[int(kind)];
    // Device details are looked up by slave address only when a request to the device was seen at
    // start.
    if (r.slave >= 0) {
        r.deviceNumber = memory_.deviceNumber(r.slave);
        r.programVersion = memory_.programVersion(r.slave);
        r.twoElement = memory_.twoElement(r.slave);
        r.ratedValues = memory_.ratedValues(r.slave);
    }
    QString path;
    // With no directory nothing is written and the path stays empty. On a write error, failed() is
    // emitted before sessionFinished.
    if (!reportDirectory_.isEmpty()) {
        QString error;
        path = SaveReportJson(r, reportDirectory_, &error);
        if (path.isEmpty())
            emit failed(error);
    }
    emit sessionFinished(r, path);
}

// The first write with a key creates its row with this name and unit. Later writes find it by key,
// and the name and unit they pass are ignored.
int CalibrationRecorder::rowFor(CalibrationReport& r, const QString& key, const QString& name,
                                const QString& unit) {
    for (int i = 0; i < r.rows.size(); ++i) {
        if (r.rows[i].key == key)
            return i;
    }
    ReportRow row;
    row.key = key;
    row.name = name;
    row.unit = unit;
    r.rows << row;
    return int(r.rows.size() - 1);
}

std::optional<CalibrationRecorder::PendingWrite> CalibrationRecorder::classify(
    const QByteArray& frame) {
    // Classifying also records: each matching write appends its trim to the open session now, and
    // settle later fills in the outcome. Frames that do not decode, or that carry a negative
    // slave, are ignored.
    const std::optional<DecodedWrite> w = DecodeWrite(frame);
    if (!w || w->slave < 0)
        return std::nullopt;
    PendingWrite p;
    p.write = *w;
    const quint16 first = quint16(w->firstRegister);
    const quint16 v = w->words[0];
    auto& metro = sessions_[int(SessionKind::Metrology)];
    auto& output = sessions_[int(SessionKind::CurrentOutput)];
    const QDateTime t = now();

    // Branch order matters: store first, then metrology references and power trims, then
    // current-output writes, which count only while that session is open.
    if (first == reg::Store && w->registerCount == 1) {
        // The store takes everything written before it, whichever procedure wrote it.
        p.isStore = true;
        // A store belongs to the current-output session when one is open, otherwise to metrology.
        // saveAttempts is counted at send time, whether or not the store is later confirmed.
        p.session =
            output ? int(SessionKind::CurrentOutput) : (metro ? int(SessionKind::Metrology) : -1);
        if (p.session < 0)
            return std::nullopt;
        ++sessions_[p.session]->saveAttempts;
        return p;
    }
    // References are two-register floats on a four-register stride, starting at
    // MetrologyReferences and ending before OutputMeasuredValues. A start of MetrologyReferences +
    // 8 gives reference number 2 and key "ref:2".
    if (metro && w->registerCount == 2 && first >= reg::MetrologyReferences &&
        first < reg::OutputMeasuredValues && (first - reg::MetrologyReferences) % 4 == 0) {
        const int k = (first - reg::MetrologyReferences) / 4;
        const int par = referenceParameter(k);
        const float value = WordsToFloat(w->words[0], w->words[1]);
        p.session = int(SessionKind::Metrology);
        p.row = rowFor(*metro, QStringLiteral("ref:%1").arg(k),
                       par >= 0 ? ShortName(par) : QStringLiteral("эталон № %1").arg(k),
                       par >= 0 ? UnitSymbol(par) : QString());
        ReportRow& row = metro->rows[p.row];
        row.parameter = par;
        // "before" is taken once, at the row's first write, from the last measured block read.
        if (row.trims.isEmpty() && par >= 0 && readings_[size_t(par)])
            row.before = double(*readings_[size_t(par)]);
        row.trims << Trim{t, QStringLiteral("эталон %1").arg(FloatText(value)), QString(), false};
        return p;
    }
    if (metro && w->registerCount == 1 &&
        (first == reg::PowerTrimUp || first == reg::PowerTrimDown)) {
        // Each phase has its own row whatever the step word says: a step word of 7 gives phase 1,
        // parameter 10 and key "power:1".
        const int phase = v % 3;
        const int par = 9 + phase;  // Pa, Pb, Pc
        p.session = int(SessionKind::Metrology);
        p.row =
            rowFor(*metro, QStringLiteral("power:%1").arg(phase), ShortName(par), UnitSymbol(par));
        ReportRow& row = metro->rows[p.row];
        row.parameter = par;
        if (row.trims.isEmpty()) {
            if (readings_[size_t(par)])
                row.before = double(*readings_[size_t(par)]);
            // The program does not know the power applied; the nominal Un x In is what the
            // page judges the reading against.
            if (const auto rated = memory_.ratedValues(metro->slave);
                rated && (*rated)[0] != 0 && (*rated)[2] != 0) {
                // Rated values 100 and 5 at indexes 0 and 2 give a reference of 500.
                row.reference = double((*rated)[0]) * double((*rated)[2]);
                row.referenceSource = QStringLiteral("номинал");
            }
        }
        row.trims << Trim{
            t,
            QStringLiteral("%1, шаг %2")
                .arg(first == reg::PowerTrimUp ? QStringLiteral("вверх") : QStringLiteral("вниз"))
                .arg(v),
            QString(), false};
        return p;
    }
    // From here on every write belongs to the current-output session. A mode write gets no row;
    // settle keeps its limit when it is confirmed.
    if (!output)
        return std::nullopt;
    p.session = int(SessionKind::CurrentOutput);
    if (first == reg::CorrectionMode && w->registerCount == 1) {
        p.isMode = true;
        return p;
    }
    // Keys "out:<limit>:<output>". The preset reference is filled once, and only when the session
    // knows its output variant.
    auto outputRow = [&](int limit, int n) {
        const int i = rowFor(
            *output, QStringLiteral("out:%1:%2").arg(limit).arg(n),
            QStringLiteral("Выход %1, %2").arg(n + 1).arg(QString::fromUtf8(kLimitNames[limit])),
            QStringLiteral("мА"));
        ReportRow& row = output->rows[i];
        if (!row.reference && output->outputVariant) {
            row.reference = currentoutput::PresetOutputValue(*output->outputVariant, limit);
            row.referenceSource = QStringLiteral("номинал");
        }
        return i;
    };
    // Step words 0..2 step output v at the confirmed limit, or at the middle value when none is
    // known. Words 3..5 use the upper limit, 10..12 the middle value by tens, and 20..22 the
    // middle value by hundreds. A word of 11 gives output index 1, shown as "Выход 2", at the
    // middle value, "x 10". Any other word is ignored.
    if (w->registerCount == 1 && (first == reg::OutputStepUp || first == reg::OutputStepDown)) {
        int n = -1, limit = -1;
        QString size;
        if (v < 3) {
            n = v, limit = outputLimit_.value_or(currentoutput::kMiddleValue),
            size = QStringLiteral("x 1");
        } else if (v < 6) {
            n = v - 3, limit = currentoutput::kUpperLimit, size = QStringLiteral("x 1");
        } else if (v >= 10 && v < 13) {
            n = v - 10, limit = currentoutput::kMiddleValue, size = QStringLiteral("x 10");
        } else if (v >= 20 && v < 23) {
            n = v - 20, limit = currentoutput::kMiddleValue, size = QStringLiteral("x 100");
        } else {
            return std::nullopt;
        }
        p.row = outputRow(limit, n);
        output->rows[p.row].trims << Trim{
            t,
            QStringLiteral("%1 %2").arg(
                first == reg::OutputStepUp ? QStringLiteral("вверх") : QStringLiteral("вниз"),
                size),
            QString(), false};
        return p;
    }
    // Measured currents are two-register floats on a four-register stride, three outputs per
    // limit. An offset of 20 gives at = 5, which is limit 1 and output 2.
    if (w->registerCount == 2 && first >= reg::OutputMeasuredValues &&
        first < reg::OutputMeasuredValues + 12 * currentoutput::kLimitCount &&
        (first - reg::OutputMeasuredValues) % 4 == 0) {
        const int at = (first - reg::OutputMeasuredValues) / 4;
        const float value = WordsToFloat(w->words[0], w->words[1]);
        p.row = outputRow(at / 3, at % 3);
        ReportRow& row = output->rows[p.row];
        // The current measured at the output is the reading here: the first one before any
        // correction, the last one after the corrections before it.
        if (!row.before)
            row.before = double(value);
        else
            row.after = double(value);
        row.trims << Trim{t, QStringLiteral("измерено %1 мА").arg(FloatText(value)), QString(),
                          false};
        return p;
    }
    return std::nullopt;
}

void CalibrationRecorder::settle(const PendingWrite& p, const QString& outcome, bool confirmed) {
    // A write whose session has already finished, or whose index was cleared in finish(), is
    // dropped.
    if (p.session < 0 || !sessions_[p.session])
        return;
    CalibrationReport& r = *sessions_[p.session];
    if (p.isStore) {
        // A confirmed store marks every row with at least one confirmed trim as saved, and records
        // the time of the store.
        if (confirmed) {
            r.saves << now();
            for (ReportRow& row : r.rows)
                row.saved = row.confirmedTrims() > 0;
        }
        return;
    }
    if (p.isMode) {
        // Mode words 1..3 give limits 0..2. Any other word clears the limit, so later step words
        // 0..2 fall back to the middle value.
        if (confirmed)
            outputLimit_ = p.write.words[0] >= 1 && p.write.words[0] <= 3
                               ? std::optional<int>(p.write.words[0] - 1)
                               : std::nullopt;
        return;
    }
    if (p.row < 0 || p.row >= r.rows.size())
        return;
    ReportRow& row = r.rows[p.row];
    if (row.trims.isEmpty())
        return;
    // The trim classify appended for this write is still the row's last, because each new send
    // settles the pending write before the next frame is classified.
    row.trims.last().outcome = outcome;
    row.trims.last().confirmed = confirmed;
    if (!confirmed)
        return;
    // A change the device took after the last store is not in its memory yet.
    row.saved = false;
    // In metrology the confirmed reference value becomes the row's reference, and "after" is
    // cleared until a measured block is read after this trim. Current-output rows keep the "after"
    // that classify took from the measured writes.
    if (p.session == int(SessionKind::Metrology)) {
        if (row.key.startsWith(QLatin1String("ref:")))
            row.reference = double(WordsToFloat(p.write.words[0], p.write.words[1]));
        row.after.reset();
    }
}

void CalibrationRecorder::takeReadings(const QByteArray& reply) {
    // The values start after a 3-byte reply header; onAccepted has already checked the reply
    // length.
    const auto* data = reinterpret_cast<const quint8*>(reply.constData()) + 3;
    for (int k = 0; k < kParameterCount; ++k) {
        const MeasuredFloat f = FloatAt(data, k);
        // A value flagged as having no information clears the reading, so a stale value is not
        // reused as a "before".
        readings_[size_t(k)] = f.noInfo ? std::nullopt : std::optional<float>(f.value);
    }
    auto& metro = sessions_[int(SessionKind::Metrology)];
    if (!metro)
        return;
    for (ReportRow& row : metro->rows) {
        // "after" is updated only on rows the device has accepted a trim for and that have a
        // reading of their own parameter.
        if (row.parameter >= 0 && row.confirmedTrims() > 0 && readings_[size_t(row.parameter)])
            row.after = double(*readings_[size_t(row.parameter)]);
    }
}

void CalibrationRecorder::onAccepted() {
    // An exception reply is named right after, with its text.
    if (received_.size() >= 2 && (quint8(received_[1]) & 0x80))
        return;
    // A reply while a write is pending confirms that write; only replies to reads go on to update
    // memory_ and the readings.
    if (pending_) {
        const PendingWrite p = *std::exchange(pending_, std::nullopt);
        settle(p, OutcomeText(WriteOutcome::Confirmed), true);
        return;
    }
    memory_.observeRead(lastSent_, received_);
    // Reply data starts at byte 3, so the first register is read from there.
    if (isRead(lastSent_, reg::OutputVariantRead, 1) && received_.size() >= 5) {
        lastVariant_ = wordAt(received_, 3);
    } else if (isRead(lastSent_, reg::OutputMode, 1) && received_.size() >= 5) {
        // Only the low byte is compared. Any other value notes DeviceLeftMode for the
        // current-output session, which stays open until the procedure flags change.
        if ((wordAt(received_, 3) & 0xFF) != currentoutput::kCorrectionModeOn)
            noteEndCause(EndCause::DeviceLeftMode, SessionKind::CurrentOutput);
    } else if (isRead(lastSent_, reg::MeasuredBlock, kMeasuredWords) &&
               received_.size() >= 3 + 2 * kMeasuredWords) {
        takeReadings(received_);
    }
}

}  // namespace records

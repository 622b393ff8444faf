/*
 * Keeps a journal of the writes sent over a link engine, one CSV line per write, in a file per
 * month. attach() hooks the engine's signals: a sent frame that decodes as a write becomes the
 * pending entry, stamped at send time with the old value DeviceMemory knows. The engine's next
 * verdict (accepted reply, exception, missed reply, next send, or the destructor) finishes it
 * through finish(), which sets the outcome text and append()s the line. Accepted replies to reads
 * feed DeviceMemory instead. The static members build, parse and locate lines and files so that
 * other code can read the journal back.
 */
#include "records/writejournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/inifile.h"
#include "link/engine.h"
#include "link/serialport.h"
#include "link/timer.h"
#include "settings/remoteindicator.h"

namespace records {

namespace {

constexpr char kSeparator = ';';
constexpr int kCellCount = 10;
const char* const kConfirmed = "подтверждена";

// Keeps a text to one cell: "a;b" is written as "a,b" and a line break as a blank, so the line
// still splits into exactly ten cells.
QByteArray cell(const QString& text) {
    QString t = text;
    t.replace(u';', u',');
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    return t.toUtf8();
}

// Converting to a fixed offset equal to the time's own keeps the same wall-clock time and gives
// the time a UTC offset for the ISO text to carry, as ParseLine reads it back.
QString timeText(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// Matches a request of the remote indicator's read length whose first three bytes are 03 00 F0; a
// reply to such a request goes to observeRemoteIndicator rather than to observeRead.
bool isRemoteIndicatorRead(const QByteArray& f) {
    return f.size() == remoteindicator::kReadRequestLength && quint8(f[0]) == 0x03 &&
           quint8(f[1]) == 0x00 && quint8(f[2]) == 0xF0;
}

// "COM3" for port number 3; "—" when the port has no number above zero.
QString portText(const SerialPort* port) {
    return port->comNumber() > 0 ? QStringLiteral("COM%1").arg(port->comNumber())
                                 : QStringLiteral("—");
}

// Parity index 0, 1 or 2 becomes N, O or E, anything else '?'; eight data bits and one stop bit
// are written as fixed text, so baud 9600 with parity 0 gives "9600 8N1".
QString settingsText(const SerialPort* port) {
    static const char kParity[3] = {'N', 'O', 'E'};
    const int p = port->parity();
    return QStringLiteral("%1 8%2")
               .arg(port->baud())
               .arg(QChar::fromLatin1(p >= 0 && p < 3 ? kParity[p] : '?')) +
           u'1';
}

}  // namespace

// The exception text is trimmed before it is put after the prefix; the return after the switch
// covers a value outside the enumerators.
QString OutcomeText(WriteOutcome outcome, const QString& exceptionText) {
    switch (outcome) {
        case WriteOutcome::Confirmed:
            return QString::fromUtf8(kConfirmed);
        case WriteOutcome::Exception:
            return QStringLiteral("исключение: %1").arg(exceptionText.trimmed());
        case WriteOutcome::NoReply:
            return QStringLiteral("нет ответа");
        case WriteOutcome::SendFailed:
            return QStringLiteral("не отправлена");
        case WriteOutcome::Superseded:
            return QStringLiteral("ответ не дождались: отправлен следующий запрос");
        case WriteOutcome::Unfinished:
            return QStringLiteral("ответ не дождались: программа завершена");
    }
    return {};
}

// Only the exact confirmed text counts; every other outcome text, including an empty one, is not
// confirmed.
bool IsConfirmed(const QString& outcomeText) {
    return outcomeText == QString::fromUtf8(kConfirmed);
}

WriteJournal::WriteJournal(QString directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

// Without this the write awaiting its answer would leave no line at all.
WriteJournal::~WriteJournal() {
    if (pending_)
        finish(WriteOutcome::Unfinished);
}

// Order of preference: the source set by setTimeSource, then the attached engine's clock in
// milliseconds since the epoch, then the system time.
QDateTime WriteJournal::now() const {
    if (now_)
        return now_();
    if (engine_)
        return QDateTime::fromMSecsSinceEpoch(engine_->clock()->nowMs());
    return QDateTime::currentDateTime();
}

QByteArray WriteJournal::HeaderLine() {
    return "Время;Порт;Настройки;Лог. номер;Номер прибора;Регистр;Параметр;Было;Стало;"
           "Результат\n";
}

// Ten cells joined by ';' with a trailing '\n'; the time is the only cell that is converted, the
// others are written as held after cell() has replaced separators.
QByteArray WriteJournal::Line(const JournalEntry& e) {
    const QString cells[kCellCount] = {timeText(e.time), e.port, e.settings, e.slave,    e.device,
                                       e.registers,      e.name, e.oldValue, e.newValue, e.outcome};
    QByteArray line;
    for (int i = 0; i < kCellCount; ++i) {
        if (i > 0)
            line += kSeparator;
        line += cell(cells[i]);
    }
    line += '\n';
    return line;
}

// A trailing "\n" and then "\r" are cut, so lines ending in CRLF parse as well. The header fails
// because its first cell is not a valid time; any line whose cell count is not ten is dropped.
std::optional<JournalEntry> WriteJournal::ParseLine(QByteArray line) {
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> cells = line.split(kSeparator);
    if (cells.size() != kCellCount)
        return std::nullopt;
    JournalEntry e;
    e.time = QDateTime::fromString(QString::fromUtf8(cells[0]), Qt::ISODateWithMs);
    if (!e.time.isValid())
        return std::nullopt;
    QString* fields[kCellCount - 1] = {&e.port, &e.settings, &e.slave,    &e.device, &e.registers,
                                       &e.name, &e.oldValue, &e.newValue, &e.outcome};
    for (int i = 1; i < kCellCount; ++i)
        *fields[i - 1] = QString::fromUtf8(cells[i]);
    return e;
}

// Only the year and month are used: any day of December 2026 gives "writes-2026-12.csv".
QString WriteJournal::FileName(const QDate& month) {
    return QStringLiteral("writes-%1.csv").arg(month.toString(QStringLiteral("yyyy-MM")));
}

// Each '?' matches one character. Sorting by name puts months in time order, because "yyyy-MM"
// sorts as text the way it sorts as dates. A file that cannot be opened is skipped and its message
// replaces any earlier one in `error`; lines that do not parse are dropped silently.
QList<JournalEntry> WriteJournal::ReadAll(const QString& directory, QString* error) {
    QList<JournalEntry> entries;
    const QStringList files = QDir(directory).entryList(
        {QStringLiteral("writes-\?\?\?\?-\?\?.csv")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(QDir(directory).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QCoreApplication::translate("WriteJournal",
                                                     "Не удалось прочитать файл «%1»: %2")
                             .arg(LineAppender::Shown(f.fileName()), f.errorString());
            continue;
        }
        while (!f.atEnd()) {
            if (std::optional<JournalEntry> e = ParseLine(f.readLine()))
                entries << *e;
        }
    }
    return entries;
}

// A blank or all-space folder name in the ini file counts as none.
QString WriteJournal::DefaultDirectory(const IniFile& ini) {
    const QString named =
        ini.readString(QStringLiteral("Журнал"), QStringLiteral("Папка"), QString()).trimmed();
    if (!named.isEmpty())
        return named;
    // The window's per-user data folder, named here rather than through the application name
    // so that tervex-cli and tervex keep one journal.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tervex"));
}

// The file is chosen by the entry's own time, so a line stamped in a new month goes to that
// month's file even while the old one is open.
bool WriteJournal::append(const JournalEntry& entry) {
    const QString path = QDir(directory_).filePath(FileName(entry.time.date()));
    bool ok = true;
    // A new month starts a new file; the old one is left as it is.
    if (!file_.isOpen() || file_.path() != path) {
        file_.close();
        if (!QDir().mkpath(directory_)) {
            ok = false;
            error_ = QCoreApplication::translate("WriteJournal",
                                                 "Не удалось создать папку журнала записей «%1».")
                         .arg(LineAppender::Shown(directory_));
        } else if (!file_.open(path, HeaderLine(),
                               QCoreApplication::translate(
                                   "WriteJournal",
                                   "Файл «%1» не является журналом записей: его первая "
                                   "строка не совпадает с заголовком журнала."))) {
            ok = false;
            error_ = file_.errorString();
        }
    }
    if (ok && !file_.append(Line(entry))) {
        ok = false;
        error_ = file_.errorString();
    }
    // failed() is emitted once per run of failures; the flag is cleared by the next good write, so
    // a later failure is reported again.
    if (!ok) {
        if (!failing_) {
            failing_ = true;
            emit failed(error_);
        }
        return false;
    }
    failing_ = false;
    emit entryWritten(entry);
    return true;
}

// The entry is built when the frame goes out, so oldValue is what memory held before this write;
// the confirmed write is only added to memory later, in finish().
JournalEntry WriteJournal::entryFor(const QByteArray& frame, const DecodedWrite& w) {
    Q_UNUSED(frame);
    JournalEntry e;
    e.time = now();
    if (engine_) {
        e.port = portText(engine_->port());
        e.settings = settingsText(engine_->port());
    }
    // The remote indicator's write has slave -1 and leaves the logical and device numbers empty.
    if (w.slave >= 0) {
        e.slave = QString::number(w.slave);
        if (std::optional<quint16> n = memory_.deviceNumber(w.slave))
            e.device = QString::number(*n);
    }
    e.registers = w.registerText;
    e.name = w.name;
    e.oldValue = memory_.oldValue(w);
    e.newValue = w.value;
    return e;
}

// The pending write is taken out before append(), so pending_ is already empty whatever append()
// and its signals do.
void WriteJournal::finish(WriteOutcome outcome, const QString& exceptionText) {
    Pending p = std::move(*pending_);
    pending_.reset();
    if (outcome == WriteOutcome::Confirmed)
        memory_.observeConfirmedWrite(p.frame);
    p.entry.outcome = OutcomeText(outcome, exceptionText);
    append(p.entry);
}

void WriteJournal::attach(LinkEngine* engine) {
    engine_ = engine;
    // The window may take the engine down first; the time then comes from the system.
    connect(engine, &QObject::destroyed, this, [this] { engine_ = nullptr; });
    connect(engine, &LinkEngine::frameSent, this, [this](const QByteArray& frame) {
        // Another device may be on another port: what was read there says nothing here.
        if (engine_->port()->comNumber() != comNumber_) {
            comNumber_ = engine_->port()->comNumber();
            memory_.clear();
        }
        // Any write still awaiting its answer when the next frame goes out is closed as Superseded
        // before the new frame is tracked.
        if (pending_)
            finish(WriteOutcome::Superseded);
        lastSent_ = frame;
        // Cleared so that the accepted reply is matched only with bytes received for this request.
        received_.clear();
        if (std::optional<DecodedWrite> w = DecodeWrite(frame))
            pending_ = Pending{entryFor(frame, *w), frame};
    });
    connect(engine, &LinkEngine::frameReceived, this,
            [this](const QByteArray& bytes) { received_ = bytes; });
    connect(engine, &LinkEngine::replyAccepted, this, [this] {
        // An exception reply is named right after; its text comes with it.
        if (received_.size() >= 2 && (quint8(received_[1]) & 0x80))
            return;
        if (pending_) {
            finish(WriteOutcome::Confirmed);
        } else if (isRemoteIndicatorRead(lastSent_)) {
            memory_.observeRemoteIndicator(received_);
        } else {
            memory_.observeRead(lastSent_, received_);
        }
    });
    connect(engine, &LinkEngine::exceptionReply, this, [this](quint8 code, const QString& text) {
        // An exception to a read leaves no line.
        if (!pending_)
            return;
        // With an empty text the code stands alone: code 2 gives "код 2".
        finish(WriteOutcome::Exception,
               text.trimmed().isEmpty() ? QStringLiteral("код %1").arg(code) : text);
    });
    // Not timedOut: a page may send its next request from there, before the journal hears it.
    connect(engine, &LinkEngine::replyMissed, this, [this] {
        if (pending_)
            finish(WriteOutcome::NoReply);
    });
    // A failed send leaves the earlier request awaited; the write that failed is journaled
    // on its own.
    connect(engine, &LinkEngine::sendFailed, this, [this] {
        // The failed frame is read back from the engine's request buffer, because frameSent never
        // fired for it.
        const QByteArray frame(reinterpret_cast<const char*>(engine_->requestFrame()),
                               engine_->requestFrameLength());
        if (std::optional<DecodedWrite> w = DecodeWrite(frame)) {
            JournalEntry e = entryFor(frame, *w);
            e.outcome = OutcomeText(WriteOutcome::SendFailed);
            append(e);
        }
    });
}

}  // namespace records

/*
 * Turns the frames a link engine reports into numbered, timestamped log lines, decodes their
 * fields into text, and serves them as a bounded table model with an error-only filter proxy.
 * Engine signals arrive in pairs: frameReceived parks the bytes in received_, and the verdict that
 * follows (checksumError, replyAccepted or exceptionReply) turns them into a line of that kind,
 * while frameSent, replyMissed and sendFailed first settle any bytes still parked. Each line goes
 * through append into pending_ and the single-shot flushTimer_, and flush later moves the whole
 * batch into lines_ with one insert notification unless paused. The bound applies to pending_ and
 * to lines_ alike.
 */
#include "link/trafficlog.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

#include "link/crc.h"
#include "link/engine.h"
#include "link/exceptiontexts.h"
#include "link/timer.h"

namespace {

// Values of a read reply or block write beyond these are left out of the line; the hex
// column holds them all.
constexpr int kWordsShown = 4;

// Big-endian word at `offset`: bytes 0x01 0x2C give 0x012C = 300. The caller must make sure offset
// + 1 is inside the frame.
quint16 wordAt(const quint8* p, int offset) {
    return quint16((p[offset] << 8) | p[offset + 1]);
}

QString hex16(quint16 v) {
    return QString::asprintf("%04X", v);
}

QString registerText(quint16 reg) {
    return TrafficLogModel::tr("рег. 0x%1 (%2)").arg(hex16(reg)).arg(reg);
}

// Only whole words are shown, so an odd trailing byte is ignored: available 11 gives n = 5, four
// words shown, then " …".
QString wordsText(const quint8* p, int available) {
    QStringList words;
    const int n = available / 2;
    for (int i = 0; i < std::min(n, kWordsShown); ++i)
        words << hex16(wordAt(p, 2 * i));
    QString text = words.join(u' ');
    if (n > kWordsShown)
        text += QStringLiteral(" …");
    return text;
}

// Codes are shown in hex. Cases 3 and 4 pad the decimal argument to "03" or "04", 16 is written as
// "10", and other codes use the last two hex digits, so 0x83 shows as "83".
QString functionName(quint8 function) {
    switch (function) {
        case 3:
        case 4:
            return TrafficLogModel::tr("ф. 0%1 чтение").arg(function);
        case 6:
            return TrafficLogModel::tr("ф. 06 запись");
        case 16:
            return TrafficLogModel::tr("ф. 10 запись блока");
        default:
            if (function & 0x80)
                return TrafficLogModel::tr("ф. %1 исключение").arg(hex16(function).right(2));
            return TrafficLogModel::tr("ф. %1 неизвестная").arg(hex16(function).right(2));
    }
}

// Describes the fields between the function byte and the checksum; `body` is the frame
// without its last two bytes. Returns the number of body bytes the function accounts for,
// or -1 when the frame ends before its fields do.
int describeFields(const quint8* p, int body, FrameDirection direction, QStringList& parts) {
    // The caller has already checked that the frame has at least 4 bytes, so p[1] exists.
    const quint8 function = p[1];
    // need(n) is true when the body covers n bytes; otherwise it records the short frame once, and
    // the caller returns -1.
    auto need = [&](int n) {
        if (body >= n)
            return true;
        parts << TrafficLogModel::tr("неполный кадр");
        return false;
    };
    // Checked before the switch, so every code with the high bit set takes this path; its body is
    // address, function and exception code, 3 bytes.
    if (function & 0x80) {
        if (!need(3))
            return -1;
        const QString text = ExceptionReplyDisplayText(p[2]).trimmed();
        parts << TrafficLogModel::tr("код %1%2")
                     .arg(QString::asprintf("%02X", p[2]))
                     .arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text);
        return 3;
    }
    switch (function) {
        case 3:
        case 4:
            // A read request is address, function, start register and register count: 6 body
            // bytes.
            if (direction == FrameDirection::Request) {
                if (!need(6))
                    return -1;
                parts << registerText(wordAt(p, 2))
                      << TrafficLogModel::tr("кол. %1").arg(wordAt(p, 4));
                return 6;
            } else {
                if (!need(3))
                    return -1;
                // p[2] is the declared byte count and present is what the frame really holds. With
                // count 4 and body 5, present is 2: the text is "байт 4 (в кадре 2)" with one
                // word, and the return value is 5, so no surplus is reported.
                const int count = p[2];
                const int present = body - 3;
                QString text = TrafficLogModel::tr("байт %1").arg(count);
                if (present < count)
                    text += TrafficLogModel::tr(" (в кадре %1)").arg(present);
                const QString words = wordsText(p + 3, std::min(count, present));
                if (!words.isEmpty())
                    text += QStringLiteral(": ") + words;
                parts << text;
                // Declared count 2 in a body of 7 returns 5, leaving 2 bytes for the caller to
                // report as surplus.
                return std::min(body, 3 + count);
            }
        case 6:
            if (!need(6))
                return -1;
            // A single write is register and value, both shown as hex and decimal.
            parts << registerText(wordAt(p, 2)) +
                         QStringLiteral(" = 0x%1 (%2)").arg(hex16(wordAt(p, 4))).arg(wordAt(p, 4));
            return 6;
        case 16:
            if (!need(6))
                return -1;
            parts << registerText(wordAt(p, 2)) << TrafficLogModel::tr("кол. %1").arg(wordAt(p, 4));
            // The reply to a block write echoes only register and count; the request goes on with
            // a byte count at p[6] and the data after it.
            if (direction == FrameDirection::Reply)
                return 6;
            {
                if (!need(7))
                    return -1;
                const int count = p[6];
                const int present = body - 7;
                QString text = TrafficLogModel::tr("байт %1").arg(count);
                if (present < count)
                    text += TrafficLogModel::tr(" (в кадре %1)").arg(present);
                const QString words = wordsText(p + 7, std::min(count, present));
                if (!words.isEmpty())
                    text += QStringLiteral(": ") + words;
                parts << text;
                return std::min(body, 7 + count);
            }
        default:
            // Returning the whole body means no surplus is ever reported for unknown codes.
            return body;  // nothing known to count: the rest is its own business
    }
}

}  // namespace

// A frame counts as right when the checksum over all of it, trailer included, comes out zero. The
// length is capped because ModbusCrc16 takes a 16-bit length.
bool FrameChecksumRight(const QByteArray& frame) {
    return frame.size() >= 4 &&
           ModbusCrc16(reinterpret_cast<const quint8*>(frame.constData()),
                       quint16(std::min<qsizetype>(frame.size(), 0xFFFF))) == 0;
}

// Uppercase bytes separated by spaces, e.g. "01 03 00 0A".
QString FrameHex(const QByteArray& frame) {
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

namespace {

// `rightChecksum`: whether a right checksum is mentioned. The request of a time-out was built
// here; only a wrong checksum on it would be news.
QString describe(const QByteArray& frame, FrameDirection direction, bool rightChecksum) {
    // Same 0xFFFF cap as the checksum length.
    const int n = int(std::min<qsizetype>(frame.size(), 0xFFFF));
    if (n == 0)
        return TrafficLogModel::tr("пустой кадр");
    if (n < 4)
        return TrafficLogModel::tr("короткий кадр: %1 байт").arg(n);
    const auto* p = reinterpret_cast<const quint8*>(frame.constData());
    // body leaves out the two trailing checksum bytes.
    const int body = n - 2;
    QStringList parts;
    parts << TrafficLogModel::tr("адр. %1").arg(p[0]) << functionName(p[1]);
    const int used = describeFields(p, body, direction, parts);
    // A negative `used` means the short frame is already noted, so surplus is only counted when
    // every field was found.
    if (used >= 0 && used < body)
        parts << TrafficLogModel::tr("лишних байт: %1").arg(body - used);
    if (ModbusCrc16(p, quint16(n)) == 0) {
        if (rightChecksum)
            parts << TrafficLogModel::tr("КС верна");
    } else {
        // Shows the two trailer bytes in frame order next to the checksum computed over the body,
        // high byte first.
        const quint16 crc = ModbusCrc16(p, quint16(body));
        parts << TrafficLogModel::tr("КС неверна (в кадре %1, верная %2)")
                     .arg(QString::asprintf("%02X %02X", p[body], p[body + 1]),
                          QString::asprintf("%02X %02X", crc >> 8, crc & 0xFF));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString DescribeFrame(const QByteArray& frame, FrameDirection direction) {
    return describe(frame, direction, true);
}

bool IsErrorKind(TrafficKind kind) {
    switch (kind) {
        case TrafficKind::Exception:
        case TrafficKind::BadChecksum:
        case TrafficKind::Timeout:
        case TrafficKind::SendFailed:
        case TrafficKind::ChannelError:
            return true;
        default:
            return false;
    }
}

TrafficLogModel::TrafficLogModel(Clock* clock, QObject* parent)
    : QAbstractTableModel(parent), clock_(clock) {
    // Single-shot: append starts it only when it is idle, so lines arriving within one interval
    // are flushed together.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kUnfollowedFlushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, [this] {
        flush();
        // While paused, flush moves nothing, so each firing only reports how many lines are
        // waiting.
        if (paused_)
            emit pendingChanged(pendingCount());
    });
}

void TrafficLogModel::attach(LinkEngine* engine) {
    connect(engine, &LinkEngine::frameSent, this, [this](const QByteArray& frame) {
        // Bytes still waiting for a verdict are logged before the new request so the order of
        // lines matches the exchange.
        settleReceived();
        addRequest(frame);
    });
    connect(engine, &LinkEngine::frameReceived, this, [this](const QByteArray& bytes) {
        settleReceived();
        received_ = bytes;
        receivedPending_ = true;
    });
    connect(engine, &LinkEngine::checksumError, this, [this] {
        // Acts only on bytes parked by frameReceived; a verdict with nothing parked adds no line.
        if (!receivedPending_)
            return;
        receivedPending_ = false;
        addReply(std::exchange(received_, {}), TrafficKind::BadChecksum);
    });
    // An exception reply is accepted first and named right after; the bytes say which it is.
    connect(engine, &LinkEngine::replyAccepted, this, [this] {
        // Bytes with the exception bit stay parked for the exceptionReply signal that follows; the
        // size check keeps received_[1] in range.
        if (!receivedPending_ || (received_.size() >= 2 && (quint8(received_[1]) & 0x80)))
            return;
        receivedPending_ = false;
        addReply(std::exchange(received_, {}), TrafficKind::Reply);
    });
    connect(engine, &LinkEngine::exceptionReply, this, [this](quint8, const QString&) {
        if (!receivedPending_)
            return;
        receivedPending_ = false;
        addReply(std::exchange(received_, {}), TrafficKind::Exception);
    });
    // Not timedOut: a page may send its next request from there, which must come after this.
    connect(engine, &LinkEngine::replyMissed, this, [this] {
        // Settles parked bytes first so the reply line precedes the timeout line.
        settleReceived();
        addTimeout();
    });
    connect(engine, &LinkEngine::sendFailed, this, [this, engine] {
        settleReceived();
        // Takes the engine's current request frame as the bytes that failed to go out.
        addSendFailed(QByteArray(reinterpret_cast<const char*>(engine->requestFrame()),
                                 engine->requestFrameLength()));
    });
}

void TrafficLogModel::reattach(LinkEngine* engine) {
    // Drops every connection from this engine to the model, so attaching again does not produce
    // duplicate lines.
    engine->disconnect(this);
    attach(engine);
}

void TrafficLogModel::setFollowed(bool on) {
    if (followed_ == on)
        return;
    followed_ = on;
    // Following flushes at once. If paused, flush does nothing, pending_ stays non-empty and the
    // timer keeps running to report the count.
    flushTimer_.setInterval(on ? kFlushIntervalMs : kUnfollowedFlushIntervalMs);
    if (!on)
        return;
    flush();
    // Paused, the lines go on waiting and their count is told at the usual pace.
    if (pending_.empty())
        flushTimer_.stop();
}

// Bytes whose verdict never came (the engine names every reply it reads, so only a changed
// engine gets here) are kept as read rather than lost.
void TrafficLogModel::settleReceived() {
    if (!receivedPending_)
        return;
    receivedPending_ = false;
    addReply(std::exchange(received_, {}), TrafficKind::Reply);
}

qint64 TrafficLogModel::sinceRequest() const {
    // -1 when no request is awaited, which leaves the reply column empty.
    return requestTimeMs_ >= 0 ? clock_->nowMs() - requestTimeMs_ : -1;
}

void TrafficLogModel::addRequest(const QByteArray& frame) {
    // The request time and frame are kept for the reply time and for a later timeout line.
    requestTimeMs_ = clock_->nowMs();
    lastRequest_ = frame;
    TrafficLine l;
    l.kind = TrafficKind::Request;
    l.frame = frame;
    append(std::move(l));
}

void TrafficLogModel::addReply(const QByteArray& frame, TrafficKind kind) {
    TrafficLine l;
    l.kind = kind;
    l.frame = frame;
    l.replyMs = sinceRequest();
    // A rejected reply leaves the request awaited: a later good one is timed from it too.
    if (kind != TrafficKind::BadChecksum)
        requestTimeMs_ = -1;
    append(std::move(l));
}

void TrafficLogModel::addTimeout() {
    TrafficLine l;
    l.kind = TrafficKind::Timeout;
    // A timeout line has no frame of its own; the frame column stays empty and the decoded text
    // names the request.
    l.request = lastRequest_;
    l.replyMs = sinceRequest();
    requestTimeMs_ = -1;
    append(std::move(l));
}

void TrafficLogModel::addSendFailed(const QByteArray& frame) {
    TrafficLine l;
    l.kind = TrafficKind::SendFailed;
    l.frame = frame;
    append(std::move(l));
}

void TrafficLogModel::addChannelWindow(bool packetFound, const QByteArray& packet,
                                       const QString& description) {
    TrafficLine l;
    l.kind = packetFound ? TrafficKind::ChannelPacket : TrafficKind::ChannelError;
    l.frame = packet;
    l.note = description;
    append(std::move(l));
}

void TrafficLogModel::append(TrafficLine line) {
    // Numbers are given before the bound drops anything, so NumberRole stays unique and a gap
    // shows where lines were dropped.
    line.number = nextNumber_++;
    line.timeMs = clock_->nowMs();
    pending_.push_back(std::move(line));
    // pending_ is bounded as well; only drops made while paused are counted in
    // droppedWhilePaused_.
    if (int(pending_.size()) > bound_) {
        pending_.pop_front();
        if (paused_)
            ++droppedWhilePaused_;
    }
    if (!flushTimer_.isActive())
        flushTimer_.start();
}

void TrafficLogModel::flush() {
    if (paused_ || pending_.empty())
        return;
    const int incoming = int(pending_.size());
    // With bound 1000, 990 shown and 30 incoming, excess is 20 and the 20 oldest rows go first.
    // pending_ never exceeds the bound, so dropping at most every shown row is enough.
    const int excess = int(lines_.size()) + incoming - bound_;
    if (excess > 0) {
        const int drop = std::min(excess, int(lines_.size()));
        // The removal is announced on its own, before the insertion, so views see each step with
        // valid row numbers.
        beginRemoveRows({}, 0, drop - 1);
        lines_.erase(lines_.begin(), lines_.begin() + drop);
        endRemoveRows();
    }
    const int first = int(lines_.size());
    beginInsertRows({}, first, first + incoming - 1);
    std::move(pending_.begin(), pending_.end(), std::back_inserter(lines_));
    pending_.clear();
    endInsertRows();
}

void TrafficLogModel::setBound(int lines) {
    // The bound is at least 1. Waiting lines are trimmed from the oldest, then shown rows are
    // removed from the top.
    bound_ = std::max(1, lines);
    while (int(pending_.size()) > bound_)
        pending_.pop_front();
    const int excess = int(lines_.size()) - bound_;
    if (excess > 0) {
        beginRemoveRows({}, 0, excess - 1);
        lines_.erase(lines_.begin(), lines_.begin() + excess);
        endRemoveRows();
    }
}

void TrafficLogModel::setPaused(bool on) {
    if (paused_ == on)
        return;
    paused_ = on;
    // Resuming shows the waiting lines at once and clears the drop count; both directions announce
    // the pending count.
    if (!on) {
        flush();
        droppedWhilePaused_ = 0;
    }
    emit pendingChanged(pendingCount());
}

void TrafficLogModel::clear() {
    // A reset rather than row removal, since every row goes at once.
    beginResetModel();
    lines_.clear();
    pending_.clear();
    droppedWhilePaused_ = 0;
    endResetModel();
    emit pendingChanged(0);
}

QString TrafficLogModel::TimeText(qint64 ms) {
    // Converted to local time; only the time of day is shown.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString TrafficLogModel::ColumnText(const TrafficLine& line, int column) {
    switch (column) {
        case TimeColumn:
            return TimeText(line.timeMs);
        case DirectionColumn:
            // Requests and failed sends go out; every other kind, timeouts and channel lines
            // included, is shown as incoming.
            return (line.kind == TrafficKind::Request || line.kind == TrafficKind::SendFailed)
                       ? QStringLiteral("→")
                       : QStringLiteral("←");
        case FrameColumn:
            return FrameHex(line.frame);
        case DecodedColumn:
            switch (line.kind) {
                case TrafficKind::Request:
                    return DescribeFrame(line.frame, FrameDirection::Request);
                case TrafficKind::Reply:
                case TrafficKind::Exception:
                    return DescribeFrame(line.frame, FrameDirection::Reply);
                case TrafficKind::BadChecksum:
                    // A right checksum was turned down for its length or byte count.
                    return (FrameChecksumRight(line.frame)
                                ? tr("не принят (длина не та, что ждали): ")
                                : tr("не принят: ")) +
                           DescribeFrame(line.frame, FrameDirection::Reply);
                case TrafficKind::Timeout:
                    return line.request.isEmpty()
                               ? tr("нет ответа")
                               : tr("нет ответа на: ") +
                                     describe(line.request, FrameDirection::Request, false);
                case TrafficKind::SendFailed:
                    return tr("не отправлен: ") +
                           DescribeFrame(line.frame, FrameDirection::Request);
                case TrafficKind::ChannelPacket:
                case TrafficKind::ChannelError:
                    return tr("канал: ") + line.note;
            }
            return {};
        case ReplyColumn:
            // Plain digits here, as used by copy and save; data() formats the display with the
            // locale instead.
            return line.replyMs >= 0 ? QString::number(line.replyMs) : QString();
        default:
            return {};
    }
}

int TrafficLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int TrafficLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrafficLogModel::data(const QModelIndex& index, int role) const {
    // Rows past the end can be asked for while a view is catching up with a removal; they get no
    // data.
    if (!index.isValid() || index.row() >= int(lines_.size()))
        return {};
    const TrafficLine& l = line(index.row());
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == ReplyColumn && l.replyMs >= 0)
                return QLocale().toString(l.replyMs);
            return ColumnText(l, index.column());
        case Qt::ToolTipRole:
            // Tooltips only for the two columns whose text can be too long for the cell.
            if (index.column() == FrameColumn || index.column() == DecodedColumn)
                return ColumnText(l, index.column());
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == ReplyColumn)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (index.column() == DirectionColumn)
                return int(Qt::AlignCenter);
            return {};
        case KindRole:
            return int(l.kind);
        case NumberRole:
            return l.number;
        default:
            return {};
    }
}

QVariant TrafficLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
        case TimeColumn:
            return tr("Время");
        case DirectionColumn:
            return tr("Напр.");
        case FrameColumn:
            return tr("Кадр");
        case DecodedColumn:
            return tr("Расшифровка");
        case ReplyColumn:
            return tr("Ответ, мс");
        default:
            return {};
    }
}

namespace {
// One line of tab-separated cells in column order, shared by copy and save so both give the same
// text.
QString lineText(const TrafficLine& l) {
    QStringList cells;
    for (int c = 0; c < TrafficLogModel::kColumnCount; ++c)
        cells << TrafficLogModel::ColumnText(l, c);
    return cells.join(u'\t');
}
}  // namespace

// Rows come out in the order given; rows outside the table are skipped. Each line ends with a
// newline.
QString TrafficLogModel::rowsText(const QList<int>& rows) const {
    QString text;
    for (int row : rows) {
        if (row < 0 || row >= int(lines_.size()))
            continue;
        text += lineText(line(row));
        text += u'\n';
    }
    return text;
}

bool TrafficLogModel::saveToFile(const QString& path, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file intact.
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = tr("Журнал обмена не сохранён в файл «%1»: %2").arg(path, reason);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(file.errorString());
    QStringList header;
    for (int c = 0; c < kColumnCount; ++c)
        header << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QByteArray out = header.join(u'\t').toUtf8() + '\n';
    // Lines waiting behind a pause are part of the log too.
    for (const auto* part : {&lines_, &pending_}) {
        for (const TrafficLine& l : *part) {
            out += lineText(l).toUtf8();
            out += '\n';
        }
    }
    // A short write is a failure too, reported before commit so the target stays untouched.
    if (file.write(out) != out.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

void TrafficErrorFilter::setErrorsOnly(bool on) {
    if (errorsOnly_ == on)
        return;
    errorsOnly_ = on;
    invalidateFilter();
}

bool TrafficErrorFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!errorsOnly_)
        return true;
    // The kind is read through KindRole on column 0; any column of the row would give the same
    // value.
    const QModelIndex i = sourceModel()->index(sourceRow, 0, sourceParent);
    return IsErrorKind(TrafficKind(i.data(TrafficLogModel::KindRole).toInt()));
}

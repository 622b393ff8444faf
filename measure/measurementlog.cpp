/*
 * Turns measured blocks and information-channel packets into CSV rows and appends them through a
 * LineAppender. The static builders make the text without touching the file. open() hands the
 * header to the appender. Each append goes through appendRow(), which counts the rows written and
 * emits failed() when writeRow() reports the appender's error. The time stamp comes from now_,
 * which setTimeSource() can replace.
 */
#include "measure/measurementlog.h"

#include <cmath>

namespace {

// A row is about 300 bytes; one allocation holds it.
constexpr qsizetype kRowReserve = 512;

// The number without any locale: QByteArray::number always writes a point. The sign follows
// the value as on the page, so a negative zero is written "0.000".
void appendNumber(QByteArray& line, double value, int decimals) {
    if (std::isnan(value)) {
        line += "nan";
        return;
    }
    if (std::isinf(value)) {
        line += value > 0 ? "inf" : "-inf";
        return;
    }
    // The minus is written apart from the magnitude, so a value that rounds to zero keeps its
    // sign: -0.0001 with 3 decimals gives "-0.000", while -0.0 is not below zero and gives
    // "0.000".
    if (value < 0)
        line += '-';
    line += QByteArray::number(std::fabs(value), 'f', decimals);
}

}  // namespace

MeasurementLog::MeasurementLog(QObject* parent)
    : QObject(parent), now_([] { return QDateTime::currentDateTime(); }) {}

MeasurementLog::~MeasurementLog() {
    close();
}

void MeasurementLog::setTimeSource(TimeSource source) {
    // Calling an empty std::function throws, so an empty source restores the system's local time
    // instead.
    now_ = source ? std::move(source) : TimeSource([] { return QDateTime::currentDateTime(); });
}

// The header is data a spreadsheet or script reads: the Russian names whatever the language.
QByteArray MeasurementLog::HeaderLine() {
    QByteArray line = "Время";
    for (int k = 0; k < kParameterCount; ++k) {
        line += kSeparator;
        line += ShortName(k).toUtf8();
        const QString unit = UnitSymbol(k);
        // A parameter with no unit gets only its short name, with no trailing ", ".
        if (!unit.isEmpty())
            line += ", " + unit.toUtf8();
    }
    line += '\n';
    return line;
}

QByteArray MeasurementLog::TimeText(const QDateTime& time) {
    // With its offset, so that rows on both sides of a clock change stay in order and
    // unambiguous.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
}

QByteArray MeasurementLog::MeasuredRow(const QDateTime& time, const quint8* block) {
    QByteArray line;
    line.reserve(kRowReserve);
    line += TimeText(time);
    for (int k = 0; k < kParameterCount; ++k) {
        line += kSeparator;
        const MeasuredFloat v = FloatAt(block, k);
        // The separator comes before every value, so a row always has 30 cells even when every
        // value is missing.
        if (!v.noInfo)
            appendNumber(line, double(v.value), MeasuredDecimals(k));
    }
    line += '\n';
    return line;
}

QByteArray MeasurementLog::ChannelRow(const QDateTime& time,
                                      const infochannel::ChannelPacket& packet) {
    using namespace infochannel;
    QByteArray line;
    line.reserve(kRowReserve);
    line += TimeText(time);
    for (int k = 0; k < kParameterCount; ++k) {
        line += kSeparator;
        const quint32 pattern = packet.patterns[size_t(k)];
        // Any of the three markers gives an empty cell; every other pattern is converted with the
        // packet's bases.
        if (pattern != kNoValue && pattern != kAboveRange && pattern != kBelowRange)
            appendNumber(line, double(ChannelValue(k, pattern, packet.bases)), 3);
    }
    line += '\n';
    return line;
}

bool MeasurementLog::open(const QString& path) {
    close();
    error_.clear();
    path_ = path;
    rows_ = 0;
    // An empty path fails before any file is touched; rows_ has already been reset by then.
    if (path.isEmpty())
        return fail(tr("Не задано имя файла для записи измерений."));
    if (!file_.open(path, HeaderLine(),
                    tr("Файл «%1» не является журналом измерений: его первая строка "
                       "не совпадает с заголовком журнала. Выберите новый файл или "
                       "журнал, начатый этой программой.")))
        return fail(file_.errorString());
    return true;
}

void MeasurementLog::close() {
    if (file_.isOpen())
        file_.close();
}

bool MeasurementLog::appendMeasuredBlock(const QByteArray& block) {
    // A closed log or a short block returns false without emitting failed(), which is kept for
    // write failures.
    if (!file_.isOpen() || block.size() < kMeasuredBlockDataLength)
        return false;
    return appendRow(MeasuredRow(now_(), reinterpret_cast<const quint8*>(block.constData())));
}

bool MeasurementLog::appendChannelPacket(const QByteArray& packet) {
    using namespace infochannel;
    if (!file_.isOpen() || packet.size() < kPacketLength)
        return false;
    const ChannelPacket p =
        DecodeChannelPacket(reinterpret_cast<const quint8*>(packet.constData()) + kBodyOffset);
    return appendRow(ChannelRow(now_(), p));
}

bool MeasurementLog::appendRow(const QByteArray& line) {
    if (!writeRow(line)) {
        emit failed(error_);
        return false;
    }
    // Counts only the rows the appender took.
    ++rows_;
    return true;
}

bool MeasurementLog::writeRow(const QByteArray& line) {
    if (file_.append(line))
        return true;
    return fail(file_.errorString());
}

bool MeasurementLog::fail(const QString& message) {
    error_ = message;
    return false;
}

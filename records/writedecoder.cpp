/*
 * Turns raw Modbus write frames into readable journal fields and keeps a per-slave copy of device
 * registers so that each write can show the value it replaced. DecodeWrite recognises the remote
 * indicator frame first; any other frame must pass the CRC and be a function 6 or a consistent
 * function 16 write, whose register range is then named by RegisterName and rendered by ValueText.
 * DeviceMemory fills its map only from certain successful reads through observeRead, and confirmed
 * writes update only registers already known. A change of logical number moves that slave's
 * registers to the new number, and oldValue and the typed getters answer from the same map.
 */
#include "records/writedecoder.h"

#include <QStringList>
#include <bit>
#include <cstring>

#include "app/portsettings.h"
#include "calibration/metrology.h"
#include "link/crc.h"
#include "link/requestrecord.h"
#include "measure/catalogue.h"
#include "settings/deviceclock.h"
#include "settings/mainparameters.h"
#include "settings/remoteindicator.h"

namespace records {

namespace {

// Big-endian word: bytes 0x12 0x34 give 0x1234. The caller must make sure offset + 1 is inside the
// frame.
quint16 wordAt(const QByteArray& f, int offset) {
    return quint16((quint8(f[offset]) << 8) | quint8(f[offset + 1]));
}

// Running the Modbus CRC over a frame that includes its own trailing CRC gives zero when the frame
// is intact; fewer than four bytes cannot hold even an address, a function and the CRC.
bool checksumRight(const QByteArray& f) {
    return f.size() >= 4 &&
           ModbusCrc16(reinterpret_cast<const quint8*>(f.constData()), quint16(f.size())) == 0;
}

// Recognised only by its length and first three bytes, before any CRC check, so DecodeWrite tests
// this first.
bool isRemoteIndicatorWrite(const QByteArray& f) {
    return f.size() == remoteindicator::kFrameLength && quint8(f[0]) == 0x03 &&
           quint8(f[1]) == 0x00 && quint8(f[2]) == 0xE0;
}

// An index inside the list gives "name (index)"; anything beyond it gives the bare number.
QString itemText(const QStringList& items, quint16 v) {
    if (v < items.size())
        return QStringLiteral("%1 (%2)").arg(items[v]).arg(v);
    return QString::number(v);
}

// Codes outside 0 to kParameterCount - 1 are shown as "код N".
QString parameterText(int code) {
    if (code >= 0 && code < kParameterCount)
        return ShortName(code);
    return QStringLiteral("код %1").arg(code);
}

// Little-endian float of the remote indicator's frame.
float remoteFloat(const QByteArray& f, int offset) {
    // Bytes are read from offset + 3 down to offset, so the first byte ends up lowest in the
    // float's bits.
    quint32 bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | quint8(f[offset + i]);
    return std::bit_cast<float>(bits);
}

QString remoteIndicatorText(const QByteArray& f) {
    using namespace remoteindicator;
    QStringList lines;
    for (int i = 0; i < kLineCount; ++i) {
        const int at = kLineOffset + kLineStride * i;
        const int code = quint8(f[at + kCodeAt]);
        // The two limits are scaled by 100 and rounded to whole percent, so 0.95 shows as 95; line
        // code 0xFF is shown as "нет".
        lines << QStringLiteral("строка %1: %2 %3/%4 %")
                     .arg(i + 1)
                     .arg(code == 0xFF ? QStringLiteral("нет") : parameterText(code))
                     .arg(QString::number(double(remoteFloat(f, at + kOverAt)) * 100, 'f', 0))
                     .arg(QString::number(double(remoteFloat(f, at + kUnderAt)) * 100, 'f', 0));
    }
    // A scheme byte matching neither constant is shown as its number.
    const int scheme = quint8(f[kSchemeAt]);
    lines << QStringLiteral("схема %1")
                 .arg(scheme == kTwoElement     ? QStringLiteral("двух элементная")
                      : scheme == kThreeElement ? QStringLiteral("трех элементная")
                                                : QString::number(scheme));
    return lines.join(QStringLiteral(", "));
}

// Names of the four rated values in register order, one every four registers from
// reg::RatedValues.
const char* const kRatedNames[4] = {"Первичное напряжение ТН", "Вторичное напряжение ТН",
                                    "Первичный ток ТТ", "Вторичный ток ТТ"};

// The name of the measured quantity a metrology reference number calibrates.
QString referenceName(int k) {
    // The first calibration row with this reference number names it; with none the text is "№ k".
    for (const metrology::CalibrationRow& row : metrology::kCalibrationRows) {
        if (row.referenceNumber == k)
            return ShortName(row.parameter);
    }
    return QStringLiteral("№ %1").arg(k);
}

// Codes 0–2 are outputs 1–3 at x 1, 3–5 the same outputs at the upper limit, 10–12 at x 10 and
// 20–22 at x 100; 11 gives "11 (выход 2, x 10)", and any other code is shown bare.
QString stepText(quint16 code) {
    if (code < 3)
        return QStringLiteral("%1 (выход %2, x 1)").arg(code).arg(code + 1);
    if (code < 6)
        return QStringLiteral("%1 (выход %2, x 1, верхний предел)").arg(code).arg(code - 2);
    if (code >= 10 && code < 13)
        return QStringLiteral("%1 (выход %2, x 10)").arg(code).arg(code - 9);
    if (code >= 20 && code < 23)
        return QStringLiteral("%1 (выход %2, x 100)").arg(code).arg(code - 19);
    return QString::number(code);
}

// Steps 0–5 name phase step % 3, and 3–5 add the coarse-step note: 4 gives "4 (фаза B, крупный
// шаг)"; larger steps are shown bare.
QString trimText(quint16 step) {
    static const char* const kPhases[3] = {"A", "B", "C"};
    if (step < 6)
        return QStringLiteral("%1 (фаза %2%3)")
            .arg(step)
            .arg(QString::fromLatin1(kPhases[step % 3]))
            .arg(step >= 3 ? QStringLiteral(", крупный шаг") : QString());
    return QString::number(step);
}

}  // namespace

// The high word supplies the upper 16 bits of the float.
float WordsToFloat(quint16 high, quint16 low) {
    return std::bit_cast<float>((quint32(high) << 16) | low);
}

// Seven significant digits is about what a float holds, so 0.1f prints as "0.1" rather than its
// double expansion.
QString FloatText(float v) {
    return QString::number(double(v), 'g', 7);
}

// Exact addresses are matched first; the ranges after them need exactly two registers aligned to a
// multiple of four from the range start, and anything else falls through to "Регистр N".
QString RegisterName(quint16 reg, int count) {
    switch (reg) {
        case MainWordAddress(MainWord::LogicalNumber):
            return QStringLiteral("Логический номер");
        case MainWordAddress(MainWord::Brightness):
            return QStringLiteral("Яркость индикатора");
        case MainWordAddress(MainWord::DeviceNumber):
            return QStringLiteral("Номер прибора");
        case MainWordAddress(MainWord::Year):
            return QStringLiteral("Год выпуска");
        case MainWordAddress(MainWord::Speed):
            return QStringLiteral("Скорость обмена");
        case MainWordAddress(MainWord::Parity):
            return QStringLiteral("Паритет");
        case reg::Scheme:
            return QStringLiteral("Схема подключения");
        case reg::OutputVariant:
            return QStringLiteral("Исполнение токовых выходов");
        case reg::PowerTrimUp:
            return QStringLiteral("Подстройка мощности вверх");
        case reg::PowerTrimDown:
            return QStringLiteral("Подстройка мощности вниз");
        case reg::OutputStepUp:
            return QStringLiteral("Шаг токового выхода вверх");
        case reg::OutputStepDown:
            return QStringLiteral("Шаг токового выхода вниз");
        case reg::CorrectionMode:
            return QStringLiteral("Режим коррекции токовых выходов");
        case reg::Store:
            return QStringLiteral("Сохранение в приборе");
        case reg::IndicatorSetup:
            return QStringLiteral("Отображаемые параметры");
        case reg::Clock:
            return QStringLiteral("Часы прибора");
        default:
            break;
    }
    // For example MetrologyReferences + 8 written as two registers names reference index 2.
    if (reg >= reg::MetrologyReferences && reg < reg::OutputMeasuredValues && count == 2 &&
        (reg - reg::MetrologyReferences) % 4 == 0)
        return QStringLiteral("Эталон %1").arg(referenceName((reg - reg::MetrologyReferences) / 4));
    if (reg >= reg::OutputMeasuredValues && reg < reg::RatedValues && count == 2 &&
        (reg - reg::OutputMeasuredValues) % 4 == 0) {
        static const char* const kLimits[3] = {"верхний предел", "среднее значение",
                                               "нижний предел"};
        const int at = (reg - reg::OutputMeasuredValues) / 4;
        // Index 0 to 8 gives output at % 3 + 1 and limit at / 3: index 4 is output 2, middle
        // value; higher indexes fall through.
        if (at < 9)
            return QStringLiteral("Измеренный ток, выход %1, %2")
                .arg(at % 3 + 1)
                .arg(QString::fromUtf8(kLimits[at / 3]));
    }
    // Sixteen registers hold the four rated floats, each at a multiple of four.
    if (reg >= reg::RatedValues && reg < reg::RatedValues + 16 && count == 2 &&
        (reg - reg::RatedValues) % 4 == 0)
        return QString::fromUtf8(kRatedNames[(reg - reg::RatedValues) / 4]);
    return QStringLiteral("Регистр %1").arg(reg);
}

// An empty list gives empty text. A single word is decoded by its register; longer lists are split
// into indicator lines, a clock, a float or a plain comma list.
QString ValueText(quint16 reg, const QList<quint16>& words) {
    if (words.isEmpty())
        return {};
    const quint16 v = words[0];
    if (words.size() == 1) {
        switch (reg) {
            case MainWordAddress(MainWord::Brightness):
                return itemText(kBrightnessItems, v);
            case MainWordAddress(MainWord::Speed):
                return itemText(PortSettings::kBaudItems, v);
            case MainWordAddress(MainWord::Parity):
                return itemText(PortSettings::kParityItems, v);
            case reg::Scheme:
                return QStringLiteral("%1 (%2)")
                    .arg(v == 0 ? QStringLiteral("трех элементная")
                                : QStringLiteral("двух элементная"))
                    .arg(v);
            case reg::OutputVariant:
                return QStringLiteral("%1 (%2)")
                    .arg(v == 0 ? QStringLiteral("-5…+5 мА") : QStringLiteral("4…20 мА"))
                    .arg(v);
            case reg::PowerTrimUp:
            case reg::PowerTrimDown:
                return trimText(v);
            case reg::OutputStepUp:
            case reg::OutputStepDown:
                return stepText(v);
            case reg::CorrectionMode: {
                static const char* const kModes[4] = {"выключен", "верхний предел",
                                                      "среднее значение", "нижний предел"};
                return v < 4 ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kModes[v])).arg(v)
                             : QString::number(v);
            }
            default:
                return QString::number(v);
        }
    }
    if (reg == reg::IndicatorSetup) {
        QStringList lines;
        for (int i = 0; i < words.size(); ++i)
            lines << QStringLiteral("%1: %2").arg(i + 1).arg(parameterText(words[i] & 0xFF));
        return lines.join(QStringLiteral(", "));
    }
    // The clock is decoded only when exactly the write's word count is present, in the order
    // seconds, minutes, hours, day, month, year.
    if (reg == reg::Clock && words.size() == deviceclock::kWriteWords) {
        deviceclock::ClockWords c;
        c.seconds = words[0];
        c.minutes = words[1];
        c.hours = words[2];
        c.day = words[3];
        c.month = words[4];
        c.year = words[5];
        return deviceclock::DeviceClockText(c);
    }
    // Any two-word value from MetrologyReferences up to Clock is read as one float, high word
    // first.
    if (words.size() == 2 && reg >= reg::MetrologyReferences && reg < reg::Clock)
        return FloatText(WordsToFloat(words[0], words[1]));
    QStringList list;
    for (quint16 w : words)
        list << QString::number(w);
    return list.join(QStringLiteral(", "));
}

std::optional<DecodedWrite> DecodeWrite(const QByteArray& f) {
    DecodedWrite w;
    if (isRemoteIndicatorWrite(f)) {
        w.registerText = QStringLiteral("—");
        w.name = QStringLiteral("Внешний индикатор");
        w.value = remoteIndicatorText(f);
        return w;
    }
    // Eight bytes is the shortest write: address, function, register, value and CRC.
    if (f.size() < 8 || !checksumRight(f))
        return std::nullopt;
    const quint8 function = quint8(f[1]);
    w.slave = quint8(f[0]);
    w.firstRegister = wordAt(f, 2);
    if (function == 6 && f.size() == 8) {
        w.registerCount = 1;
        w.words << wordAt(f, 4);
    } else if (function == 16 && f.size() >= 9) {
        const int count = wordAt(f, 4);
        const int bytes = quint8(f[6]);
        // Function 16 must agree with itself: address, function, start, count, byte count, the
        // data and the CRC make 9 + bytes, so two registers need a 13-byte frame.
        if (count < 1 || bytes != 2 * count || f.size() != 9 + bytes)
            return std::nullopt;
        w.registerCount = count;
        for (int i = 0; i < count; ++i)
            w.words << wordAt(f, 7 + 2 * i);
    } else {
        return std::nullopt;
    }
    const quint16 reg = quint16(w.firstRegister);
    // One register shows its address; a range shows both ends, such as "512–513".
    w.registerText = w.registerCount == 1
                         ? QString::number(reg)
                         : QStringLiteral("%1–%2").arg(reg).arg(reg + w.registerCount - 1);
    w.name = RegisterName(reg, w.registerCount);
    w.value = ValueText(reg, w.words);
    return w;
}

// ---- DeviceMemory -------------------------------------------------------------------------

void DeviceMemory::observeRead(const QByteArray& request, const QByteArray& reply) {
    // Only an 8-byte function 3 request with a function 3 reply is used; a reply with any other
    // function byte is ignored.
    if (request.size() != 8 || quint8(request[1]) != 3 || reply.size() < 5 || quint8(reply[1]) != 3)
        return;
    const int slave = quint8(request[0]);
    const quint16 start = wordAt(request, 2);
    const int count = wordAt(request, 4);
    // The byte count must equal twice the requested count, and the reply must hold all the data.
    if (quint8(reply[2]) != 2 * count || reply.size() < 5 + 2 * count)
        return;
    auto at = [&](int i) { return wordAt(reply, 3 + 2 * i); };
    // Each range is kept only for the exact start and count listed here; any other read adds
    // nothing.
    if (start == reg::MainParameters && count == kMainParameterWords) {
        // The device writes word k at 512 + 2k: kept under the address a write names.
        for (int k = 0; k < count; ++k)
            setWord(slave, MainWordAddress(MainWord(k)), at(k));
    } else if (start == reg::Scheme && count == 1) {
        setWord(slave, reg::Scheme, at(0));
    } else if (start == reg::IndicatorSetup && count >= kIndicatorLines) {
        for (int i = 0; i < kIndicatorLines; ++i)
            setWord(slave, quint16(reg::IndicatorSetup + i), at(i));
    } else if (start == reg::RatedValues && count == 8) {
        // Read back to back, written every four registers; the primaries read 1.3 times
        // what was written.
        for (int k = 0; k < 4; ++k) {
            float v = WordsToFloat(at(2 * k), at(2 * k + 1));
            // A pair of all-ones words is kept as zero.
            if (at(2 * k) == 0xFFFF && at(2 * k + 1) == 0xFFFF)
                v = 0.0f;
            if (k % 2 == 0)
                v = float(v * metrology::kRangeInverse);
            // Stored back as the two words a write would carry, high first, at the four-register
            // spacing, so oldValue decodes it the same way as a new write.
            const quint32 bits = std::bit_cast<quint32>(v);
            setWord(slave, quint16(reg::RatedValues + 4 * k), quint16(bits >> 16));
            setWord(slave, quint16(reg::RatedValues + 4 * k + 1), quint16(bits & 0xFFFF));
        }
    } else if (start == reg::Clock && count >= deviceclock::kWriteWords) {
        for (int i = 0; i < deviceclock::kWriteWords; ++i)
            setWord(slave, quint16(reg::Clock + i), at(i));
    }
}

// Frames that DecodeWrite rejects change nothing.
void DeviceMemory::observeConfirmedWrite(const QByteArray& request) {
    const std::optional<DecodedWrite> w = DecodeWrite(request);
    if (!w)
        return;
    // A negative slave marks the remote indicator frame, which replaces the kept one whole.
    if (w->slave < 0) {
        remoteIndicator_ = request;
        return;
    }
    // Only what a read has shown is kept: commands (trims, steps, the store) hold nothing to
    // compare a later write with.
    for (int i = 0; i < w->words.size(); ++i) {
        const quint32 k = key(w->slave, quint16(w->firstRegister + i));
        if (words_.contains(k))
            words_[k] = w->words[i];
    }
    // A new logical number: the device answers under it from now on, with all it holds.
    if (w->firstRegister == MainWordAddress(MainWord::LogicalNumber) &&
        (w->words[0] & 0xFF) != w->slave && (w->words[0] & 0xFF) != 0) {
        // The new number is the low byte; a write of zero or of the current number moves nothing.
        const int to = w->words[0] & 0xFF;
        QHash<quint32, quint16> moved;
        for (auto it = words_.cbegin(); it != words_.cend(); ++it) {
            // A key holds the slave in its upper 16 bits and the register in its lower 16.
            const int s = int(it.key() >> 16);
            moved[key(s == w->slave ? to : s, quint16(it.key() & 0xFFFF))] = it.value();
        }
        words_ = moved;
    }
}

// Frames of any other length are ignored, so oldValue only ever decodes a full frame.
void DeviceMemory::observeRemoteIndicator(const QByteArray& frame) {
    if (frame.size() == remoteindicator::kFrameLength)
        remoteIndicator_ = frame;
}

// A register never read gives no value, not zero.
std::optional<quint16> DeviceMemory::word(int slave, quint16 reg) const {
    const auto it = words_.constFind(key(slave, reg));
    if (it == words_.cend())
        return std::nullopt;
    return *it;
}

std::optional<quint16> DeviceMemory::deviceNumber(int slave) const {
    return word(slave, MainWordAddress(MainWord::DeviceNumber));
}

std::optional<quint16> DeviceMemory::programVersion(int slave) const {
    return word(slave, MainWordAddress(MainWord::ProgramVersion));
}

// Any nonzero word counts as two-element, as in ValueText.
std::optional<bool> DeviceMemory::twoElement(int slave) const {
    const std::optional<quint16> w = word(slave, reg::Scheme);
    if (!w)
        return std::nullopt;
    return *w != 0;
}

// All eight words must be known; one missing gives no values at all.
std::optional<std::array<float, 4>> DeviceMemory::ratedValues(int slave) const {
    std::array<float, 4> v{};
    for (int k = 0; k < 4; ++k) {
        const auto hi = word(slave, quint16(reg::RatedValues + 4 * k));
        const auto lo = word(slave, quint16(reg::RatedValues + 4 * k + 1));
        if (!hi || !lo)
            return std::nullopt;
        v[size_t(k)] = WordsToFloat(*hi, *lo);
    }
    return v;
}

// The old value is shown only when every register of the write is known, otherwise it is empty;
// for the indicator it stays empty until a frame is seen.
QString DeviceMemory::oldValue(const DecodedWrite& w) const {
    if (w.slave < 0)
        return remoteIndicator_.isEmpty() ? QString() : remoteIndicatorText(remoteIndicator_);
    QList<quint16> old;
    for (int i = 0; i < w.registerCount; ++i) {
        const std::optional<quint16> v = word(w.slave, quint16(w.firstRegister + i));
        if (!v)
            return {};
        old << *v;
    }
    return ValueText(quint16(w.firstRegister), old);
}

// Forgets the registers of all slaves and the indicator frame, so later writes show no old values
// until new reads come in.
void DeviceMemory::clear() {
    words_.clear();
    remoteIndicator_.clear();
}

}  // namespace records

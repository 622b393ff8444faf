/*
 * Turns the packets the transducer sends unasked into values and display texts. ScanChannelWindow
 * finds a packet with a valid checksum in a received window. DecodeChannelPacket splits that
 * packet's body into status, connection flag, version, the bases derived from the two limit
 * floats, and the raw value patterns. ChannelValueText then turns each pattern into text, through
 * ChannelValue for ordinary values or ChannelLimitText for out-of-range markers. Every parameter
 * is scaled by its catalogue quantity and scope against bases computed once per packet, in single
 * precision until formatting.
 */
#include "measure/infochannel.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "link/crc.h"

namespace infochannel {

namespace {

// Used only by ChannelBases::From: for the line voltage when the flag is 0, and for the total
// power under any other flag.
constexpr float kSqrt3 = 1.7321f;
// The channel's voltages are relative to 1.25 times their base.
constexpr float kVoltageSpan = 1.25f;
// An out-of-range marker stands for 1.3 times the base of a voltage or current, and for
// 1.3 × 1.3 times the base of a power (1.3 times the voltage by 1.3 times the current).
constexpr float kRangeFactor = 1.3f;

// Offsets within the body, which starts at the status byte, so each is the packet offset less
// kBodyOffset: the values at 11 are the packet's offset 16.
constexpr int kStatusAt = 0;
constexpr int kVoltageAt = 1;
constexpr int kCurrentAt = 5;
constexpr int kFlagAt = 9;
constexpr int kVersionAt = 10;
constexpr int kValuesAt = 11;

// Only ChannelLimitText uses this, to give all three powers the doubled range factor.
bool isPower(Quantity q) {
    return q == Quantity::ActivePower || q == Quantity::ReactivePower ||
           q == Quantity::ApparentPower;
}

// What the relative value of parameter k is multiplied by; voltages include their span.
float scaleOf(int k, const ChannelBases& b) {
    // The catalogue is indexed unchecked; ChannelValue, the only caller, checks k first.
    const ParameterInfo& p = ParameterCatalogue[size_t(k)];
    switch (p.quantity) {
        case Quantity::PhaseVoltage:
            return b.voltage * kVoltageSpan;
        case Quantity::LineVoltage:
            return b.lineVoltage * kVoltageSpan;
        case Quantity::Current:
            return b.current;
        case Quantity::ActivePower:
        case Quantity::ReactivePower:
        case Quantity::ApparentPower:
            return p.scope == Scope::Total ? b.totalPower : b.phasePower;
        case Quantity::Frequency:
            // Together with the 45 added in ChannelValue, a relative 0..1 spans 45..55 Hz, the
            // fixed limit texts; relative 0.5 gives 50 Hz.
            return 10.0f;
        case Quantity::PowerFactor:
            return 1.0f;
    }
    // Reached only for a quantity outside the cases listed.
    return 1.0f;
}

// "0.000"-style: fixed decimals, no grouping, the locale's decimal separator; a value that
// rounds to zero carries no sign. NaN and infinities as FormatMeasured shows them.
QString fixedText(double value, int decimals, const QLocale& locale) {
    if (std::isnan(value) || std::isinf(value))
        return FormatMeasured(value, false, decimals, locale);
    // The 'f' format always writes '.' and no grouping, whatever the locale; the point is swapped
    // below.
    QString text = QString::number(value, 'f', decimals);
    // For example -0.0004 at three decimals becomes "-0.000"; with no digit 1-9 in it, the minus
    // is dropped and "0.000" remains.
    if (text.startsWith(QLatin1Char('-')) && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('1') && c <= QLatin1Char('9');
        }))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    return text;
}

}  // namespace

// Example: bytes 00 00 3F 80 give the pattern 0x3F800000, which PatternValue reads as 1.0.
quint32 ChannelPattern(const quint8* bytes) {
    return (quint32(bytes[2]) << 24) | (quint32(bytes[3]) << 16) | (quint32(bytes[0]) << 8) |
           quint32(bytes[1]);
}

float PatternValue(quint32 pattern) {
    float value;
    static_assert(sizeof value == sizeof pattern);
    // Copies the bits unchanged; ChannelValueText compares the marker patterns before any
    // conversion, since they are not meant as numbers.
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

ChannelBases ChannelBases::From(float voltageLimit, float currentLimit, quint8 connectionFlag) {
    ChannelBases b;
    b.voltage = voltageLimit;
    b.current = currentLimit;
    b.phasePower = voltageLimit * currentLimit;
    if (connectionFlag == 0) {
        b.lineVoltage = voltageLimit * kSqrt3;
        b.totalPower = 3.0f * b.phasePower;
    } else {
        b.lineVoltage = voltageLimit;
        b.totalPower = kSqrt3 * b.phasePower;
    }
    return b;
}

ChannelPacket DecodeChannelPacket(const quint8* body) {
    ChannelPacket p;
    // Status and version are signed, so a byte 0xFF reads as -1.
    p.status = qint8(body[kStatusAt]);
    p.connectionFlag = body[kFlagAt];
    p.version = qint8(body[kVersionAt]);
    // From reads p.connectionFlag, so the flag must be set before this call.
    p.bases = ChannelBases::From(PatternValue(ChannelPattern(body + kVoltageAt)),
                                 PatternValue(ChannelPattern(body + kCurrentAt)), p.connectionFlag);
    // One pattern every four bytes, so the body must reach kValuesAt + 4 × kParameterCount bytes.
    for (int k = 0; k < kParameterCount; ++k)
        p.patterns[size_t(k)] = ChannelPattern(body + kValuesAt + 4 * k);
    return p;
}

float ChannelValue(int k, quint32 pattern, const ChannelBases& bases) {
    // An index outside the catalogue gives 0 instead of reading past it.
    if (k < 0 || k >= kParameterCount)
        return 0.0f;
    const float r = PatternValue(pattern);
    const bool frequency = ParameterCatalogue[size_t(k)].quantity == Quantity::Frequency;
    // Example: a phase voltage with relative 0.8 on a 100 V base is 0.8 × 125 = 100 V.
    return r * scaleOf(k, bases) + (frequency ? 45.0f : 0.0f);
}

QString ChannelValueText(int k, quint32 pattern, const ChannelBases& bases, const QLocale& locale) {
    if (k < 0 || k >= kParameterCount)
        return {};
    // The markers are checked before ChannelValue, which would scale their bits as if they were a
    // number.
    if (pattern == kNoValue)
        return QString::fromUtf8(kNoValueText);
    if (pattern == kAboveRange || pattern == kBelowRange)
        return ChannelLimitText(k, pattern == kAboveRange, bases, locale);
    // Unlike the limit texts, this goes through FormatMeasured with three decimals and the
    // locale's grouping.
    return FormatMeasured(double(ChannelValue(k, pattern, bases)), false, 3, locale);
}

// Reactive and apparent power share the active power's limit: the same voltage and current
// limits bound all three. A power factor cannot leave -1..1.
QString ChannelLimitText(int k, bool above, const ChannelBases& bases, const QLocale& locale) {
    if (k < 0 || k >= kParameterCount)
        return {};
    const ParameterInfo& p = ParameterCatalogue[size_t(k)];
    if (p.quantity == Quantity::Frequency)
        return above ? QStringLiteral("55.000") : QStringLiteral("45.000");
    // The default 1 covers the power factor, which gives "1.000" and "-1.000".
    float limit = 1.0f;
    if (p.quantity == Quantity::PhaseVoltage)
        limit = kRangeFactor * bases.voltage;
    else if (p.quantity == Quantity::LineVoltage)
        limit = kRangeFactor * bases.lineVoltage;
    else if (p.quantity == Quantity::Current)
        limit = kRangeFactor * bases.current;
    else if (isPower(p.quantity))
        limit = kRangeFactor * kRangeFactor *
                (p.scope == Scope::Total ? bases.totalPower : bases.phasePower);
    return fixedText(double(above ? limit : -limit), 3, locale);
}

QString LimitValueText(float value, const QLocale& locale) {
    return fixedText(double(value), 2, locale);
}

// The context matches the QT_TRANSLATE_NOOP markers in the header.
QString Shown(const char* text) {
    return QCoreApplication::translate("InfoChannel", text);
}

QString StatusText(qint8 status) {
    if (status == 0)
        return Shown(kStatusNormal);
    // Example: status -3 shows the error prefix followed by "-3".
    return Shown(kStatusErrorPrefix) + QString::number(int(status));
}

ScanResult ScanChannelWindow(const quint8* window, int length,
                             std::array<quint8, kPacketLength>& packet) {
    // The packet is cleared first, so a failed scan leaves zeros and nothing from an earlier
    // window.
    packet.fill(0);
    ScanResult result = ScanResult::NoPacket;
    // With a full window this is 134. A window shorter than one packet makes it negative, so the
    // loop never runs and the result is NoPacket.
    const int lastStart = std::min(kLastStart, length - kPacketLength);
    for (int j = 0; j <= lastStart; ++j) {
        if (!std::equal(kStartBytes.begin(), kStartBytes.end(), window + j))
            continue;
        // A Modbus CRC taken over data that ends in its own checksum, low byte first, comes out as
        // 0 when the packet is intact.
        if (ModbusCrc16(window + j, quint16(kPacketLength)) == 0) {
            std::copy(window + j, window + j + kPacketLength, packet.begin());
            return ScanResult::Packet;
        }
        // The scan goes on, because a later start sequence may still carry a good packet.
        result = ScanResult::ChecksumError;
    }
    return result;
}

}  // namespace infochannel

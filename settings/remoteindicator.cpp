/*
 * Builds and parses the remote indicator's own frames and applies its setpoint rules. A read
 * request is the three header bytes and a checksum. A write frame holds the header, three 17-byte
 * line records (code byte, constant +1 and −1, then over and under fractions), two trailer 1.0
 * values, the scheme byte and a checksum at byte 63. ParseReply reads back only the codes,
 * setpoints and scheme. RuleFor and BlankedInTwoElement test a code against bitmasks, so the range
 * check comes first.
 */
#include "settings/remoteindicator.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "link/crc.h"

namespace remoteindicator {

namespace {

constexpr quint8 kHeader0 = 0x03;
constexpr quint8 kHeader1 = 0x00;
constexpr quint8 kReadMarker = 0xF0;
constexpr quint8 kWriteMarker = 0xE0;
constexpr quint8 kNoSelectionByte = 0xFF;

// Keeps every later `1u << code` inside the 32-bit mask; a negative code would otherwise be an
// undefined shift.
bool ValidCode(int code) {
    return code >= 0 && code <= kLastCode;
}

// Appends the checksum after `length` bytes, low byte first.
void FinishFrame(quint8* frame, int length) {
    const quint16 crc = ModbusCrc16(frame, quint16(length));
    frame[length] = quint8(crc >> 8);
    frame[length + 1] = quint8(crc & 0xFF);
}

quint8 SelectionByte(int index) {
    // kNone (−1) and any index above 254 become 0xFF; code 9 goes as 0x09.
    return index >= 0 && index <= 0xFE ? quint8(index) : kNoSelectionByte;
}

}  // namespace

const SetpointRule* RuleFor(int code) {
    if (!ValidCode(code))
        return nullptr;
    // The first rule whose mask holds the code wins; code 12 falls in CodeRange(9, 17), so its
    // over-limit is held at 130.
    for (const SetpointRule& r : kSetpointRules) {
        if (r.codes & (1u << code))
            return &r;
    }
    return nullptr;
}

bool BlankedInTwoElement(int code) {
    return ValidCode(code) && (kTwoElementBlanked & (1u << code)) != 0;
}

double ClampSetpoint(const SetpointRule& rule, Setpoint which, double percent) {
    // With the power-per-phase rule, an over-limit of 140 becomes 130, while 50 stays 50.
    return which == Setpoint::Over ? std::min(percent, double(rule.overMax))
                                   : std::max(percent, double(rule.underMin));
}

double ClampTyped(Setpoint which, double percent) {
    return which == Setpoint::Over ? std::min(percent, kTypedLimit)
                                   : std::max(percent, -kTypedLimit);
}

bool RemoteSaveAllowed(const std::array<int, kLineCount>& codes, int scheme) {
    if (scheme == kThreeElement)
        return true;
    // kNone fails ValidCode, so a line without a parameter never blocks the write.
    return std::none_of(codes.begin(), codes.end(), BlankedInTwoElement);
}

void PutFloat(quint8* at, float value) {
    const quint32 bits = std::bit_cast<quint32>(value);
    // Byte i takes bits 8i to 8i+7: 1.0f (0x3F800000) goes as 00 00 80 3F.
    for (int i = 0; i < 4; ++i)
        at[i] = quint8(bits >> (8 * i));
}

float GetFloat(const quint8* at) {
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= quint32(at[i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

int BuildReadRequest(quint8* out) {
    out[0] = kHeader0;
    out[1] = kHeader1;
    out[2] = kReadMarker;
    // The checksum covers the three header bytes and fills bytes 3 and 4, giving five bytes.
    FinishFrame(out, 3);
    return kReadRequestLength;
}

std::array<quint8, kFrameLength> BuildWriteFrame(const Settings& s) {
    std::array<quint8, kFrameLength> f{};
    f[0] = kHeader0;
    f[1] = kHeader1;
    f[2] = kWriteMarker;
    for (int i = 0; i < kLineCount; ++i) {
        // Lines start at 3, 20 and 37; the last ends at byte 53, just before the first trailer
        // value.
        quint8* line = f.data() + kLineOffset + kLineStride * i;
        const Line& l = s.lines[size_t(i)];
        line[kCodeAt] = SelectionByte(l.code);
        PutFloat(line + kPlusOneAt, 1.0f);
        PutFloat(line + kMinusOneAt, -1.0f);
        // 130 percent goes as the fraction 1.3f.
        PutFloat(line + kOverAt, float(l.overPercent * 0.01));
        PutFloat(line + kUnderAt, float(l.underPercent * 0.01));
    }
    PutFloat(f.data() + kTrailerOneAt, 1.0f);
    PutFloat(f.data() + kTrailerTwoAt, 1.0f);
    f[kSchemeAt] = SelectionByte(s.scheme);
    // The checksum covers bytes 0 to 62 and takes bytes 63 and 64.
    FinishFrame(f.data(), kChecksumAt);
    return f;
}

std::optional<Settings> ParseReply(const quint8* reply, int length) {
    if (reply == nullptr || length < kFrameLength)
        return std::nullopt;
    Settings s;
    for (int i = 0; i < kLineCount; ++i) {
        const quint8* line = reply + kLineOffset + kLineStride * i;
        Line& l = s.lines[size_t(i)];
        // A blank line's 0xFF, or any byte above 28, reads as kNone.
        l.code = ValidCode(line[kCodeAt]) ? int(line[kCodeAt]) : kNone;
        // The single-precision fraction does not return an exact percent: 1.3f gives about
        // 129.999995.
        l.overPercent = double(GetFloat(line + kOverAt)) * 100.0;
        l.underPercent = double(GetFloat(line + kUnderAt)) * 100.0;
    }
    const quint8 scheme = reply[kSchemeAt];
    s.scheme = (scheme == kTwoElement || scheme == kThreeElement) ? int(scheme) : kNone;
    return s;
}

}  // namespace remoteindicator

// The remote indicator's settings without widgets: the setpoint rules by parameter group, the
// clamps, the write and read frames byte by byte, and when a write is allowed.
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "link/crc.h"
#include "settings/remoteindicator.h"

namespace ri = remoteindicator;

namespace {

// Wraps n raw frame bytes as one QByteArray so they compare directly against hex().
QByteArray bytes(const quint8* data, int n) {
    return QByteArray(reinterpret_cast<const char*>(data), n);
}

// Spaces are removed first, so expected frames can be written in readable byte groups.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Lines showing Ua, Ia and Pa with 130/0, 120/0 and 120/-120, three-element scheme.
ri::Settings sample() {
    ri::Settings s;
    // Each line is {code, over percent, under percent}. Codes 0 and 9 are blanked in two-element
    // and 3 is not, which is why this sample relies on the three-element scheme.
    s.lines = {{{0, 130, 0}, {3, 120, 0}, {9, 120, -120}}};
    s.scheme = ri::kThreeElement;
    return s;
}

// The same settings as the indicator holds them, written out by hand: floats least
// significant byte first (1.0 = 00 00 80 3F, -1.0 = 00 00 80 BF, 1.3 = 66 66 A6 3F,
// 1.2 = 9A 99 99 3F, -1.2 = 9A 99 99 BF).
const char* const kSampleFrame =
    "03 00 E0"
    " 00 0000803F 000080BF 6666A63F 00000000"
    " 03 0000803F 000080BF 9A99993F 00000000"
    " 09 0000803F 000080BF 9A99993F 9A9999BF"
    " 0000803F 0000803F 01";

}  // namespace

// The _data slots feed their rows to the test of the same name through QFETCH, and each row runs
// as a separate case named by its tag.
class RemoteIndicatorTest : public QObject {
    Q_OBJECT
  private slots:
    void rulesByCode_data();
    void rulesByCode();
    void everyRuleHoldsItsDefaults();
    void clamps_data();
    void clamps();
    void saveAllowed_data();
    void saveAllowed();
    void readRequest();
    void writeFrame();
    void setpointsAtTheirOffsets();
    void noSelectionGoesAsFF();
    void parseReply();
    void parseOddBytes();
};

void RemoteIndicatorTest::rulesByCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("defOver");
    QTest::addColumn<int>("defUnder");
    QTest::addColumn<int>("overMax");
    QTest::addColumn<int>("underMin");
    QTest::addColumn<bool>("blanked");
    struct Row {
        int first, last, defOver, defUnder, overMax, underMin;
        bool blanked;
    };
    const Row rows[] = {
        {0, 2, 130, 0, 150, 0, true},         {3, 5, 120, 0, 130, 0, false},
        {6, 8, 130, 0, 150, 0, false},        {9, 17, 120, -120, 130, -130, true},
        {18, 20, 100, -100, 100, -100, true}, {21, 22, 120, -120, 130, -130, false},
        {23, 23, 120, 0, 130, 0, false},      {24, 24, 100, -100, 100, -100, false},
        {25, 25, 100, 0, 100, 0, false},      {26, 26, 130, 0, 150, 0, true},
        {27, 27, 120, 0, 130, 0, false},      {28, 28, 130, 0, 150, 0, false},
    };
    // Each row covers codes first to last inclusive with one rule, and addRow gives every code its
    // own case. For example, "code 12" expects 120/-120, clamps 130/-130 and blanked true.
    for (const Row& r : rows) {
        for (int c = r.first; c <= r.last; ++c) {
            QTest::addRow("code %d", c)
                << c << r.defOver << r.defUnder << r.overMax << r.underMin << r.blanked;
        }
    }
}

void RemoteIndicatorTest::rulesByCode() {
    QFETCH(int, code);
    QFETCH(int, defOver);
    QFETCH(int, defUnder);
    QFETCH(int, overMax);
    QFETCH(int, underMin);
    QFETCH(bool, blanked);
    // RuleFor returns null for a code with no group, as everyRuleHoldsItsDefaults checks for
    // kNone, 29 and 255.
    const ri::SetpointRule* r = ri::RuleFor(code);
    QVERIFY(r);
    QCOMPARE(r->defaultOver, defOver);
    QCOMPARE(r->defaultUnder, defUnder);
    QCOMPARE(r->overMax, overMax);
    QCOMPARE(r->underMin, underMin);
    QCOMPARE(ri::BlankedInTwoElement(code), blanked);
}

void RemoteIndicatorTest::everyRuleHoldsItsDefaults() {
    quint32 seen = 0;
    for (const ri::SetpointRule& r : ri::kSetpointRules) {
        // codes is a bit mask of a group's codes, so a bit already in seen means one code falls in
        // two groups.
        QVERIFY2((seen & r.codes) == 0, "a code in two groups");
        seen |= r.codes;
        // Clamping a group's own defaults must leave them unchanged, so each default lies within
        // that group's overMax and underMin.
        QCOMPARE(ri::ClampSetpoint(r, ri::Setpoint::Over, r.defaultOver), double(r.defaultOver));
        QCOMPARE(ri::ClampSetpoint(r, ri::Setpoint::Under, r.defaultUnder), double(r.defaultUnder));
    }
    // Together the groups must equal CodeRange(0, kLastCode), so every code in that range has a
    // rule.
    QCOMPARE(seen, ri::CodeRange(0, ri::kLastCode));
    for (int code : {ri::kNone, 29, 255}) {
        QVERIFY(!ri::RuleFor(code));
        QVERIFY(!ri::BlankedInTwoElement(code));
    }
}

void RemoteIndicatorTest::clamps_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("over");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("held");
    // held is what ClampSetpoint keeps for typed. For example, current code 3 has overMax 130, so
    // 140 becomes 130.
    QTest::newRow("current, over above") << 3 << true << 140.0 << 130.0;
    QTest::newRow("current, under below") << 3 << false << -5.0 << 0.0;
    QTest::newRow("current, inside") << 3 << true << 12.5 << 12.5;
    QTest::newRow("voltage, over above") << 0 << true << 151.0 << 150.0;
    QTest::newRow("power, over above") << 9 << true << 131.0 << 130.0;
    QTest::newRow("power, under below") << 9 << false << -150.0 << -130.0;
    QTest::newRow("power factor, under below") << 24 << false << -101.0 << -100.0;
    QTest::newRow("frequency, over above") << 25 << true << 120.0 << 100.0;
    QTest::newRow("frequency, under below") << 25 << false << -1.0 << 0.0;
    // Each setpoint is held from its own side only.
    QTest::newRow("current, over below") << 3 << true << -50.0 << -50.0;
    QTest::newRow("current, under above") << 3 << false << 200.0 << 200.0;
    QTest::newRow("power, over below") << 9 << true << -300.0 << -300.0;
    QTest::newRow("frequency, under above") << 25 << false << 120.0 << 120.0;
}

// An over-limit is held only from above, an under-limit only from below; the typed limit the
// same way.
void RemoteIndicatorTest::clamps() {
    QFETCH(int, code);
    QFETCH(bool, over);
    QFETCH(double, typed);
    QFETCH(double, held);
    const ri::Setpoint which = over ? ri::Setpoint::Over : ri::Setpoint::Under;
    QCOMPARE(ri::ClampSetpoint(*ri::RuleFor(code), which, typed), held);
    // ClampTyped ignores the code and bounds only its own side, at 150 for over and -150 for
    // under. For example, an over of 151 becomes 150, while an under of 200 stays 200.
    const double typedHeld = over ? std::min(typed, 150.0) : std::max(typed, -150.0);
    QCOMPARE(ri::ClampTyped(which, typed), typedHeld);
}

void RemoteIndicatorTest::saveAllowed_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("allowed");
    // Rows follow the blanked column of rulesByCode. A blanked code such as 0, 11, 19 or 26
    // refuses the write under kTwoElement, as code 0 also does with no scheme. kThreeElement
    // accepts code 0, and kNone as a line code blocks nothing.
    QTest::newRow("three-element, Ua") << 0 << 3 << 9 << ri::kThreeElement << true;
    QTest::newRow("two-element, Ua") << 0 << 3 << 4 << ri::kTwoElement << false;
    QTest::newRow("two-element, currents") << 3 << 4 << 27 << ri::kTwoElement << true;
    QTest::newRow("two-element, line voltages") << 6 << 7 << 28 << ri::kTwoElement << true;
    QTest::newRow("two-element, Pc") << 3 << 3 << 11 << ri::kTwoElement << false;
    QTest::newRow("two-element, Kpb") << 19 << 3 << 3 << ri::kTwoElement << false;
    QTest::newRow("two-element, average U") << 3 << 26 << 3 << ri::kTwoElement << false;
    QTest::newRow("two-element, totals") << 21 << 23 << 25 << ri::kTwoElement << true;
    QTest::newRow("two-element, none") << ri::kNone << 3 << 3 << ri::kTwoElement << true;
    QTest::newRow("no scheme, Ua") << 0 << 3 << 3 << ri::kNone << false;
    QTest::newRow("no scheme, Ia") << 3 << 3 << 3 << ri::kNone << true;
}

void RemoteIndicatorTest::saveAllowed() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, scheme);
    QFETCH(bool, allowed);
    QCOMPARE(ri::RemoteSaveAllowed({a, b, c}, scheme), allowed);
}

void RemoteIndicatorTest::readRequest() {
    quint8 frame[ri::kReadRequestLength] = {};
    // BuildReadRequest fills the caller's buffer and returns how many bytes it wrote.
    QCOMPARE(ri::BuildReadRequest(frame), 5);
    QCOMPARE(bytes(frame, 5), hex("03 00 F0 81 84"));
}

void RemoteIndicatorTest::writeFrame() {
    const auto frame = ri::BuildWriteFrame(sample());
    QCOMPARE(int(frame.size()), 65);
    // The layout is a 3-byte header, then 17 bytes per line (code, 1.0 and -1.0 here, over/100,
    // under/100), then two 1.0 floats and the scheme byte at 62. That makes 63 bytes before the
    // checksum.
    QCOMPARE(bytes(frame.data(), 63), hex(kSampleFrame));
    // A Modbus CRC run over the data plus its appended checksum gives zero, which checks all 65
    // bytes in one step.
    QCOMPARE(ModbusCrc16(frame.data(), 65), quint16(0));
    // The checksum goes low byte first, as in a Modbus frame.
    const quint16 crc = ModbusCrc16(frame.data(), 63);
    QCOMPARE(frame[63], quint8(crc >> 8));
    QCOMPARE(frame[64], quint8(crc & 0xFF));
}

void RemoteIndicatorTest::setpointsAtTheirOffsets() {
    for (int line = 0; line < ri::kLineCount; ++line) {
        ri::Settings s = sample();
        s.lines[size_t(line)] = {9, 120, -120};
        const auto frame = ri::BuildWriteFrame(s);
        const int base = 3 + 17 * line;
        QCOMPARE(bytes(frame.data() + base + 9, 4), hex("9A 99 99 3F"));
        QCOMPARE(bytes(frame.data() + base + 13, 4), hex("9A 99 99 BF"));
    }
}

void RemoteIndicatorTest::noSelectionGoesAsFF() {
    ri::Settings s = sample();
    s.lines[1].code = ri::kNone;
    s.scheme = ri::kNone;
    const auto frame = ri::BuildWriteFrame(s);
    QCOMPARE(frame[3 + 17], quint8(0xFF));
    QCOMPARE(frame[62], quint8(0xFF));
}

void RemoteIndicatorTest::parseReply() {
    const auto frame = ri::BuildWriteFrame(sample());
    // A reply has the write frame's layout, so the built frame parses back into the sample.
    const auto s = ri::ParseReply(frame.data(), int(frame.size()));
    QVERIFY(s);
    QCOMPARE(s->scheme, ri::kThreeElement);
    const int codes[] = {0, 3, 9};
    const double overs[] = {130, 120, 120};
    const double unders[] = {0, 0, -120};
    for (int i = 0; i < ri::kLineCount; ++i) {
        QCOMPARE(s->lines[size_t(i)].code, codes[i]);
        // Single precision: 1.3 comes back as 129.99999...
        QCOMPARE(std::round(s->lines[size_t(i)].overPercent), overs[i]);
        QCOMPARE(std::round(s->lines[size_t(i)].underPercent), unders[i]);
    }
    // A frame one byte short, or a null buffer, yields no settings.
    QVERIFY(!ri::ParseReply(frame.data(), 64));
    QVERIFY(!ri::ParseReply(nullptr, 65));
}

// Bytes the selectors have no item for read as no selection.
void RemoteIndicatorTest::parseOddBytes() {
    auto frame = ri::BuildWriteFrame(sample());
    // Code 29 is past the codes the rules cover and 0xFF is the no-selection byte, so both read as
    // kNone, while 28 is kept.
    frame[3] = 29;
    frame[3 + 17] = 0xFF;
    frame[3 + 34] = 28;
    // Scheme byte 2 has no item and reads as kNone. The next check shows 0 as two-element, beside
    // 01 for three-element in kSampleFrame.
    frame[62] = 2;
    const auto s = ri::ParseReply(frame.data(), 65);
    QVERIFY(s);
    QCOMPARE(s->lines[0].code, ri::kNone);
    QCOMPARE(s->lines[1].code, ri::kNone);
    QCOMPARE(s->lines[2].code, 28);
    QCOMPARE(s->scheme, ri::kNone);
    frame[62] = 0;
    QCOMPARE(ri::ParseReply(frame.data(), 65)->scheme, ri::kTwoElement);
}

QTEST_MAIN(RemoteIndicatorTest)
#include "unit_remoteindicator.moc"

/*
 * Holds the tables and helpers of the metrology calibration page: which reading row belongs to
 * which group, sheet, enter button and reference number, and which trim arrows and labels the two
 * sheets show. ReferencesFor turns the nominal voltage and current into per-quantity references.
 * UpdateCalibrationRow and CalibrationInputs use those references to decide what a row shows and
 * whether its enter button may be pressed. The formatters render readings, the record builders
 * make the Modbus-style requests, and Next with TimerSends drives the procedure's states and picks
 * what each timer tick sends. CalibrationInputs keeps every button and trim off after beginStart
 * until the first reading arrives.
 */
#include "calibration/metrology.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>

#include "measure/catalogue.h"

namespace metrology {

QString Shown(const char* text) {
    return QCoreApplication::translate("Metrology", text);
}

namespace {
using R = Reference;
using S = Sheet;
constexpr int kNone = kNoButton;
constexpr int kNoK = kNoReferenceNumber;

// Scales a value by kRangeInverse. ReferencesFor applies it once to each input and again to the
// products, so powers carry it twice.
float quotient(double v) {
    return float(v * kRangeInverse);
}

// Copies the float's IEEE bit pattern into an integer without converting it, so the value can
// travel as one 32-bit register pair.
quint32 bitsOf(float f) {
    quint32 b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
}  // namespace

// clang-format off
const std::array<CalibrationGroup, kCalibrationGroupCount> kCalibrationGroups = {{
    {"GroupBox3U", QT_TRANSLATE_NOOP("Metrology", "Напряжение"),          S::ThreeElement, 0},
    {"GroupBox3I", QT_TRANSLATE_NOOP("Metrology", "Ток"),                 S::ThreeElement, 1},
    {"GroupBox3P", QT_TRANSLATE_NOOP("Metrology", "Мощность активная"),   S::ThreeElement, 2},
    {"GroupBox2U", QT_TRANSLATE_NOOP("Metrology", "Напряжение линейное"), S::TwoElement,   0},
    {"GroupBox2I", QT_TRANSLATE_NOOP("Metrology", "Ток"),                 S::TwoElement,   1},
    {"GroupBox2P", QT_TRANSLATE_NOOP("Metrology", "Мощность"),            S::TwoElement,   2},
}};

// The two-element rows are irregular on purpose: the line voltages are judged against the
// phase nominal, Button2Ubn stands beside Ubc but follows Uca and writes k = 4, Ubc has no
// button of its own, Uca no double click, and Ib neither caption nor button.
const std::array<CalibrationRow, kCalibrationRowCount> kCalibrationRows = {{
    // field            caption  shown  sheet            grp line par reference    button k     dialog
    {"StaticTextUan",  "Uan =", true,  S::ThreeElement, 0, 0,  0, R::Voltage,    0,    0,   70,  220},
    {"StaticTextUbn",  "Ubn =", true,  S::ThreeElement, 0, 1,  1, R::Voltage,    1,    1,   70,  280},
    {"StaticTextUcn",  "Ucn =", true,  S::ThreeElement, 0, 2,  2, R::Voltage,    2,    2,   70,  340},
    {"StaticTextIa3",  "Ia =",  true,  S::ThreeElement, 1, 0,  3, R::Current,    3,    6,   340, 220},
    {"StaticTextIa2",  "Ia =",  true,  S::TwoElement,   4, 0,  3, R::Current,    8,    6,   340, 220},
    {"StaticTextIb3",  "Ib =",  true,  S::ThreeElement, 1, 1,  4, R::Current,    4,    7,   340, 280},
    {"StaticTextIb2",  "Ib =",  false, S::TwoElement,   4, 1,  4, R::Current,    kNone, kNoK, 0,  0},
    {"StaticTextIc3",  "Ic =",  true,  S::ThreeElement, 1, 2,  5, R::Current,    5,    8,   340, 340},
    {"StaticTextIc2",  "Ic =",  true,  S::TwoElement,   4, 2,  5, R::Current,    9,    8,   340, 340},
    {"StaticTextUab",  "Uab =", true,  S::TwoElement,   3, 0,  6, R::Voltage,    6,    3,   70,  220},
    {"StaticTextUbc",  "Ubc =", true,  S::TwoElement,   3, 1,  7, R::Voltage,    kNone, 4,  70,  280},
    {"StaticTextUca",  "Uca =", true,  S::TwoElement,   3, 2,  8, R::Voltage,    7,    kNoK, 0,   0},
    {"StaticTextPa",   "Pa =",  true,  S::ThreeElement, 2, 0,  9, R::PhasePower, kNone, kNoK, 0,  0},
    {"StaticTextPb",   "Pb =",  true,  S::ThreeElement, 2, 1, 10, R::PhasePower, kNone, kNoK, 0,  0},
    {"StaticTextPc",   "Pc =",  true,  S::ThreeElement, 2, 2, 11, R::PhasePower, kNone, kNoK, 0,  0},
    {"StaticTextP",    "P =",   true,  S::ThreeElement, 2, 3, 21, R::TotalPower, kNone, kNoK, 0,  0},
    {"StaticTextPs",   "P =",   true,  S::TwoElement,   5, 0, 21, R::TotalPower, kNone, kNoK, 0,  0},
    {"StaticTextQs",   "Q =",   true,  S::TwoElement,   5, 1, 22, R::None,       kNone, kNoK, 0,  0},
}};

// A row's button column indexes this table, for example Ia2's 8 selects Button2Ian. The last
// column repeats the row's reference number k, and buttonEnabled checks the nominal column.
const std::array<EnterButton, kEnterButtonCount> kEnterButtons = {{
    {"Button3Uan", S::ThreeElement, 0, 0, R::Voltage, 0},
    {"Button3Ubn", S::ThreeElement, 0, 1, R::Voltage, 1},
    {"Button3Ucn", S::ThreeElement, 0, 2, R::Voltage, 2},
    {"Button3Ian", S::ThreeElement, 1, 0, R::Current, 6},
    {"Button3Ibn", S::ThreeElement, 1, 1, R::Current, 7},
    {"Button3Icn", S::ThreeElement, 1, 2, R::Current, 8},
    {"Button2Uan", S::TwoElement,   3, 0, R::Voltage, 3},
    {"Button2Ubn", S::TwoElement,   3, 1, R::Voltage, 4},
    {"Button2Ian", S::TwoElement,   4, 0, R::Current, 6},
    {"Button2Icn", S::TwoElement,   4, 2, R::Current, 8},
}};

// Each phase has a pair of trims, one flagged true and one false. The fourth column of the
// two-element pairs, 2 and 3, matches the positions of the phase labels below.
const std::array<PowerTrim, kPowerTrimCount> kPowerTrims = {{
    {"UpDownPa1",  S::ThreeElement, 2, 0, true,  3},
    {"UpDownPa0",  S::ThreeElement, 2, 0, false, 0},
    {"UpDownPb1",  S::ThreeElement, 2, 1, true,  4},
    {"UpDownPb0",  S::ThreeElement, 2, 1, false, 1},
    {"UpDownPc1",  S::ThreeElement, 2, 2, true,  5},
    {"UpDownPc0",  S::ThreeElement, 2, 2, false, 2},
    {"UpDownPsa1", S::TwoElement,   5, 2, true,  3},
    {"UpDownPsa0", S::TwoElement,   5, 2, false, 0},
    {"UpDownPsc1", S::TwoElement,   5, 3, true,  5},
    {"UpDownPsc0", S::TwoElement,   5, 3, false, 2},
}};

// The two-element sheet trims only phases A and C, so only those two get a label.
const std::array<TrimLabel, 2> kTwoElementTrimLabels = {{
    {"LabelPhaseA", QT_TRANSLATE_NOOP("Metrology", "фаза A"), 2},
    {"LabelPhaseC", QT_TRANSLATE_NOOP("Metrology", "фаза C"), 3},
}};

// A Stop from any non-idle state returns to Idle. A queued write goes back to Polling whether it
// is answered or dropped, and a second Старт while Starting is absorbed.
const std::array<Transition, 12> kTransitions = {{
    {State::Idle,          Event::StartClick,   State::Starting},
    {State::Starting,      Event::StartClick,   State::Starting},
    {State::Starting,      Event::SchemeReply,  State::ReadingRatios},
    {State::Starting,      Event::StartFailed,  State::Idle},
    {State::Starting,      Event::Stop,         State::Idle},
    {State::ReadingRatios, Event::RatioReply,   State::Polling},
    {State::ReadingRatios, Event::Stop,         State::Idle},
    {State::Polling,       Event::WriteQueued,  State::WriteQueued},
    {State::Polling,       Event::Stop,         State::Idle},
    {State::WriteQueued,   Event::WriteReply,   State::Polling},
    {State::WriteQueued,   Event::WriteDropped, State::Polling},
    {State::WriteQueued,   Event::Stop,         State::Idle},
}};
// clang-format on

float References::of(Reference r) const {
    // Reference::None has no nominal, so it yields 0.0f, which Usable() rejects.
    switch (r) {
        case Reference::Voltage:
            return voltage;
        case Reference::Current:
            return current;
        case Reference::PhasePower:
            return phasePower;
        case Reference::TotalPower:
            return totalPower;
        case Reference::None:
            break;
    }
    return 0.0f;
}

// With kRangeInverse written k, u0 = 100 and i0 = 5 give voltage 100k, current 5k, pp = 500k and
// phasePower 500k². A three-element total is 3·pp before scaling, so 1500k². The two-element total
// is pp·k·kTwoElementTotal·1.3 before scaling.
References ReferencesFor(float u0, float i0, bool twoElement) {
    const float pp = quotient(double(u0) * double(i0));
    const float pt = twoElement ? float(double(pp) * kRangeInverse * kTwoElementTotal * 1.3)
                                : float(3.0 * double(pp));
    References r;
    r.voltage = quotient(u0);
    r.current = quotient(i0);
    r.phasePower = quotient(pp);
    r.totalPower = quotient(pt);
    return r;
}

// Zero and NaN or infinite references are refused, since the enter threshold is a multiple of the
// reference and would be meaningless.
bool Usable(float reference) {
    return std::isfinite(reference) && reference != 0.0f;
}

// Linear search by field name that returns the first match, or -1 when no row has that name;
// ButtonIndex below does the same for buttons.
int RowIndex(const char* field) {
    for (int i = 0; i < kCalibrationRowCount; ++i) {
        if (std::strcmp(kCalibrationRows[size_t(i)].field, field) == 0)
            return i;
    }
    return -1;
}

int ButtonIndex(const char* name) {
    for (int i = 0; i < kEnterButtonCount; ++i) {
        if (std::strcmp(kEnterButtons[size_t(i)].name, name) == 0)
            return i;
    }
    return -1;
}

// Rows without a reference show the raw value, with no zero band and no button decision.
RowUpdate UpdateCalibrationRow(const CalibrationRow& row, float x, const References& refs) {
    RowUpdate u;
    if (row.reference == Reference::None) {
        u.shown = x;
        return u;
    }
    // Readings strictly inside ±kZeroBand are snapped to zero before display and before the
    // threshold test.
    if (-kZeroBand < x && x < kZeroBand)
        x = 0.0f;
    const float ref = refs.of(row.reference);
    // Without a nominal the readings mean nothing; the button is then kept off by Usable().
    if (!Usable(ref))
        return u;
    // The test is strict and one-sided. A reading equal to kEnterThreshold times the reference, or
    // any negative reading, leaves the button disallowed.
    if (row.button != kNoButton)
        u.buttonAllowed = double(x) > kEnterThreshold * double(ref);
    u.shown = x;
    return u;
}

namespace {

// The reading split as the display shows it: the sign, the first six characters of the
// quotient in "0.0000" (with a point), and how many groups of three places were divided off.
struct Scaled {
    bool negative = false;
    QString digits;
    int groups = 0;
};

// Callers filter out zero and non-finite values first, because log10 of zero is not finite. For
// 12345.678, e = 4 gives one group, 12.345678 formats as "12.3457" and is cut to "12.345".
Scaled scale(double x) {
    Scaled s;
    if (x < 0) {
        s.negative = true;
        x = -x;
    }
    int e = int(std::trunc(std::log10(x)));
    double divisor = 1.0;
    while (e >= 3) {
        divisor *= 1000.0;
        e -= 3;
        ++s.groups;
    }
    s.digits = QString::number(x / divisor, 'f', 4).left(6);
    return s;
}

}  // namespace

// Shows only the scaled six characters with the locale's decimal point, so 12345.678 appears as
// "12.345" and the divided-off groups are not rendered here.
QString FormatCalibrationValue(double x, const QLocale& locale) {
    if (!std::isfinite(x))
        return FormatMeasured(x, false, 4, locale);
    if (x == 0)
        return QStringLiteral("0.0");
    const Scaled s = scale(x);
    QString text = s.digits;
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return s.negative ? QLatin1Char('-') + text : text;
}

// Rebuilds the full number from the six scaled characters. For 1234567, digits "1.2346" with two
// groups: the point moves from 1 to 7, zeros pad to "1234600", and no point remains. 0.5 gives
// "0.5000" with the locale point.
QString CalibrationEntryText(double x, const QLocale& locale) {
    if (!std::isfinite(x))
        return {};
    if (x == 0)
        return QStringLiteral("0");
    const Scaled s = scale(x);
    qsizetype point = s.digits.indexOf(QLatin1Char('.'));
    QString digits = s.digits;
    if (point < 0) {
        point = digits.size();
    } else {
        digits.remove(point, 1);
    }
    // Each group divided off in scale() moves the point three places right. Zeros fill the gap,
    // and a point is written back only if places remain after it.
    point += 3 * s.groups;
    while (digits.size() < point)
        digits += QLatin1Char('0');
    if (point < digits.size())
        digits.insert(point, locale.decimalPoint());
    return s.negative ? QLatin1Char('-') + digits : digits;
}

RequestRecord SchemeRead() {
    return PreparedRecord(RequestCode::MetrologySchemeRead);
}

RequestRecord RatioRead() {
    return PreparedRecord(RequestCode::MetrologyRatioRead);
}

// References are four registers apart, so reference number 3 starts at MetrologyReferences + 12.
// Only two registers are written, holding the float's bit pattern.
RequestRecord ReferenceWrite(int referenceNumber, float value) {
    RequestRecord r = PreparedRecord(RequestCode::MetrologyReference);
    r.StartRegister = quint16(reg::MetrologyReferences + 4 * referenceNumber);
    r.RegisterCount = 2;
    r.LongValue = bitsOf(value);
    return r;
}

// The direction selects the register, and the step size travels as the word value.
RequestRecord PowerTrimWrite(bool up, quint16 step, quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::MetrologyCommand);
    r.StartRegister = up ? reg::PowerTrimUp : reg::PowerTrimDown;
    r.WordValue = step;
    r.SlaveAddress = slave;
    return r;
}

// The store command is a zero written to the Store register of the given slave.
RequestRecord CalibrationSave(quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::MetrologyCommand);
    r.StartRegister = reg::Store;
    r.WordValue = 0;
    r.SlaveAddress = slave;
    return r;
}

// Takes the first matching transition. Any pair not in the table, such as Idle with Stop or
// Polling with StartClick, leaves the state unchanged.
State Next(State from, Event event) {
    for (const Transition& t : kTransitions) {
        if (t.from == from && t.event == event)
            return t.to;
    }
    return from;
}

// A queued write is resent by the timer under its own code until Next moves the state back to
// Polling. Idle and Starting send nothing.
std::optional<RequestCode> TimerSends(State state, RequestCode queuedWrite) {
    switch (state) {
        case State::ReadingRatios:
            return RequestCode::MetrologyRatioRead;
        case State::Polling:
            return RequestCode::MetrologyPoll;
        case State::WriteQueued:
            return queuedWrite;
        case State::Idle:
        case State::Starting:  // the scheme read went out at the click; the timer is not running
            break;
    }
    return std::nullopt;
}

// Must run at each start, so that nothing is enabled until a reading of the new run has arrived.
void CalibrationInputs::beginStart() {
    readingSeen_ = false;
    on_ = false;
}

// Only the first reading after beginStart enables the inputs and re-allows every button. Later
// readings keep any per-button decisions made since.
void CalibrationInputs::readingArrived() {
    if (readingSeen_)
        return;
    readingSeen_ = true;
    setEnabled(true);
}

// Switching off leaves allowed_ as it is. Switching on resets every button to allowed, so row
// decisions must be reapplied afterwards.
void CalibrationInputs::setEnabled(bool on) {
    on_ = on;
    if (on)
        allowed_.fill(true);
}

// Out-of-range indices, including kNoButton if it lies outside the table, are ignored.
void CalibrationInputs::setAllowed(int button, bool allowed) {
    if (button >= 0 && button < kEnterButtonCount)
        allowed_[size_t(button)] = allowed;
}

// All four must hold: inputs on, a reading seen, the row allowing it, and a usable nominal for the
// button's own reference.
bool CalibrationInputs::buttonEnabled(int button, const References& refs) const {
    if (button < 0 || button >= kEnterButtonCount)
        return false;
    return on_ && readingSeen_ && allowed_[size_t(button)] &&
           Usable(refs.of(kEnterButtons[size_t(button)].nominal));
}

// Trims need no nominal, only the inputs being on and a reading seen.
bool CalibrationInputs::trimsEnabled() const {
    return on_ && readingSeen_;
}

}  // namespace metrology

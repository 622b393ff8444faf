/*
 * Implements the widget-free parts of the current-output calibration: the translated texts, the
 * tables of limits, variants and step controls, the step codes and measured-value registers, and
 * one builder per request. Each builder starts from PreparedRecord for its request code and then
 * sets the slave, start register and value. The page keeps its procedure state and moves it with
 * Next. Next returns Idle on Stop, looks every other event up in kTransitions, and leaves the
 * state unchanged for any state and event pair not listed there.
 */
#include "calibration/currentoutput.h"

#include <QCoreApplication>
#include <cstring>

namespace currentoutput {

// The context must match the QT_TRANSLATE_NOOP context of the tables and header texts; otherwise
// Qt finds no translation and returns the source text unchanged.
QString Shown(const char* text) {
    return QCoreApplication::translate("CurrentOutput", text);
}

const std::array<const char*, kLimitCount> kLimitItems = {
    QT_TRANSLATE_NOOP("CurrentOutput", "Верхний предел"),
    QT_TRANSLATE_NOOP("CurrentOutput", "Среднее значение"),
    QT_TRANSLATE_NOOP("CurrentOutput", "Нижний предел"),
};

const std::array<const char*, 2> kVariantItems = {
    "-5mA     0mA     +5mA",
    " 4mA   12mA   +20mA",
};

// The row order matters: the page lays out these sizes left to right in this order, and stepRow
// finds a size's row by scanning this array, so a row index here is also the first index of the
// page's steps_. Each row's names are indexed by output.
const std::array<StepControl, 3> kStepControls = {{
    {StepSize::X100, "x 100", {"sUpDownSFast1", "sUpDownSFast2", "sUpDownSFast3"}},
    {StepSize::X10, "x 10", {"sUpDownFast1", "sUpDownFast2", "sUpDownFast3"}},
    {StepSize::X1, "x 1", {"sUpDownCurr1", "sUpDownCurr2", "sUpDownCurr3"}},
}};

namespace {
bool validOutput(int n) {
    return n >= 0 && n < kOutputCount;
}
bool validLimit(int limit) {
    return limit >= 0 && limit < kLimitCount;
}
}  // namespace

// Example: output n = 2 at the upper limit gives 2 + 3 = 5 for x 1. At the middle value it gives 2
// for x 1, 12 for x 10 and 22 for x 100. Every size gives nullopt at the lower limit. An invalid n
// gives nullopt before the limit is looked at.
std::optional<quint16> StepCode(StepSize size, int n, int limit) {
    if (!validOutput(n))
        return std::nullopt;
    switch (size) {
        case StepSize::X1:
            if (limit == kMiddleValue)
                return quint16(n);
            if (limit == kUpperLimit)
                return quint16(n + 3);
            return std::nullopt;
        case StepSize::X10:
            return limit == kMiddleValue ? std::optional<quint16>(quint16(n + 10)) : std::nullopt;
        case StepSize::X100:
            return limit == kMiddleValue ? std::optional<quint16>(quint16(n + 20)) : std::nullopt;
    }
    // Reached only for a StepSize value outside the three enumerators.
    return std::nullopt;
}

quint16 MeasuredValueRegister(int limit, int n) {
    // Each limit spans 12 registers and each output 4 within it. For limit 2 and output 1 the
    // result is OutputMeasuredValues + 24 + 4 = OutputMeasuredValues + 28. Neither argument is
    // checked here.
    return quint16(reg::OutputMeasuredValues + 12 * limit + 4 * n);
}

double PresetOutputValue(quint16 variant, int limit) {
    // Both tables are indexed by limit in selector order: upper, middle, lower.
    static constexpr double kBipolar[kLimitCount] = {5.0, 0.0, -5.0};
    static constexpr double kLoop[kLimitCount] = {20.0, 12.0, 4.0};
    if (!validLimit(limit))
        return 0.0;
    // Variant 0 at the lower limit gives -5.0; any other variant at the middle value gives 12.0; a
    // limit outside 0..2 gives 0.0.
    return variant == 0 ? kBipolar[limit] : kLoop[limit];
}

int VariantItem(quint16 variant) {
    return variant == 0 ? 0 : 1;
}

bool CorrectionModeOn(quint16 modeWord) {
    // For example, 0x0307 counts as on and 0x0008 as off; the high byte is ignored.
    return (modeWord & 0xFF) == kCorrectionModeOn;
}

// When not running, only the variant selector is usable. When running but not ready, nothing is.
// When running and ready, the upper limit adds the measured fields and x 1, the middle value adds
// x 1 and the fast steps, and the lower limit adds only the limit selector and the save button.
ControlStates ControlsFor(bool running, int limit, bool ready) {
    ControlStates s;
    if (!running) {
        s.variant = true;
        return s;
    }
    if (!ready)
        return s;
    s.limitsAndSave = true;
    s.measured = limit == kUpperLimit;
    s.x1 = limit == kUpperLimit || limit == kMiddleValue;
    s.fastSteps = limit == kMiddleValue;
    return s;
}

RequestRecord VariantRead() {
    return PreparedRecord(RequestCode::OutputVariantRead);
}

RequestRecord ModeWrite(quint16 value, quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::OutputCommand);
    r.SlaveAddress = slave;
    r.StartRegister = reg::CorrectionMode;
    r.WordValue = value;
    return r;
}

RequestRecord StatusRead() {
    return PreparedRecord(RequestCode::OutputStatusRead);
}

RequestRecord LimitChange(int limit, quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::OutputVariantWrite);
    r.SlaveAddress = slave;
    r.StartRegister = reg::CorrectionMode;
    // The correction point is one more than the selector item, so the lower limit (2) writes 3.
    // The page's mode-on write uses the same rule.
    r.WordValue = quint16(limit + 1);
    return r;
}

RequestRecord StepWrite(bool up, quint16 code, quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::OutputCommand);
    r.SlaveAddress = slave;
    r.StartRegister = up ? reg::OutputStepUp : reg::OutputStepDown;
    r.WordValue = code;
    return r;
}

RequestRecord MeasuredValueWrite(int limit, int n, float value) {
    RequestRecord r = PreparedRecord(RequestCode::OutputMeasuredValue);
    r.StartRegister = MeasuredValueRegister(limit, n);
    r.RegisterCount = 2;
    // The float's four bytes go into LongValue bit for bit, to fill the two registers set above;
    // memcpy avoids an aliasing cast.
    std::memcpy(&r.LongValue, &value, sizeof value);
    return r;
}

RequestRecord Save(quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::OutputCommand);
    r.SlaveAddress = slave;
    r.StartRegister = reg::Store;
    r.WordValue = 0;
    return r;
}

RequestRecord VariantWrite(int item, quint16 slave) {
    RequestRecord r = PreparedRecord(RequestCode::MainParameterWrite);
    r.SlaveAddress = slave;
    r.StartRegister = reg::OutputVariant;
    r.WordValue = quint16(item);
    return r;
}

// Only code-28 commands to the step-up, step-down or store register count. A mode write uses the
// same code, but its register is CorrectionMode, so it stays repeatable.
bool SentOnce(const RequestRecord& r) {
    if (r.requestCode() != RequestCode::OutputCommand)
        return false;
    return r.StartRegister == reg::OutputStepUp || r.StartRegister == reg::OutputStepDown ||
           r.StartRegister == reg::Store;
}

// clang-format off
const std::array<Transition, 12> kTransitions = {{
    {State::Idle,         Event::StartClick,   State::Starting},
    {State::Starting,     Event::VariantReply, State::EnteringMode},
    {State::Starting,     Event::StartFailed,  State::Idle},
    {State::EnteringMode, Event::CommandReply, State::Settling},
    {State::EnteringMode, Event::WriteLost,    State::Monitoring},
    {State::Settling,     Event::Settled,      State::Monitoring},
    {State::Monitoring,   Event::WriteQueued,  State::WriteQueued},
    {State::WriteQueued,  Event::SentOnce,     State::WriteSent},
    {State::WriteQueued,  Event::WriteReply,   State::Monitoring},
    {State::WriteQueued,  Event::WriteLost,    State::Monitoring},
    {State::WriteSent,    Event::CommandReply, State::Settling},
    {State::WriteSent,    Event::WriteLost,    State::Monitoring},
}};
// clang-format on

State Next(State from, Event event) {
    // The stop ends the procedure from every state; it needs no row of its own.
    if (event == Event::Stop)
        return State::Idle;
    // A linear search; each from/event pair appears at most once in the table, so the first match
    // is the only one.
    for (const Transition& t : kTransitions) {
        if (t.from == from && t.event == event)
            return t.to;
    }
    // For example, a CommandReply in Monitoring is not listed and leaves the state at Monitoring.
    return from;
}

}  // namespace currentoutput

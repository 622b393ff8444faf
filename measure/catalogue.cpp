/*
 * Holds two fixed tables, one naming the transducer's 29 measured quantities with their units and
 * decimals and one mapping the current converter's 25 channel items to them, plus helpers shared
 * by the reply decoders and the displays. Every per-index lookup is guarded by InCatalogue and
 * falls back to empty text or 3 decimals. The Shown variants pass the stored Russian source text
 * through the "Catalogue" translation context when called, while the plain ones return it
 * unchanged. Reply bytes go through WordAt and FloatAt into MeasuredFloat values, which
 * FormatMeasured turns into text and UnitLabel follows with a prefixed unit.
 */
#include "measure/catalogue.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

// clang-format off
const std::array<ParameterInfo, kParameterCount> ParameterCatalogue = {{
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение  Uan"), "Ua", Quantity::PhaseVoltage, Scope::PhaseA, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 0
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение  Ubn"), "Ub", Quantity::PhaseVoltage, Scope::PhaseB, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 1
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение  Ucn"), "Uc", Quantity::PhaseVoltage, Scope::PhaseC, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 2
    {QT_TRANSLATE_NOOP("Catalogue", "Ток  Ia"), "Ia", Quantity::Current, Scope::PhaseA, QT_TRANSLATE_NOOP("Catalogue", "A"), 4},  // 3
    {QT_TRANSLATE_NOOP("Catalogue", "Ток  Ib"), "Ib", Quantity::Current, Scope::PhaseB, QT_TRANSLATE_NOOP("Catalogue", "A"), 4},  // 4
    {QT_TRANSLATE_NOOP("Catalogue", "Ток  Ic"), "Ic", Quantity::Current, Scope::PhaseC, QT_TRANSLATE_NOOP("Catalogue", "A"), 4},  // 5
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное  Uab"), "Uab", Quantity::LineVoltage, Scope::LineAB, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 6
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное  Ubc"), "Ubc", Quantity::LineVoltage, Scope::LineBC, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 7
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное  Uca"), "Uca", Quantity::LineVoltage, Scope::LineCA, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 8
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная  Pa"), "Pa", Quantity::ActivePower, Scope::PhaseA, QT_TRANSLATE_NOOP("Catalogue", "Вт"), 3},  // 9
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная  Pb"), "Pb", Quantity::ActivePower, Scope::PhaseB, QT_TRANSLATE_NOOP("Catalogue", "Вт"), 3},  // 10
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная  Pc"), "Pc", Quantity::ActivePower, Scope::PhaseC, QT_TRANSLATE_NOOP("Catalogue", "Вт"), 3},  // 11
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная  Qa"), "Qa", Quantity::ReactivePower, Scope::PhaseA, QT_TRANSLATE_NOOP("Catalogue", "Bap"), 3},  // 12
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная  Qb"), "Qb", Quantity::ReactivePower, Scope::PhaseB, QT_TRANSLATE_NOOP("Catalogue", "Bap"), 3},  // 13
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная  Qc"), "Qc", Quantity::ReactivePower, Scope::PhaseC, QT_TRANSLATE_NOOP("Catalogue", "Bap"), 3},  // 14
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная  Sa"), "Sa", Quantity::ApparentPower, Scope::PhaseA, QT_TRANSLATE_NOOP("Catalogue", "ВА"), 3},  // 15
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная  Sb"), "Sb", Quantity::ApparentPower, Scope::PhaseB, QT_TRANSLATE_NOOP("Catalogue", "ВА"), 3},  // 16
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная  Sc"), "Sc", Quantity::ApparentPower, Scope::PhaseC, QT_TRANSLATE_NOOP("Catalogue", "ВА"), 3},  // 17
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности  Cos Фa"), "KPa", Quantity::PowerFactor, Scope::PhaseA, "", 3},  // 18
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности  Cos Фb"), "KPb", Quantity::PowerFactor, Scope::PhaseB, "", 3},  // 19
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности  Cos Фc"), "KPc", Quantity::PowerFactor, Scope::PhaseC, "", 3},  // 20
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная суммарная  P"), "Ps", Quantity::ActivePower, Scope::Total, QT_TRANSLATE_NOOP("Catalogue", "Вт"), 3},  // 21
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная суммарная  Q"), "Qs", Quantity::ReactivePower, Scope::Total, QT_TRANSLATE_NOOP("Catalogue", "Bap"), 3},  // 22
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная суммарная  S"), "Ss", Quantity::ApparentPower, Scope::Total, QT_TRANSLATE_NOOP("Catalogue", "ВА"), 3},  // 23
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности сумм.  Cos Ф"), "KPs", Quantity::PowerFactor, Scope::Total, "", 3},  // 24
    {QT_TRANSLATE_NOOP("Catalogue", "Частота  F"), "F", Quantity::Frequency, Scope::None, QT_TRANSLATE_NOOP("Catalogue", "Гц"), 3},  // 25
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение среднее  Un"), "U", Quantity::PhaseVoltage, Scope::Average, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 26
    {QT_TRANSLATE_NOOP("Catalogue", "Ток средний  I"), "I", Quantity::Current, Scope::Average, QT_TRANSLATE_NOOP("Catalogue", "A"), 4},  // 27
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное среднее U"), "UL", Quantity::LineVoltage, Scope::Average, QT_TRANSLATE_NOOP("Catalogue", "B"), 3},  // 28
}};

// Listed in the converter's own item order. The second field is the catalogue index: items 0 to 17
// map to themselves, item 18 (total active power) maps to 21 and item 21 maps back to 18.
// Catalogue indexes 24, 26, 27 and 28 never appear.
const std::array<ConverterChannel, kConverterChannelCount> CurrentConverterChannels = {{
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение  Ua"), 0},
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение  Ub"), 1},
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение  Uc"), 2},
    {QT_TRANSLATE_NOOP("Catalogue", "Ток  Ia"), 3},
    {QT_TRANSLATE_NOOP("Catalogue", "Ток  Ib"), 4},
    {QT_TRANSLATE_NOOP("Catalogue", "Ток  Ic"), 5},
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное  Ua-b"), 6},
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное  Ub-c"), 7},
    {QT_TRANSLATE_NOOP("Catalogue", "Напряжение линейное  Uc-a"), 8},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная  Pa"), 9},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная  Pb"), 10},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная  Pc"), 11},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная  Qa"), 12},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная  Qb"), 13},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная  Qc"), 14},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная  Sa"), 15},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная  Sb"), 16},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная  Sc"), 17},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность активная суммарная  P"), 21},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность реактивная суммарная  Q"), 22},
    {QT_TRANSLATE_NOOP("Catalogue", "Мощность полная суммарная  S"), 23},
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности  Cos Fa"), 18},
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности  Cos Fb"), 19},
    {QT_TRANSLATE_NOOP("Catalogue", "Коеффициент мощности  Cos Fc"), 20},
    {QT_TRANSLATE_NOOP("Catalogue", "Частота  F"), 25},
}};
// clang-format on

namespace {

// The one bounds check behind every per-index lookup below, so an index of -1 or 29 yields the
// fallback instead of reading past the array.
bool InCatalogue(int index) {
    return index >= 0 && index < kParameterCount;
}

// Translates at call time, so the text follows whichever translator is installed then;
// QT_TRANSLATE_NOOP in the tables only marks the strings and translates nothing.
QString shown(const char* text) {
    return QCoreApplication::translate("Catalogue", text);
}

}  // namespace

// The stored Russian text decoded from UTF-8, with no translation lookup; the same holds for
// ShortName and UnitSymbol.
QString ItemText(int index) {
    return InCatalogue(index) ? QString::fromUtf8(ParameterCatalogue[index].itemText) : QString();
}

QString ShortName(int index) {
    return InCatalogue(index) ? QString::fromUtf8(ParameterCatalogue[index].shortName) : QString();
}

QString UnitSymbol(int index) {
    return InCatalogue(index) ? QString::fromUtf8(ParameterCatalogue[index].unitSymbol) : QString();
}

QString ShownItemText(int index) {
    return InCatalogue(index) ? shown(ParameterCatalogue[index].itemText) : QString();
}

QString ShownUnitSymbol(int index) {
    // An empty symbol, as the power factors have, yields an empty QString directly, without a
    // translation lookup.
    return InCatalogue(index) && *ParameterCatalogue[index].unitSymbol
               ? shown(ParameterCatalogue[index].unitSymbol)
               : QString();
}

int MeasuredDecimals(int index) {
    // The fallback of 3 is the precision most entries carry; only the currents (3, 4, 5 and 27)
    // use 4.
    return InCatalogue(index) ? ParameterCatalogue[index].decimals : 3;
}

// Item i of the result is catalogue index i, because the loop walks ParameterCatalogue in array
// order.
QStringList ParameterItemTexts() {
    QStringList items;
    items.reserve(kParameterCount);
    for (const ParameterInfo& p : ParameterCatalogue)
        items << shown(p.itemText);
    return items;
}

// Item i corresponds to CurrentConverterChannels[i].catalogueIndex, not to catalogue index i.
QStringList CurrentConverterItemTexts() {
    QStringList items;
    items.reserve(kConverterChannelCount);
    for (const ConverterChannel& c : CurrentConverterChannels) {
        items << shown(c.itemText);
    }
    return items;
}

quint16 SwapWordBytes(quint16 word) {
    // 0x1234 becomes 0x3412; the cast to 16 bits drops what the left shift moved above the low
    // word.
    return quint16((word << 8) | (word >> 8));
}

quint16 WordAt(const quint8* data, int i) {
    // Register i occupies bytes 2i and 2i+1, high byte first, so bytes 12 34 give 0x1234; the
    // caller must supply at least 2i+2 bytes.
    return quint16((quint16(data[2 * i]) << 8) | data[2 * i + 1]);
}

MeasuredFloat FloatAt(const quint8* data, int k) {
    // Parameter k spans registers 2k and 2k+1, that is bytes 4k to 4k+3, and the first register
    // becomes the upper half of the 32-bit pattern.
    const quint32 pattern = (quint32(WordAt(data, 2 * k)) << 16) | WordAt(data, 2 * k + 1);
    // Only the exact all-ones pattern is the marker; the value is then 0 and is meant to be shown
    // as no information, not as a number.
    if (pattern == 0xFFFFFFFFu)
        return {0.0f, true};
    float value;
    static_assert(sizeof value == sizeof pattern);
    // Copying the bits reinterprets them as a float: for an IEEE single, bytes 42 C8 00 00 give
    // 100.0.
    std::memcpy(&value, &pattern, sizeof value);
    return {value, false};
}

// The digits are always ASCII and the minus sign a plain "-", as the display picture has them;
// only the two separators come from the locale. The group separator is kept as
// the locale gives it: for Russian that is U+00A0, the no-break space, which is also what the
// Russian regional settings of the desktop use, looks like a blank to the operator and keeps a
// number from wrapping. Groups are always of three digits, whatever grouping the locale itself
// prefers (Indian lakh grouping, no grouping of four-digit numbers), because the display
// picture says so.
//
// NaN and infinities cannot come as a measurement, but the transducer may send any pattern;
// they are shown as "NaN", "+∞" and "-∞", the same under every locale, so that the operator
// sees a broken value rather than a plausible number.
QString FormatMeasured(double value, bool noInfo, int decimals, const QLocale& locale) {
    // Tested first, so the marker wins over whatever value comes with it.
    if (noInfo)
        return QCoreApplication::translate("Catalogue", "нет информ.");
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+∞") : QStringLiteral("-∞");

    // The sign follows the value, not its rounded digits: a small negative reading stays
    // "-0,000", so the operator sees which side of zero it is on. A zero with its sign bit set
    // is no negative value.
    const bool negative = value < 0;
    // QString::number writes '.' and no grouping whatever the locale, so the integer part can be
    // split and regrouped below; fabs keeps the sign out of the digits.
    QString fixed = QString::number(std::fabs(value), 'f', decimals);

    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    // With decimals 0 there is no point, and the whole text is the integer part.
    const QString integer = point < 0 ? fixed : fixed.left(point);
    const QString group = locale.groupSeparator();

    QString text;
    // Only a capacity estimate: the digits, one separator per three characters, the sign and a
    // spare.
    text.reserve(fixed.size() + fixed.size() / 3 * group.size() + 2);
    if (negative)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A separator goes before each digit that still has a multiple of three digits to its
        // right: 1234567.5 with decimals 3 gives "1234567.500", and the integer part "1234567"
        // comes out as 1, group, 234, group, 567, giving "1 234 567,500" under Russian with U+00A0
        // as the group.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            text += group;
        text += integer[i];
    }
    if (point >= 0) {
        // The fraction digits are copied as QString::number produced them; only the separator
        // between the two parts is the locale's.
        text += locale.decimalPoint();
        text += QStringView(fixed).mid(point + 1);
    }
    return text;
}

QString PadTo2(const QString& text) {
    // Prepends exactly one zero: "5" becomes "05", while "12" and longer texts come back
    // unchanged.
    return text.size() >= 2 ? text : QLatin1Char('0') + text;
}

QString UnitLabel(int index, quint16 exponent) {
    if (!InCatalogue(index))
        return {};
    const ParameterInfo& p = ParameterCatalogue[index];
    // Power factors carry no unit, so no prefix is added either, whatever the exponent.
    if (p.quantity == Quantity::PowerFactor)
        return {};
    // The device has no prefix beyond giga; a larger exponent leaves the bare unit.
    static const char* const prefixes[] = {"", QT_TRANSLATE_NOOP("Catalogue", "к"),
                                           QT_TRANSLATE_NOOP("Catalogue", "М"),
                                           QT_TRANSLATE_NOOP("Catalogue", "Г")};
    // Exponents 0 to 2 give group 0 and the bare unit, 3 to 5 give "к", 6 to 8 "М", 9 to 11 "Г",
    // and 12 or more fall back to the bare unit.
    const int groups = exponent / 3;
    const char* prefix = groups < 4 ? prefixes[groups] : "";
    // The empty first prefix is skipped without a translation lookup; the unit part is itself
    // empty for an entry without a symbol.
    return (*prefix ? shown(prefix) : QString()) + ShownUnitSymbol(index);
}

RequestRecord ReadMeasuredBlock(int slave) {
    // Everything except the slave address comes from the prepared record for the measured-block
    // request code; the slave number is narrowed to 16 bits below.
    RequestRecord r = PreparedRecord(RequestCode::MeasuredBlock);
    r.SlaveAddress = quint16(slave);
    return r;
}

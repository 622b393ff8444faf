/*
 * Decodes the main parameter and displayed-parameter blocks of a device reply into the texts and
 * selector items the page shows, and checks the operator's entries before a write button may send
 * them. The decoders read fixed word positions from the reply's data area and give nullopt when
 * the area is shorter than the block. The value checkers return a WriteValue that carries either
 * the one word to send or the message to show instead. Texts pass through the translation context
 * "MainParameters", so the Russian source texts appear as the operator reads them.
 */
#include "settings/mainparameters.h"

#include <QCoreApplication>

#include "measure/indicator.h"

#include "app/portsettings.h"
#include "link/engine.h"
#include "measure/catalogue.h"
#include "widgets/messagebox.h"

namespace {

// Register words are shown as unsigned decimals: 0xFFFF gives "65535".
QString decimal(quint16 w) {
    return QString::number(w);
}

// Texts of other folders that this page shows itself, marked for its translation: the window's
// parity items, the refusal of a wrong selection and the range of the logical number.
[[maybe_unused]] const char* const kForeignTexts[] = {
    QT_TRANSLATE_NOOP("MainParameters", "отключен"),
    QT_TRANSLATE_NOOP("MainParameters", "нечетный"),
    QT_TRANSLATE_NOOP("MainParameters", "четный"),
    QT_TRANSLATE_NOOP("MainParameters", "Информация не корректна"),
    QT_TRANSLATE_NOOP("MainParameters",
                      "Логический номер должен \rнаходиться в пределах \rот 1 до 247 "),
};

// The window runs its port at these speeds only.
constexpr int kSlowestSpeed = 1200;
constexpr int kFastestSpeed = 19200;

}  // namespace

QString mainparamtext::Shown(const char* text) {
    // A text without a translation in context "MainParameters" comes back as the source text
    // itself.
    return QCoreApplication::translate("MainParameters", text);
}

QStringList mainparamtext::ShownItems(const QStringList& items) {
    QStringList shown;
    shown.reserve(items.size());
    for (const QString& item : items)
        shown << Shown(item.toUtf8().constData());
    return shown;
}

QStringList BrightnessItemsShown() {
    return mainparamtext::ShownItems(kBrightnessItems);
}

std::optional<MainParameters> DecodeMainParameterBlock(const quint8* data, int length) {
    // Ten 16-bit words need 20 bytes. A shorter area gives nullopt, and nothing is decoded.
    if (data == nullptr || length < 2 * kMainParameterWords)
        return std::nullopt;
    auto word = [data](MainWord w) { return WordAt(data, int(w)); };
    MainParameters p;
    p.versPrg = decimal(word(MainWord::ProgramVersion));
    p.numMeasureParam = decimal(word(MainWord::ParameterCount));
    p.readLog = decimal(word(MainWord::LogicalNumber));
    const quint16 brightness = word(MainWord::Brightness);
    // A word beyond the three items of the brightness selector, such as 3 or 0xFFFF, becomes -1,
    // so the selector shows no item rather than a wrong one.
    p.brightness = brightness < kBrightnessItems.size() ? int(brightness) : -1;
    p.numDev = decimal(word(MainWord::DeviceNumber));
    p.readYear = decimal(word(MainWord::Year));
    // Only the value 0 picks the three-element text; any other word, 1 or 5 alike, gives the
    // two-element one.
    p.schInp = mainparamtext::Shown(word(MainWord::Scheme) == 0 ? mainparamtext::kSchemeThree
                                                                : mainparamtext::kSchemeTwo);
    // The variant names are used as they stand, without translation: 0 picks the first and any
    // other value the second.
    p.versDev = QString::fromUtf8(word(MainWord::Variant) == 0 ? mainparamtext::kVariantOrtavex
                                                               : mainparamtext::kVariantTervex);
    return p;
}

int IndicatorLineSetup::item() const {
    // Codes below kParameterCount are selector items as they stand; any larger code gives -1.
    return code < kParameterCount ? code : -1;
}

std::optional<IndicatorSetup> DecodeDisplayedParameterBlock(const quint8* data, int length) {
    // Six words, the three codes then the three exponents, need 12 bytes.
    if (data == nullptr || length < 2 * kDisplayedParameterWords)
        return std::nullopt;
    IndicatorSetup setup;
    for (int i = 0; i < kIndicatorLines; ++i) {
        IndicatorLineSetup& line = setup[size_t(i)];
        // Only the low byte of a code word counts: 0x0105 gives code 5.
        line.code = WordAt(data, i) & 0xFF;
        // The exponents follow the three codes, so line i's exponent is word 3 + i.
        line.exponent = WordAt(data, kIndicatorLines + i);
        line.name = ShortName(line.item());
        line.unit = IndicatorUnitLabel(line.item(), line.exponent);
    }
    return setup;
}

WriteValue LogicalNumberValue(const QString& text) {
    if (text.isEmpty())
        return WriteValue::refuse(mainparamtext::Shown(mainparamtext::kNotGiven));
    const std::optional<qint32> n = DecimalInteger(text);
    if (!n)
        return WriteValue::refuse(linktext::NotANumber(text), true);
    // A numeric text still has to pass the window's own logical-number check; a refusal shows that
    // range message rather than the plain error report used for a non-number.
    if (CheckLogicalNumber(text) != LogicalNumberCheck::Accept)
        return WriteValue::refuse(mainparamtext::Shown(kLogicalNumberRangeMessage));
    return WriteValue::send(quint16(*n));
}

WriteValue RegisterWordValue(const QString& text) {
    const std::optional<qint32> n = DecimalInteger(text);
    if (!n)
        return WriteValue::refuse(linktext::NotANumber(text), true);
    // 65536 would be cut to 0 by the cast, so anything outside 0 to 65535 is refused before the
    // cast.
    if (*n < 0 || *n > 0xFFFF)
        return WriteValue::refuse(mainparamtext::Shown(mainparamtext::kWordRange));
    return WriteValue::send(quint16(*n));
}

WriteValue SelectionValue(int item, int itemCount) {
    // -1 (no selection) and any item past the list are refused alike.
    if (item < 0 || item >= itemCount)
        return WriteValue::refuse(mainparamtext::Shown(kIncorrectInformation));
    return WriteValue::send(quint16(item));
}

int SpeedOfItem(int item) {
    if (item < 0 || item >= PortSettings::kBaudItems.size())
        return 0;
    return PortSettings::kBaudItems[item].toInt();
}

WriteValue SpeedValue(int item) {
    WriteValue v = SelectionValue(item, int(PortSettings::kBaudItems.size()));
    // A refused selection passes its message on unchanged.
    if (!v.word)
        return v;
    const int baud = SpeedOfItem(item);
    // The sent word is the item, not the rate. An item whose text read 38400 would be refused with
    // "38400" appended to the message, while 9600 passes and sends its item number.
    if (baud < kSlowestSpeed || baud > kFastestSpeed)
        return WriteValue::refuse(
            QCoreApplication::translate("MainParameters", "Ошибочная скорость порта: ") +
            QString::number(baud));
    return v;
}

std::optional<std::array<quint16, kIndicatorLines>> DisplayedParameterWords(
    const std::array<int, kIndicatorLines>& items) {
    // A single line with no parameter (-1) makes the whole result nullopt, so a partly filled set
    // of words is never returned.
    std::array<quint16, kIndicatorLines> words{};
    for (int i = 0; i < kIndicatorLines; ++i) {
        const int item = items[size_t(i)];
        if (item < 0 || item >= kParameterCount)
            return std::nullopt;
        words[size_t(i)] = quint16(item);
    }
    return words;
}

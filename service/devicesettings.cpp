/*
 * Converts a measuring device's settings between the register words read from it, a versioned JSON
 * file, and a list of comparison rows. The Decode functions accept a reply block only after their
 * block decoders do, then copy its words into Settings. ToJson writes raw words and named values
 * for each section. FromJson checks the format name and version, then reads each section through
 * Reader objects that share one error string, so the first refusal is the one reported and later
 * sections are skipped. Compare lines up file and device values as labelled rows, ItemsToWrite
 * reduces the differing rows to write items, and RowsAsText renders the rows as tab-separated
 * text.
 */
#include "service/devicesettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

#include "app/portsettings.h"
#include "measure/catalogue.h"

namespace devicesettings {

namespace {

// The device's Speed word is a position in this table, not a rate: index 3 means 9600 baud.
constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400};
// A settings file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxFileSize = 1 << 20;

// Shown for a value that one side does not have.
QString dash() {
    return QStringLiteral("—");
}

// Floats go to the file with the digits a reader expects ("57.74", not 57.740001678...).
double forFile(float v) {
    return QString::number(double(v), 'g', 7).toDouble();
}

// Each unsigned word is stored as a JSON integer from 0 to 65535.
template <size_t N>
QJsonArray wordsArray(const std::array<quint16, N>& words) {
    QJsonArray a;
    for (quint16 w : words)
        a.append(int(w));
    return a;
}

// Reads named fields of one object and remembers the first refusal, named by its path.
class Reader {
  public:
    // All Readers of one FromJson call point at the same error string. path_ prefixes field names
    // in messages and is empty at the top level.
    Reader(const QJsonObject& o, QString path, QString* error)
        : o_(o), path_(std::move(path)), error_(error) {}

    // Becomes false as soon as any Reader sharing the string has refused, not only this one.
    bool ok() const { return error_->isEmpty(); }
    // Nested names join with dots: path_ "displayedParameters" and name "lines[2]" give
    // "displayedParameters.lines[2]".
    QString path(const QString& name) const {
        return path_.isEmpty() ? name : path_ + QLatin1Char('.') + name;
    }
    // Writes only into an empty string, so the first problem found is the one reported. Always
    // returns false.
    bool refuse(const QString& name, const QString& why) {
        if (error_->isEmpty())
            *error_ =
                QCoreApplication::translate("DeviceSettings", "Поле «%1»: %2").arg(path(name), why);
        return false;
    }

    // Tells a missing field apart from one of another JSON type; both cases refuse and give
    // nullopt.
    std::optional<double> number(const QString& name) {
        const QJsonValue v = o_.value(name);
        if (v.isUndefined()) {
            refuse(name, QCoreApplication::translate("DeviceSettings", "нет в файле"));
            return std::nullopt;
        }
        if (!v.isDouble()) {
            refuse(name, QCoreApplication::translate("DeviceSettings", "не число"));
            return std::nullopt;
        }
        return v.toDouble();
    }
    // Accepts only whole numbers within [min, max]. On absence or refusal it returns min, so
    // callers can store the value without checking and the shared error decides at the end. For
    // logicalNumber (1..247), 3.5 or 248 are refused and yield 1.
    int integer(const QString& name, int min, int max) {
        const std::optional<double> v = number(name);
        if (!v)
            return min;
        if (*v != std::floor(*v) || *v < min || *v > max) {
            refuse(name, QCoreApplication::translate("DeviceSettings",
                                                     "значение %1 вне пределов от %2 до %3")
                             .arg(*v)
                             .arg(min)
                             .arg(max));
            return min;
        }
        return int(*v);
    }
    // Rejects NaN, infinities, zero, negatives and anything above 1e9 before narrowing to float. A
    // refusal yields 0.
    float positive(const QString& name) {
        const std::optional<double> v = number(name);
        if (!v)
            return 0;
        if (!std::isfinite(*v) || *v <= 0 || *v > 1e9) {
            refuse(name, QCoreApplication::translate("DeviceSettings",
                                                     "значение %1 должно быть больше нуля")
                             .arg(*v));
            return 0;
        }
        return float(*v);
    }
    // Allows either sign up to remoteindicator::kTypedLimit in magnitude and keeps double
    // precision.
    double percent(const QString& name) {
        const std::optional<double> v = number(name);
        if (!v)
            return 0;
        if (!std::isfinite(*v) || std::abs(*v) > remoteindicator::kTypedLimit) {
            refuse(name, QCoreApplication::translate("DeviceSettings",
                                                     "значение %1 вне пределов от -%2 до %2")
                             .arg(*v)
                             .arg(remoteindicator::kTypedLimit));
            return 0;
        }
        return *v;
    }
    // A missing field and a non-boolean get the same message; a number such as 1 is not taken as
    // true.
    bool boolean(const QString& name) {
        const QJsonValue v = o_.value(name);
        if (!v.isBool()) {
            refuse(name,
                   QCoreApplication::translate("DeviceSettings", "должно быть true или false"));
            return false;
        }
        return v.toBool();
    }
    // Returns the value's object even after refusing. For a non-object that object is empty, and
    // any further refusals against it are not recorded because an error already exists.
    QJsonObject object(const QString& name) {
        const QJsonValue v = o_.value(name);
        if (!v.isObject())
            refuse(name,
                   v.isUndefined()
                       ? QCoreApplication::translate("DeviceSettings", "нет в файле")
                       : QCoreApplication::translate("DeviceSettings", "должно быть объектом"));
        return v.toObject();
    }
    // Requires an array of exactly size entries. On refusal it returns an empty array, and
    // FromJson's loops stop on ok() before indexing it.
    QJsonArray array(const QString& name, int size) {
        const QJsonValue v = o_.value(name);
        if (!v.isArray() || v.toArray().size() != size) {
            refuse(name, QCoreApplication::translate("DeviceSettings",
                                                     "должно быть списком из %1 значений")
                             .arg(size));
            return {};
        }
        return v.toArray();
    }
    // Checks one entry like integer does, naming it "name[i]". The rejected value is printed
    // through its QVariant text, so a string entry appears as itself.
    int element(const QJsonArray& a, const QString& name, int i, int min, int max) {
        const QJsonValue v = a.at(i);
        const QString at = QStringLiteral("%1[%2]").arg(name).arg(i);
        if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < min ||
            v.toDouble() > max) {
            refuse(at, QCoreApplication::translate("DeviceSettings",
                                                   "значение %1 вне пределов от %2 до %3")
                           .arg(v.toVariant().toString())
                           .arg(min)
                           .arg(max));
            return min;
        }
        return v.toInt();
    }
    // Gives the caller fields that no check covers, such as the raw words.
    const QJsonObject& raw() const { return o_; }

  private:
    QJsonObject o_;
    QString path_;
    QString* error_;
};

// The comparison shows the device's values in the words of the window's pages; the texts
// below are those of the parity selector, the brightness list and the scheme selector, so that
// the comparison carries their English itself. A text that is not among them stays as it is.
[[maybe_unused]] const char* const kShownValues[] = {
    QT_TRANSLATE_NOOP("DeviceSettings", "отключен"),
    QT_TRANSLATE_NOOP("DeviceSettings", "нечетный"),
    QT_TRANSLATE_NOOP("DeviceSettings", "четный"),
    QT_TRANSLATE_NOOP("DeviceSettings", "максим."),
    QT_TRANSLATE_NOOP("DeviceSettings", "средняя"),
    QT_TRANSLATE_NOOP("DeviceSettings", "низкая"),
    QT_TRANSLATE_NOOP("DeviceSettings", "Трех элементная"),
    QT_TRANSLATE_NOOP("DeviceSettings", "Двух элементная"),
};

// The lookup key is the UTF-8 text itself, so the entries in kShownValues must match the
// selectors' texts exactly.
QString shown(const QString& text) {
    return QCoreApplication::translate("DeviceSettings", text.toUtf8().constData());
}

// A parity code outside PortSettings::kParityItems is shown as its number.
QString parityText(int p) {
    return shown(PortSettings::kParityItems.value(p, QString::number(p)));
}
QString brightnessText(int b) {
    return shown(kBrightnessItems.value(b, QString::number(b)));
}
QString schemeText(bool two) {
    return shown(QString::fromUtf8(two ? mainparamtext::kSchemeTwo : mainparamtext::kSchemeThree));
}
// The measured quantities' names are the catalogue's, translated in its own context.
QString parameterText(int code) {
    const QString t = ItemText(code);
    return t.isEmpty() ? QString::number(code)
                       : QStringLiteral("%1 (%2)")
                             .arg(QCoreApplication::translate("Catalogue", t.toUtf8().constData()))
                             .arg(code);
}
// The C locale keeps this text, which is also the row's comparison key, independent of the user's
// locale.
QString ratioText(float v) {
    return ratios::FormatFixed(double(v), 2, QLocale::c());
}
// One decimal place, and the text is also the comparison key: 12.34 and 12.26 both give "12.3" and
// compare equal.
QString percentText(double v) {
    return QString::number(v, 'f', 1);
}

}  // namespace

// Linear search; a rate not in kBauds, such as 57600, gives -1.
int SpeedIndexOf(int baud) {
    for (int i = 0; i < int(std::size(kBauds)); ++i)
        if (kBauds[i] == baud)
            return i;
    return -1;
}

// Any index outside the table, including -1, gives 0 rather than a rate.
int BaudOfSpeedIndex(int index) {
    return index >= 0 && index < int(std::size(kBauds)) ? kBauds[index] : 0;
}

int Settings::baud() const {
    return BaudOfSpeedIndex(word(MainWord::Speed));
}

// The kMainParameterWords words are copied only after DecodeMainParameterBlock accepts the block;
// on failure out is left untouched.
bool DecodeMain(Settings& out, const quint8* data, int length) {
    if (!DecodeMainParameterBlock(data, length))
        return false;
    for (int i = 0; i < kMainParameterWords; ++i)
        out.main[size_t(i)] = WordAt(data, i);
    return true;
}

// Same pattern as DecodeMain, for the displayed-parameter block.
bool DecodeDisplayed(Settings& out, const quint8* data, int length) {
    if (!DecodeDisplayedParameterBlock(data, length))
        return false;
    for (int i = 0; i < kDisplayedParameterWords; ++i)
        out.displayed[size_t(i)] = WordAt(data, i);
    return true;
}

// Needs at least the two bytes of one word, and keeps only the first word.
bool DecodeScheme(Settings& out, const quint8* data, int length) {
    if (data == nullptr || length < 2)
        return false;
    out.scheme = WordAt(data, 0);
    return true;
}

// Keeps the eight raw words next to the decoded values. Only the primary values, at indexes 0 and
// 2, are then scaled by ratios::kPrimaryReadFactor; the secondary values stay as decoded.
bool DecodeRatios(Settings& out, const quint8* data, int length) {
    const std::optional<ratios::RatedValues> v = ratios::DecodeRatioBlock(data, length);
    if (!v)
        return false;
    for (int i = 0; i < 8; ++i)
        out.ratioWords[size_t(i)] = WordAt(data, i);
    out.ratios = *v;
    out.ratios[0] = float(double(out.ratios[0]) * ratios::kPrimaryReadFactor);
    out.ratios[2] = float(double(out.ratios[2]) * ratios::kPrimaryReadFactor);
    return true;
}

// Stores the first kFrameLength bytes of the reply as the raw frame beside the parsed settings.
bool DecodeRemote(Settings& out, const quint8* reply, int length) {
    const std::optional<remoteindicator::Settings> s = remoteindicator::ParseReply(reply, length);
    if (!s)
        return false;
    out.remote = *s;
    out.remoteFrame =
        QByteArray(reinterpret_cast<const char*>(reply), remoteindicator::kFrameLength);
    return true;
}

// Each section holds raw words plus named fields. Of the raw data, FromJson reads back only the
// ratio words and the remote frame; everything else is rebuilt from the named fields.
QByteArray ToJson(const Settings& s) {
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(kFormatName);
    root[QStringLiteral("formatVersion")] = kFormatVersion;
    root[QStringLiteral("readAt")] = s.readAt.toString(Qt::ISODateWithMs);
    root[QStringLiteral("deviceNumber")] = s.deviceNumber();
    root[QStringLiteral("programVersion")] = s.programVersion();

    QJsonObject m;
    m[QStringLiteral("raw")] = wordsArray(s.main);
    m[QStringLiteral("programVersion")] = int(s.word(MainWord::ProgramVersion));
    m[QStringLiteral("parameterCount")] = int(s.word(MainWord::ParameterCount));
    m[QStringLiteral("logicalNumber")] = int(s.word(MainWord::LogicalNumber));
    m[QStringLiteral("brightness")] = int(s.word(MainWord::Brightness));
    m[QStringLiteral("deviceNumber")] = int(s.word(MainWord::DeviceNumber));
    m[QStringLiteral("year")] = int(s.word(MainWord::Year));
    // The file holds the baud rate rather than the table index stored in the word; FromJson maps
    // the rate back to an index.
    m[QStringLiteral("speed")] = s.baud();
    m[QStringLiteral("parity")] = int(s.word(MainWord::Parity));
    m[QStringLiteral("scheme")] = int(s.word(MainWord::Scheme));
    m[QStringLiteral("variant")] = int(s.word(MainWord::Variant));
    root[QStringLiteral("mainParameters")] = m;

    QJsonObject d;
    d[QStringLiteral("raw")] = wordsArray(s.displayed);
    QJsonArray lines, exponents;
    for (int i = 0; i < kIndicatorLines; ++i) {
        // A line's parameter code is the low byte of its word. Reading the file back leaves the
        // high byte zero, since only "raw" keeps it.
        lines.append(int(s.displayed[size_t(i)] & 0xFF));
        exponents.append(int(s.displayed[size_t(kIndicatorLines + i)]));
    }
    d[QStringLiteral("lines")] = lines;
    d[QStringLiteral("exponents")] = exponents;
    root[QStringLiteral("displayedParameters")] = d;

    QJsonObject sc;
    sc[QStringLiteral("raw")] = QJsonArray{int(s.scheme)};
    sc[QStringLiteral("twoElement")] = s.twoElement();
    root[QStringLiteral("scheme")] = sc;

    QJsonObject r;
    r[QStringLiteral("raw")] = wordsArray(s.ratioWords);
    r[QStringLiteral("primaryVoltage")] = forFile(s.ratios[0]);
    r[QStringLiteral("secondaryVoltage")] = forFile(s.ratios[1]);
    r[QStringLiteral("primaryCurrent")] = forFile(s.ratios[2]);
    r[QStringLiteral("secondaryCurrent")] = forFile(s.ratios[3]);
    root[QStringLiteral("ratios")] = r;

    // With no remote-indicator settings, an explicit null is written; FromJson treats null like a
    // missing section.
    if (s.remote) {
        QJsonObject ri;
        // The frame is written as space-separated hex; QByteArray::fromHex skips the spaces when
        // the file is read.
        ri[QStringLiteral("raw")] = QString::fromLatin1(s.remoteFrame.toHex(' '));
        QJsonArray rl;
        for (const remoteindicator::Line& l : s.remote->lines) {
            QJsonObject o;
            o[QStringLiteral("parameter")] = l.code;
            o[QStringLiteral("overPercent")] = forFile(float(l.overPercent));
            o[QStringLiteral("underPercent")] = forFile(float(l.underPercent));
            rl.append(o);
        }
        ri[QStringLiteral("lines")] = rl;
        ri[QStringLiteral("scheme")] = s.remote->scheme;
        root[QStringLiteral("remoteIndicator")] = ri;
    } else {
        root[QStringLiteral("remoteIndicator")] = QJsonValue::Null;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Syntax, object-type and format-name problems return at once with their own message. After those
// checks every problem goes into the shared string e, and only the first is reported at the end,
// with no partial Settings returned.
std::optional<Settings> FromJson(const QByteArray& json, QString* error) {
    QString e;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // A document that parses but holds an array has no parse error, hence the second message.
    if (doc.isNull() || !doc.isObject()) {
        *error =
            pe.error != QJsonParseError::NoError
                ? QCoreApplication::translate("DeviceSettings", "Файл повреждён: %1 (позиция %2)")
                      .arg(pe.errorString())
                      .arg(pe.offset)
                : QCoreApplication::translate("DeviceSettings",
                                              "Файл повреждён: нет объекта настроек");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    // A missing or non-string "format" reads as empty and is refused like a wrong name.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName)) {
        *error = QCoreApplication::translate("DeviceSettings",
                                             "Поле «format»: это не файл настроек прибора Tervex");
        return std::nullopt;
    }
    Reader top(root, {}, &e);
    // Any version from 1 up passes the range check. A version above kFormatVersion is then refused
    // with both numbers; an older version is read with the same field rules.
    const int version = top.integer(QStringLiteral("formatVersion"), 1, 1 << 30);
    if (top.ok() && version > kFormatVersion) {
        *error =
            QCoreApplication::translate("DeviceSettings",
                                        "Поле «formatVersion»: файл версии %1 записан более новой "
                                        "программой; эта программа читает версию %2")
                .arg(version)
                .arg(kFormatVersion);
        return std::nullopt;
    }

    Settings s;
    // A missing or malformed readAt yields an invalid QDateTime. It is refused only if nothing was
    // refused before it.
    const QString readAt = root.value(QStringLiteral("readAt")).toString();
    s.readAt = QDateTime::fromString(readAt, Qt::ISODateWithMs);
    if (top.ok() && !s.readAt.isValid())
        top.refuse(QStringLiteral("readAt"),
                   QCoreApplication::translate("DeviceSettings", "не дата и время"));

    // m is built even when mainParameters was refused; its reads are skipped because top.ok() sees
    // the shared error.
    Reader m(top.object(QStringLiteral("mainParameters")), QStringLiteral("mainParameters"), &e);
    if (top.ok()) {
        // Every read returns a value within its range (min on refusal), so the cast to quint16
        // cannot wrap.
        auto set = [&s](MainWord w, int v) { s.main[size_t(w)] = quint16(v); };
        set(MainWord::ProgramVersion, m.integer(QStringLiteral("programVersion"), 0, 65535));
        set(MainWord::ParameterCount, m.integer(QStringLiteral("parameterCount"), 0, 65535));
        set(MainWord::LogicalNumber, m.integer(QStringLiteral("logicalNumber"), 1, 247));
        set(MainWord::Brightness,
            m.integer(QStringLiteral("brightness"), 0, int(kBrightnessItems.size()) - 1));
        set(MainWord::DeviceNumber, m.integer(QStringLiteral("deviceNumber"), 0, 65535));
        set(MainWord::Year, m.integer(QStringLiteral("year"), 0, 65535));
        // The rate is read with a broad range first, so the message can name the rejected rate.
        // 38400 is in kBauds for decoding, but the 19200 cap refuses it here. On refusal, max(0,
        // -1) stores index 0, and the shared error means no Settings is returned.
        const int baud = m.integer(QStringLiteral("speed"), 0, 1 << 30);
        // Only a speed the window itself accepts: the device would be lost otherwise.
        if (m.ok() && (SpeedIndexOf(baud) < 0 || baud > 19200))
            m.refuse(QStringLiteral("speed"),
                     QCoreApplication::translate(
                         "DeviceSettings", "скорость %1 не из списка 1200, 2400, 4800, 9600, 19200")
                         .arg(baud));
        set(MainWord::Speed, std::max(0, SpeedIndexOf(baud)));
        set(MainWord::Parity, m.integer(QStringLiteral("parity"), 0, 2));
        set(MainWord::Scheme, m.integer(QStringLiteral("scheme"), 0, 65535));
        set(MainWord::Variant, m.integer(QStringLiteral("variant"), 0, 65535));
    }

    // Each later section is looked up only while no refusal exists; otherwise an empty object is
    // passed and no further lookups run.
    Reader d(top.ok() ? top.object(QStringLiteral("displayedParameters")) : QJsonObject(),
             QStringLiteral("displayedParameters"), &e);
    if (top.ok()) {
        // Both arrays need kIndicatorLines entries. Codes fill the first words and exponents the
        // words after them, matching ToJson's layout.
        const QJsonArray lines = d.array(QStringLiteral("lines"), kIndicatorLines);
        const QJsonArray exps =
            d.ok() ? d.array(QStringLiteral("exponents"), kIndicatorLines) : QJsonArray();
        for (int i = 0; d.ok() && i < kIndicatorLines; ++i) {
            s.displayed[size_t(i)] =
                quint16(d.element(lines, QStringLiteral("lines"), i, 0, kParameterCount - 1));
            s.displayed[size_t(kIndicatorLines + i)] =
                quint16(d.element(exps, QStringLiteral("exponents"), i, 0, 65535));
        }
    }

    Reader sc(top.ok() ? top.object(QStringLiteral("scheme")) : QJsonObject(),
              QStringLiteral("scheme"), &e);
    if (top.ok())
        s.scheme = sc.boolean(QStringLiteral("twoElement")) ? 1 : 0;

    Reader r(top.ok() ? top.object(QStringLiteral("ratios")) : QJsonObject(),
             QStringLiteral("ratios"), &e);
    if (top.ok()) {
        s.ratios[0] = r.positive(QStringLiteral("primaryVoltage"));
        s.ratios[1] = r.positive(QStringLiteral("secondaryVoltage"));
        s.ratios[2] = r.positive(QStringLiteral("primaryCurrent"));
        s.ratios[3] = r.positive(QStringLiteral("secondaryCurrent"));
        // Raw ratio words are taken unchecked. A short array leaves the later words as a
        // default-constructed Settings holds them, and a non-number entry becomes 0.
        const QJsonArray raw = r.raw().value(QStringLiteral("raw")).toArray();
        for (int i = 0; i < 8 && i < raw.size(); ++i)
            s.ratioWords[size_t(i)] = quint16(raw.at(i).toInt());
    }

    // Null and missing both mean no remote indicator and leave s.remote empty; any other value
    // must be an object.
    const QJsonValue remote = root.value(QStringLiteral("remoteIndicator"));
    if (top.ok() && !remote.isNull() && !remote.isUndefined()) {
        Reader ri(top.object(QStringLiteral("remoteIndicator")), QStringLiteral("remoteIndicator"),
                  &e);
        remoteindicator::Settings rs;
        const QJsonArray lines = ri.array(QStringLiteral("lines"), remoteindicator::kLineCount);
        for (int i = 0; ri.ok() && i < remoteindicator::kLineCount; ++i) {
            if (!lines.at(i).isObject()) {
                ri.refuse(QStringLiteral("lines[%1]").arg(i),
                          QCoreApplication::translate("DeviceSettings", "должно быть объектом"));
                break;
            }
            // Errors get the nested path, e.g. "remoteIndicator.lines[1].overPercent".
            Reader l(lines.at(i).toObject(), ri.path(QStringLiteral("lines[%1]").arg(i)), &e);
            auto& line = rs.lines[size_t(i)];
            line.code = l.integer(QStringLiteral("parameter"), remoteindicator::kNone,
                                  remoteindicator::kLastCode);
            line.overPercent = l.percent(QStringLiteral("overPercent"));
            line.underPercent = l.percent(QStringLiteral("underPercent"));
        }
        if (ri.ok())
            rs.scheme = ri.integer(QStringLiteral("scheme"), remoteindicator::kNone,
                                   remoteindicator::kThreeElement);
        // rs is stored only when every line and the scheme passed. The raw frame is decoded from
        // hex without checks and may be empty or of any length.
        if (ri.ok()) {
            s.remote = rs;
            s.remoteFrame =
                QByteArray::fromHex(ri.raw().value(QStringLiteral("raw")).toString().toLatin1());
        }
    }

    if (!e.isEmpty()) {
        *error = e;
        return std::nullopt;
    }
    return s;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
// write leaves any existing file as it was.
bool SaveFile(const Settings& s, const QString& path, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QCoreApplication::translate("DeviceSettings", "Не удалось создать файл %1: %2")
                     .arg(path, f.errorString());
        return false;
    }
    const QByteArray json = ToJson(s);
    if (f.write(json) != json.size() || !f.commit()) {
        *error = QCoreApplication::translate("DeviceSettings", "Не удалось записать файл %1: %2")
                     .arg(path, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

// The size limit is checked after open, so a missing file reports the open error, and before
// reading, so an oversized file is never loaded.
std::optional<Settings> LoadFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("DeviceSettings", "Не удалось открыть файл %1: %2")
                     .arg(path, f.errorString());
        return std::nullopt;
    }
    if (f.size() > kMaxFileSize) {
        *error = QCoreApplication::translate("DeviceSettings",
                                             "Файл %1 слишком велик для файла настроек")
                     .arg(path);
        return std::nullopt;
    }
    return FromJson(f.readAll(), error);
}

namespace {

// A value of a comparison row: what is compared (the number the device holds) and what is shown.
struct Value {
    QString key;
    QString text;
    // False only for absent(). Rows differ when presence differs, even if the keys match.
    bool present = true;
};

Value number(qint64 v) {
    const QString t = QString::number(v);
    return {t, t};
}
Value numeric(const QString& t) {
    return {t, t};
}
// The key is the numeric code, so two codes that share a translated word still differ; the text is
// only what is shown.
Value coded(int code, const QString& text) {
    return {QString::number(code), text};
}
// Key and text are both the dash; present = false is what marks the value as missing.
Value absent() {
    return {dash(), dash(), false};
}

}  // namespace

// Rows differ by the values the device holds, never by their shown words: two parities or
// two brightness levels may share a word in some language.
QList<Row> Compare(const Settings& file, const Settings& device) {
    QList<Row> rows;
    // Each row keeps the field path, label, both texts, whether it differs, the write item, and
    // whether the file side has a value.
    auto add = [&rows](const QString& field, const QString& label, const Value& f, const Value& d,
                       Item item) {
        rows.append({field, label, f.text, d.text, f.key != d.key || f.present != d.present, item,
                     f.present});
    };
    auto label = [](const char* text) {
        return QCoreApplication::translate("DeviceSettings", text);
    };
    // Plain words compare and show as their decimal value.
    auto word = [](const Settings& s, MainWord w) { return number(s.word(w)); };
    auto parity = [](const Settings& s) { return coded(s.parity(), parityText(s.parity())); };
    auto brightness = [](const Settings& s) {
        const int b = s.word(MainWord::Brightness);
        return coded(b, brightnessText(b));
    };
    auto parameter = [](int code) { return coded(code, parameterText(code)); };
    auto scheme = [](bool two) { return coded(two ? 1 : 0, schemeText(two)); };
    add(QStringLiteral("mainParameters.deviceNumber"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Номер прибора")),
        word(file, MainWord::DeviceNumber), word(device, MainWord::DeviceNumber), Item::None);
    add(QStringLiteral("mainParameters.programVersion"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Версия программы")),
        word(file, MainWord::ProgramVersion), word(device, MainWord::ProgramVersion), Item::None);
    add(QStringLiteral("mainParameters.parameterCount"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Количество измеряемых параметров")),
        word(file, MainWord::ParameterCount), word(device, MainWord::ParameterCount), Item::None);
    add(QStringLiteral("mainParameters.variant"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Версия прибора")), word(file, MainWord::Variant),
        word(device, MainWord::Variant), Item::None);
    add(QStringLiteral("mainParameters.logicalNumber"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Логический номер")),
        word(file, MainWord::LogicalNumber), word(device, MainWord::LogicalNumber),
        Item::LogicalNumber);
    // Speed compares rates through baud(), so a word outside the table shows as 0 on its side.
    add(QStringLiteral("mainParameters.speed"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Скорость")), number(file.baud()),
        number(device.baud()), Item::Speed);
    add(QStringLiteral("mainParameters.parity"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Паритет")), parity(file), parity(device),
        Item::Parity);
    add(QStringLiteral("mainParameters.year"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Год выпуска")), word(file, MainWord::Year),
        word(device, MainWord::Year), Item::Year);
    add(QStringLiteral("mainParameters.brightness"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Яркость")), brightness(file), brightness(device),
        Item::Brightness);
    // Only the low byte of each line word is compared, so exponents and high bytes never mark a
    // row as different.
    for (int i = 0; i < kIndicatorLines; ++i)
        add(QStringLiteral("displayedParameters.lines[%1]").arg(i),
            label(QT_TRANSLATE_NOOP("DeviceSettings", "Строка индикатора %1")).arg(i + 1),
            parameter(file.displayed[size_t(i)] & 0xFF),
            parameter(device.displayed[size_t(i)] & 0xFF), Item::DisplayedParameters);
    // ItemName's text for Item::Ratios covers both the connection scheme and the ratios, so this
    // row shares that item.
    add(QStringLiteral("scheme.twoElement"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Схема подключения")), scheme(file.twoElement()),
        scheme(device.twoElement()), Item::Ratios);
    const char* const ratioFields[] = {"primaryVoltage", "secondaryVoltage", "primaryCurrent",
                                       "secondaryCurrent"};
    const char* const ratioLabels[] = {
        QT_TRANSLATE_NOOP("DeviceSettings", "Напряжение ТН, первичное"),
        QT_TRANSLATE_NOOP("DeviceSettings", "Напряжение ТН, вторичное"),
        QT_TRANSLATE_NOOP("DeviceSettings", "Ток ТТ, первичный"),
        QT_TRANSLATE_NOOP("DeviceSettings", "Ток ТТ, вторичный")};
    for (size_t i = 0; i < 4; ++i)
        add(QStringLiteral("ratios.") + QLatin1String(ratioFields[i]), label(ratioLabels[i]),
            numeric(ratioText(file.ratios[i])), numeric(ratioText(device.ratios[i])), Item::Ratios);
    // A side without remote settings gives absent() for every remote row. A device that has them
    // compared with a file that lacks them marks the rows as different, but ItemsToWrite does not
    // take them, because inFile is false.
    auto remote = [](const Settings& s,
                     const std::function<Value(const remoteindicator::Settings&)>& f) {
        return s.remote ? f(*s.remote) : absent();
    };
    for (int i = 0; i < remoteindicator::kLineCount; ++i) {
        const QString n = QString::number(i + 1);
        const size_t k = size_t(i);
        // The line index is captured by value, so each lambda reads its own line.
        auto code = [k, parameter](const remoteindicator::Settings& r) {
            return parameter(r.lines[k].code);
        };
        auto over = [k](const remoteindicator::Settings& r) {
            return numeric(percentText(r.lines[k].overPercent));
        };
        auto under = [k](const remoteindicator::Settings& r) {
            return numeric(percentText(r.lines[k].underPercent));
        };
        add(QStringLiteral("remoteIndicator.lines[%1].parameter").arg(i),
            label(QT_TRANSLATE_NOOP("DeviceSettings", "Выносной индикатор, строка %1")).arg(n),
            remote(file, code), remote(device, code), Item::RemoteIndicator);
        add(QStringLiteral("remoteIndicator.lines[%1].overPercent").arg(i),
            label(QT_TRANSLATE_NOOP("DeviceSettings",
                                    "Выносной индикатор, строка %1, верхняя уставка, %"))
                .arg(n),
            remote(file, over), remote(device, over), Item::RemoteIndicator);
        add(QStringLiteral("remoteIndicator.lines[%1].underPercent").arg(i),
            label(QT_TRANSLATE_NOOP("DeviceSettings",
                                    "Выносной индикатор, строка %1, нижняя уставка, %"))
                .arg(n),
            remote(file, under), remote(device, under), Item::RemoteIndicator);
    }
    // kNone is shown as its own word, keyed by its code. Any other value goes through scheme(),
    // which shows every value other than kTwoElement as three-element.
    auto remoteScheme = [scheme, label](const remoteindicator::Settings& r) {
        return r.scheme == remoteindicator::kNone
                   ? coded(r.scheme, label(QT_TRANSLATE_NOOP("DeviceSettings", "не задана")))
                   : scheme(r.scheme == remoteindicator::kTwoElement);
    };
    add(QStringLiteral("remoteIndicator.scheme"),
        label(QT_TRANSLATE_NOOP("DeviceSettings", "Выносной индикатор, схема")),
        remote(file, remoteScheme), remote(device, remoteScheme), Item::RemoteIndicator);
    return rows;
}

// Each item appears once, and only for rows that differ, belong to a writable item and have a file
// value. The result is sorted in the enum's order, so the write order does not depend on row
// order.
QList<Item> ItemsToWrite(const QList<Row>& rows) {
    QList<Item> items;
    for (const Row& r : rows) {
        // Nothing to write where the file has no value (the remote indicator was absent).
        if (r.differs && r.item != Item::None && r.inFile && !items.contains(r.item))
            items.append(r.item);
    }
    std::sort(items.begin(), items.end());
    return items;
}

// Item::None has no name and gives an empty string.
QString ItemName(Item item) {
    switch (item) {
        case Item::DisplayedParameters:
            return QCoreApplication::translate("DeviceSettings", "отображаемые параметры");
        case Item::Brightness:
            return QCoreApplication::translate("DeviceSettings", "яркость");
        case Item::Year:
            return QCoreApplication::translate("DeviceSettings", "год выпуска");
        case Item::Ratios:
            return QCoreApplication::translate("DeviceSettings",
                                               "схема подключения и коэффициенты трансформации");
        case Item::RemoteIndicator:
            return QCoreApplication::translate("DeviceSettings", "настройки выносного индикатора");
        case Item::Speed:
            return QCoreApplication::translate("DeviceSettings", "скорость");
        case Item::Parity:
            return QCoreApplication::translate("DeviceSettings", "паритет");
        case Item::LogicalNumber:
            return QCoreApplication::translate("DeviceSettings", "логический номер");
        case Item::None:
            break;
    }
    return {};
}

// A header, then one tab-separated line per row; the last column stays empty for equal rows.
QString RowsAsText(const QList<Row>& rows) {
    QString out =
        QCoreApplication::translate("DeviceSettings", "Параметр\tВ файле\tВ приборе\tРазличие\n");
    for (const Row& r : rows)
        out += QStringLiteral("%1\t%2\t%3\t%4\n")
                   .arg(r.label, r.fileValue, r.deviceValue,
                        r.differs ? QCoreApplication::translate("DeviceSettings", "отличается")
                                  : QString());
    return out;
}

}  // namespace devicesettings

#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

#include "settings/mainparameters.h"
#include "settings/ratios.h"
#include "settings/remoteindicator.h"

// Everything a backup holds of one transducer, its settings file, and the comparison of two
// sets of settings. Widget-free and independent of the link: the reading and writing over the
// line is SettingsTransfer (service/settingstransfer.h).
//
// The file is JSON (UTF-8, indented), one object:
//   "format": "tervex-settings", "formatVersion": 1, "readAt": ISO 8601 local time,
//   "deviceNumber", "programVersion"   (repeated at the top for a reader's eye)
//   "mainParameters":      { "raw": [10 words], "programVersion", "parameterCount",
//                            "logicalNumber", "brightness", "deviceNumber", "year",
//                            "speed" (baud), "parity" (0 none, 1 odd, 2 even), "scheme",
//                            "variant" }
//   "displayedParameters": { "raw": [6 words], "lines": [3 parameter codes],
//                            "exponents": [3] }
//   "scheme":              { "raw": [1 word], "twoElement": bool }
//   "ratios":              { "raw": [8 words], "primaryVoltage", "secondaryVoltage",
//                            "primaryCurrent", "secondaryCurrent" }   (as a write sends them:
//                            the device reads a primary back as 1.3 times the value written)
//   "remoteIndicator":     null, or { "raw": hex of the 65-byte frame,
//                            "lines": [3 x { "parameter", "overPercent", "underPercent" }],
//                            "scheme": 0 two-element, 1 three-element }
// The named values are what a restore writes; the raw words are kept beside them for a reader
// and are not read back. A file with a newer formatVersion, a damaged file and a value out of
// range are refused with a message naming the field ("mainParameters.speed").
namespace devicesettings {

constexpr int kFormatVersion = 1;
inline const char* const kFormatName = "tervex-settings";

struct Settings {
    QDateTime readAt;
    std::array<quint16, kMainParameterWords> main{};
    std::array<quint16, kDisplayedParameterWords> displayed{};
    quint16 scheme = 0;
    std::array<quint16, 8> ratioWords{};  // the rated-value block as read
    ratios::RatedValues ratios{};         // as written: primaries are the read value / 1.3
    std::optional<remoteindicator::Settings> remote;
    QByteArray remoteFrame;  // the remote indicator's reply as read (empty when absent)

    quint16 word(MainWord w) const { return main[size_t(w)]; }
    int deviceNumber() const { return word(MainWord::DeviceNumber); }
    int programVersion() const { return word(MainWord::ProgramVersion); }
    int logicalNumber() const { return word(MainWord::LogicalNumber); }
    int baud() const;  // the speed word as baud, 0 for an index outside the list
    int parity() const { return word(MainWord::Parity); }
    bool twoElement() const { return scheme != 0; }
};

// The speed word of the main block (0 = 1200 ... 5 = 38400) and back; -1 / 0 outside.
int SpeedIndexOf(int baud);
int BaudOfSpeedIndex(int index);

// Fills `out` from the replies' data areas (after the byte count); false when one is short.
bool DecodeMain(Settings& out, const quint8* data, int length);
bool DecodeDisplayed(Settings& out, const quint8* data, int length);
bool DecodeScheme(Settings& out, const quint8* data, int length);
bool DecodeRatios(Settings& out, const quint8* data, int length);
// The remote indicator's whole 65-byte reply.
bool DecodeRemote(Settings& out, const quint8* reply, int length);

QByteArray ToJson(const Settings& s);
// nullopt with `error` naming the field (or the file's fault) when the text is refused.
std::optional<Settings> FromJson(const QByteArray& json, QString* error);

// Written to a temporary file beside `path` and renamed over it, so that a failure leaves no
// partial file behind (and an older file of that name intact). False with `error` on failure.
bool SaveFile(const Settings& s, const QString& path, QString* error);
std::optional<Settings> LoadFile(const QString& path, QString* error);

// What a restore would write for a row, in the order it writes them (speed, parity and the
// logical number last: after those the device answers elsewhere).
enum class Item {
    DisplayedParameters,  // code 12, the three parameter codes
    Brightness,           // code 13 at 518
    Year,                 // code 13 at 522
    Ratios,               // the scheme and the four rated values with their store (one chain)
    RemoteIndicator,      // code 6, the remote indicator's frame
    Speed,                // code 13 at 524
    Parity,               // code 13 at 526
    LogicalNumber,        // code 13 at 516
    None,                 // shown, never written (device number, versions, exponents)
};

struct Row {
    QString field;  // the file's field name, "mainParameters.year"
    QString label;  // the operator's name of the setting
    QString fileValue;
    QString deviceValue;
    bool differs = false;  // by the values held, whatever words show them
    Item item = Item::None;
    bool inFile = true;  // false where the file has no value ("—")
};

// One row per setting, in the file's order. A remote indicator absent on one side shows "—".
QList<Row> Compare(const Settings& file, const Settings& device);
// The items a restore writes for `rows`, each once, in the restore order.
QList<Item> ItemsToWrite(const QList<Row>& rows);
QString ItemName(Item item);

// The table as tab-separated text with a header line, for the clipboard and a .txt file.
QString RowsAsText(const QList<Row>& rows);

}  // namespace devicesettings

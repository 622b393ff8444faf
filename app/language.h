#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class IniFile;
class QCoreApplication;
class QLocale;

// The language the programs speak. Russian is the texts as written in the sources; English
// comes from translations/tervex_en.ts, compiled into the programs. Numbers, stored files and
// what goes on the wire are the same in both.
enum class Language { Russian, English };

namespace language {

// "ru" and "en", as --lang and the configuration file spell them (any case).
std::optional<Language> fromCode(QStringView code);
QString code(Language language);

// The option --lang among a program's arguments, as "--lang en" or "--lang=en"; the last one
// given counts.
struct Option {
    std::optional<Language> language;  // none when the option is not given
    QString error;                     // a missing or unknown value: what to tell the operator
};
// Finds the option and removes it from `arguments`, so that a parser of its own that does not
// know it sees the rest (arguments[0] is the program and is never taken).
Option takeOption(QStringList& arguments);

// The choice stored in the configuration file (section "Язык", key "Язык"); none when it is
// missing, unknown or the file cannot be read.
std::optional<Language> stored(const IniFile& ini);
// False, with the reason in ini.error(), when it could not be written.
bool store(IniFile& ini, Language language);

// --lang, then the configuration file, then the system locale: English only for a locale
// whose language is English, so C and POSIX stay Russian.
Language choose(std::optional<Language> commandLine, const IniFile& ini, const QLocale& system);

// Installs the program's English texts, or for Russian Qt's own Russian texts of its standard
// dialogs, replacing what an earlier call installed, and makes `language` the one in effect.
// False when a translation could not be loaded; the texts then stay as written.
bool install(QCoreApplication& app, Language language);
// What the last install() put in effect; Russian before any.
Language current();

}  // namespace language

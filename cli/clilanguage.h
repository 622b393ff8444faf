#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The language of tervex-cli's texts. The program has no window and no [Язык] of its own: it
// follows --lang, else the system's locale, so that a script's messages do not change when
// somebody switches the window's language.
namespace cli {

enum class Language { Russian, English };

// --lang as given. It is looked for before the arguments are parsed, because the help and every
// message already depend on it.
struct LanguageArgument {
    bool given = false;
    QString value;
    std::optional<Language> language;  // empty when the value is neither ru nor en
};
// `args` as the program got them, the program name first. The last --lang counts, as for any
// option given twice; nothing after "--" is an option.
LanguageArgument FindLanguageArgument(const QStringList& args);
std::optional<Language> LanguageOf(const QString& value);

// English when the locale's language (LC_ALL, LC_MESSAGES, LANG, LANGUAGE) is English,
// Russian otherwise.
Language SystemLanguage();

// Installs the translator of `language` through the helper both programs share
// (app/language.h): the English texts built into the programs, or for Russian, the language of
// the source texts, Qt's own Russian. False when the English texts cannot be loaded.
bool InstallLanguage(Language language);

}  // namespace cli

/*
 * Turns the --lang option or the system locale into one of two languages and installs that
 * language's translator. FindLanguageArgument scans the arguments after the program name and stops
 * at "--". Every --lang it meets overwrites the earlier one. InstallLanguage passes the choice to
 * the shared language helper.
 */
#include "cli/clilanguage.h"

#include "app/language.h"

#include <QCoreApplication>
#include <QLocale>

namespace cli {

std::optional<Language> LanguageOf(const QString& value) {
    // The value is trimmed and lowercased, so " EN" selects English; anything other than ru or en
    // gives nullopt.
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("ru"))
        return Language::Russian;
    if (v == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

LanguageArgument FindLanguageArgument(const QStringList& args) {
    LanguageArgument found;
    static const QString option = QStringLiteral("--lang");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == option) {
            found.given = true;
            // A trailing "--lang" with nothing after it yields an empty value: given is true but
            // language stays empty. The ++i keeps the value from being read as an option.
            found.value = args.value(i + 1);
            ++i;
        } else if (a.startsWith(option + QLatin1Char('='))) {
            found.given = true;
            found.value = a.mid(option.size() + 1);
        } else {
            continue;
        }
        found.language = LanguageOf(found.value);
    }
    return found;
}

Language SystemLanguage() {
    return QLocale::system().language() == QLocale::English ? Language::English : Language::Russian;
}

bool InstallLanguage(Language language) {
    // The English of both programs is built into the core library (translations/tervex_en.ts).
    const bool loaded = language::install(
        *QCoreApplication::instance(),
        language == Language::English ? ::Language::English : ::Language::Russian);
    // Russian counts as installed even when loading failed, since the source texts are Russian.
    return language == Language::Russian || loaded;
}

}  // namespace cli

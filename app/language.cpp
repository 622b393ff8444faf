/*
 * Picks the program's language and puts its translations in place. takeOption strips --lang from
 * the arguments, choose ranks that result above the configuration file's entry and the system
 * locale, and install swaps the translators. The translators it installed are kept in a
 * function-local list so that the next call can remove and delete them. The language in effect
 * lives in a function-local static that install sets and current reads.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "app/inifile.h"
#include "app/qttranslations.h"

namespace language {
namespace {

const QString kSection = QStringLiteral("Язык");
const QString kKey = QStringLiteral("Язык");
const QString kOption = QStringLiteral("--lang");

Language& inEffect() {
    static Language l = Language::Russian;
    return l;
}

// The translators of the last install(), removed by the next.
QList<QTranslator*>& installed() {
    static QList<QTranslator*> list;
    return list;
}

// The language is what went wrong, so the message says it in both.
QString badValue(const QString& value) {
    return QStringLiteral(
               "Неизвестный язык «%1»: укажите --lang ru или --lang en / "
               "Unknown language \"%1\": use --lang ru or --lang en")
        .arg(value);
}

}  // namespace

std::optional<Language> fromCode(QStringView code) {
    if (code.compare(u"ru", Qt::CaseInsensitive) == 0)
        return Language::Russian;
    if (code.compare(u"en", Qt::CaseInsensitive) == 0)
        return Language::English;
    return std::nullopt;
}

QString code(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
}

Option takeOption(QStringList& arguments) {
    Option option;
    // Starts at 1 so the program name is never taken. The index advances only past other
    // arguments, because a removal brings the next one to index i. Each match overwrites the
    // result, so "--lang en --lang=ru" ends as Russian.
    for (qsizetype i = 1; i < arguments.size();) {
        const QString& a = arguments[i];
        QString value;
        qsizetype taken = 1;
        if (a == kOption) {
            // A trailing --lang clears any language found earlier and sets the error. A later
            // valid --lang would replace both.
            if (i + 1 >= arguments.size()) {
                option.language.reset();
                option.error = QStringLiteral(
                    "После --lang нужен язык: укажите --lang ru или --lang en / "
                    "--lang needs a language: use --lang ru or --lang en");
                arguments.remove(i);
                continue;
            }
            value = arguments[i + 1];
            taken = 2;
        } else if (a.startsWith(kOption + u'=')) {
            value = a.mid(kOption.size() + 1);
        } else {
            ++i;
            continue;
        }
        option.language = fromCode(value);
        option.error = option.language ? QString() : badValue(value);
        arguments.remove(i, taken);
    }
    return option;
}

std::optional<Language> stored(const IniFile& ini) {
    // A missing key or an unreadable file gives the empty default, which fromCode turns into none.
    // Trimming lets " en " count.
    return fromCode(ini.readString(kSection, kKey, QString()).trimmed());
}

bool store(IniFile& ini, Language language) {
    return ini.writeString(kSection, kKey, code(language));
}

Language choose(std::optional<Language> commandLine, const IniFile& ini, const QLocale& system) {
    if (commandLine)
        return *commandLine;
    if (const std::optional<Language> s = stored(ini))
        return *s;
    return system.language() == QLocale::English ? Language::English : Language::Russian;
}

bool install(QCoreApplication& app, Language language) {
    // The previous call's translators go first, so switching back and forth never leaves both
    // languages installed.
    for (QTranslator* t : std::as_const(installed())) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    installed().clear();
    bool ok = true;
    if (language == Language::English) {
        // Qt's own texts are English without a translation.
        auto* t = new QTranslator(&app);
        ok = t->load(QStringLiteral(":/i18n/tervex_en.qm"));
        if (ok && QCoreApplication::installTranslator(t))
            installed() << t;
        else
            delete t;
    } else {
        QTranslator* t = InstallQtTranslations(app);
        ok = t != nullptr;
        if (t)
            installed() << t;
    }
    // Set even when loading failed, so current() reports the choice while the texts stay as
    // written.
    inEffect() = language;
    return ok;
}

Language current() {
    return inEffect();
}

}  // namespace language

/*
 * Loads Qt's Russian "qtbase" translation from the given folder, or Qt's own translations path
 * when none is given, and installs it on the application.
 */
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& directory) {
    const QString dir =
        directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
    auto* translator = new QTranslator(&app);
    // "qtbase" carries the texts of the widgets and dialogs the program uses.
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          dir)) {
        // A failed load deletes the translator, so the application keeps no unused child and
        // nothing is installed.
        delete translator;
        return nullptr;
    }
    app.installTranslator(translator);
    return translator;
}

#pragma once
#include <QString>

class QCoreApplication;
class QTranslator;

// Qt's own Russian texts for the standard buttons and dialogs ("ОК", "Отмена"), so that they
// read like the rest of the window. Returns the installed translator (the application's
// child), or nullptr and changes nothing when the translation files are not installed.
// `directory` defaults to Qt's translations folder.
QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& directory = {});

#pragma once
// What the service dialog tests share: the device's answers to the window's settings read, a
// settings file to compare or restore, and pictures of the dialogs for the documentation.
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include "replies.h"
#include "service/devicesettings.h"
#include "windowbench.h"

namespace settingsread {

// With TERVEX_SCREENSHOT_DIR set, the dialog's picture for the documentation.
inline void snap(QWidget* dialog, const char* name) {
    const QString dir = qEnvironmentVariable("TERVEX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        dialog->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The device's answers to a settings read: main block, displayed parameters, the scheme word,
// ratios, and no remote indicator.
inline void answer(WindowBench& w, const QList<quint16>& main, quint16 scheme) {
    w.port->deliver(replies::read(main));
    QCoreApplication::processEvents();
    w.port->deliver(replies::read({0, 1, 2, 1, 1, 1}));
    QCoreApplication::processEvents();
    w.port->deliver(replies::read({scheme}));
    QCoreApplication::processEvents();
    w.port->deliver(replies::read(replies::floatWords({130.0f, 100.0f, 6.5f, 5.0f})));
    QCoreApplication::processEvents();
    w.clock.advance(3100);  // no remote indicator
    QCoreApplication::processEvents();
}

// A settings file at `path` with the scheme word `scheme`; the path, or the error if it could
// not be written.
inline QString writeFile(const QString& path, quint16 scheme) {
    devicesettings::Settings file;
    file.readAt = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    file.main = {201, 29, 1, 0, 1234, 2019, 3, 0, 0, 1};
    file.displayed = {0, 1, 2, 1, 1, 1};
    file.scheme = scheme;
    file.ratios = {100, 100, 5, 5};
    QString error;
    return devicesettings::SaveFile(file, path, &error) ? path : error;
}

}  // namespace settingsread

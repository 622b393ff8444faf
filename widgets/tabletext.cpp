/*
 * Helpers for tool windows with a text table: an event-filter step that sends the copy key to the
 * caller's copy function, and a save flow that suggests a time-stamped file name, asks for a path
 * and shows the saver's error in a box.
 */
#include "widgets/tabletext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>

#include "widgets/messagebox.h"

namespace tabletext {

bool TakeCopyKey(QObject* watched, const QObject* table, QEvent* event,
                 const std::function<void()>& copy) {
    if (watched != table ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        return false;
    // The ShortcutOverride is only accepted, so no shortcut claims the key; the copy runs once, on
    // the KeyPress that follows.
    if (event->type() == QEvent::KeyPress)
        copy();
    event->accept();
    return true;
}

void ChooseFileAndSave(QWidget* parent, const QString& stem, const QString& title,
                       const std::function<QString(const QString& path)>& saveTo) {
    const QString name =
        QStringLiteral("%1-%2.txt")
            .arg(stem, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    const QString path = QFileDialog::getSaveFileName(
        parent, title, name,
        QCoreApplication::translate("TableText", "Текст (*.txt);;Все файлы (*)"));
    // An empty path means the dialog was cancelled, so nothing is saved.
    if (path.isEmpty())
        return;
    const QString error = saveTo(path);
    if (!error.isEmpty())
        messagebox::ShowError(error, parent);
}

}  // namespace tabletext

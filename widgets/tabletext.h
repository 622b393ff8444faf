#pragma once
#include <QString>
#include <functional>

class QEvent;
class QObject;
class QWidget;

// What the tool windows with a text table (the traffic monitor, the journal of writes) share.
namespace tabletext {

// For a window's event filter: Ctrl+C on `table` runs `copy` (the table's own copy takes only
// the current cell) and is swallowed, also as a shortcut override so that no menu steals it.
// True when the event was taken.
bool TakeCopyKey(QObject* watched, const QObject* table, QEvent* event,
                 const std::function<void()>& copy);

// Asks where to save, offering "<stem>-<date>-<time>.txt", and saves through `saveTo`, which
// returns an error text or nothing; an error reaches the operator in a box.
void ChooseFileAndSave(QWidget* parent, const QString& stem, const QString& title,
                       const std::function<QString(const QString& path)>& saveTo);

}  // namespace tabletext

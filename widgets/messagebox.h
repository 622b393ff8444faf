#pragma once
#include <QString>
#include <functional>

class QComboBox;
class QWidget;

// Every operator message goes through here: a modal box with one OK button and no caption of
// the program's own. Tests install an answerer so that nothing blocks.
namespace messagebox {

using Answerer = std::function<void(const QString& text)>;

void Show(const QString& text, QWidget* parent = nullptr);
// The toolkit-level error report of a handler that could not finish.
void ShowError(const QString& text, QWidget* parent = nullptr);
// With an answerer installed, Show and ShowError call it instead of opening a box.
void SetAnswerer(Answerer answerer);

// A text whose box is already open is not shown a second time: a refusal repeated by a timer
// while the operator has not yet answered the first box stays one box. The answerer counts as
// open while it runs.
bool IsOpen(const QString& text);

// The window a box raised for `requested` is parented to. A disabled window (the main window
// while the value-entry dialog is open) cannot pass clicks to a box of its own, so the box
// goes to the active window, or to any shown window that takes input.
QWidget* ParentFor(QWidget* requested);

}  // namespace messagebox

// The refusal of a write whose value is missing or not valid; shown as
// QCoreApplication::translate("MessageBox", kIncorrectInformation).
inline const char* const kIncorrectInformation =
    QT_TRANSLATE_NOOP("MessageBox", "Информация не корректна");

// True when `list` has a selected item. Otherwise the operator is told
// "Информация не корректна" and false comes back: the caller sends nothing.
bool CheckSelection(const QComboBox* list, QWidget* parent = nullptr);

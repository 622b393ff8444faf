/*
 * Sends each operator message, once logged, to an installed answerer or else to a modal box with
 * one OK button. A set of texts shared with IsOpen holds each text while its box or answerer runs,
 * so a repeat is only logged; ParentFor keeps a box off a disabled window.
 */
#include "widgets/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSet>

Q_LOGGING_CATEGORY(lcMessages, "tervex.messages")

namespace messagebox {
namespace {
Answerer& answerer() {
    static Answerer a;
    return a;
}

QSet<QString>& openTexts() {
    static QSet<QString> texts;
    return texts;
}

void open(const QString& text, QMessageBox::Icon icon, QWidget* parent) {
    // The earlier call for this text has not returned yet.
    if (openTexts().contains(text)) {
        qCInfo(lcMessages) << "already shown:" << text;
        return;
    }
    qCInfo(lcMessages) << text;
    openTexts().insert(text);
    if (answerer()) {
        answerer()(text);
    } else {
        QMessageBox box(icon, QString(), text, QMessageBox::Ok, ParentFor(parent));
        box.exec();
    }
    openTexts().remove(text);
}

bool takesInput(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled();
}
}  // namespace

bool IsOpen(const QString& text) {
    return openTexts().contains(text);
}

QWidget* ParentFor(QWidget* requested) {
    QWidget* window = requested ? requested->window() : nullptr;
    // No window, or an enabled one: the requested widget itself is the parent.
    if (!window || window->isEnabled())
        return requested;
    if (QWidget* modal = QApplication::activeModalWidget(); takesInput(modal))
        return modal;
    if (QWidget* active = QApplication::activeWindow(); takesInput(active))
        return active;
    // Otherwise the first shown, enabled top-level other than the disabled window, with tool tips
    // and popups skipped; failing all, the requested widget.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isWindow() && takesInput(w) && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Popup)
            return w;
    }
    return requested;
}

void Show(const QString& text, QWidget* parent) {
    open(text, QMessageBox::NoIcon, parent);
}
void ShowError(const QString& text, QWidget* parent) {
    open(text, QMessageBox::Critical, parent);
}
void SetAnswerer(Answerer a) {
    answerer() = std::move(a);
}

}  // namespace messagebox

bool CheckSelection(const QComboBox* list, QWidget* parent) {
    // An index of -1 (nothing selected) or a null list brings the refusal.
    if (list && list->currentIndex() >= 0)
        return true;
    messagebox::Show(QCoreApplication::translate("MessageBox", kIncorrectInformation), parent);
    return false;
}

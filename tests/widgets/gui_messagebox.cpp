// The selection check that guards every write built from a selector.
#include <QComboBox>
#include <QtTest>

#include "messagebox_seam.h"
#include "widgets/messagebox.h"

class MessageBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void checkSelection();
    void sameTextOpenOnlyOnce();
    void boxOfADisabledWindowGoesToOneThatTakesInput();
};

void MessageBoxTest::checkSelection() {
    MessageRecorder messages;
    QComboBox box;
    box.setEditable(true);  // an editable selector may hold a text that is no item
    box.addItems({QStringLiteral("a"), QStringLiteral("b")});
    box.setCurrentIndex(0);
    QVERIFY(CheckSelection(&box));
    QVERIFY(messages.take().isEmpty());
    box.setCurrentIndex(-1);
    QVERIFY(!CheckSelection(&box));
    QCOMPARE(messages.take(), QStringList{QStringLiteral("Информация не корректна")});
    QVERIFY(!CheckSelection(nullptr));
    QCOMPARE(messages.take().size(), 1);
}

// While a box is open its event loop runs: a timer that raises the same refusal again must
// not stack a second box on it; another text still shows.
void MessageBoxTest::sameTextOpenOnlyOnce() {
    QStringList shown;
    bool raiseAgain = true;
    messagebox::SetAnswerer([&](const QString& text) {
        shown << text;
        QVERIFY(messagebox::IsOpen(text));
        if (std::exchange(raiseAgain, false)) {
            messagebox::Show(text);
            messagebox::ShowError(text);
            messagebox::Show(QStringLiteral("другое"));
        }
    });
    messagebox::Show(QStringLiteral("отказ"));
    QCOMPARE(shown, (QStringList{QStringLiteral("отказ"), QStringLiteral("другое")}));
    QVERIFY(!messagebox::IsOpen(QStringLiteral("отказ")));
    // Closed, the same text shows again.
    messagebox::Show(QStringLiteral("отказ"));
    QCOMPARE(shown.size(), 3);
    messagebox::SetAnswerer({});
}

void MessageBoxTest::boxOfADisabledWindowGoesToOneThatTakesInput() {
    QWidget main;
    QWidget dialog;
    main.show();
    QCOMPARE(messagebox::ParentFor(&main), &main);
    dialog.show();
    main.setEnabled(false);
    QCOMPARE(messagebox::ParentFor(&main), &dialog);
    QWidget child(&main);
    QCOMPARE(messagebox::ParentFor(&child), &dialog);
    QCOMPARE(messagebox::ParentFor(nullptr), nullptr);
}

QTEST_MAIN(MessageBoxTest)
#include "gui_messagebox.moc"

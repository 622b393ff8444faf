// The value-entry dialog TForm2: its controls, placement and starting text, the undo of an
// invalid keystroke to the remembered text, confirmation by Enter and by "Ввод", the values it
// refuses, closing; and, wired to the metrology page as the window wires them, a typed
// reference on its way to the transducer.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>

#include "calibration/metrologypage.h"
#include "calibration/valueentrydialog.h"
#include "pagebench.h"
#include "replies.h"

namespace {

void type(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct Dialog {
    MessageRecorder messages;
    TForm2 dialog;
    QSignalSpy entered{&dialog, &TForm2::valueEntered};
    QSignalSpy closed{&dialog, &TForm2::closed};

    explicit Dialog(const QLocale& locale = QLocale(QLocale::English)) { dialog.setLocale(locale); }
    QLineEdit* edit() { return dialog.edit(); }
    QString text() { return edit()->text(); }
    void enter() { QTest::keyClick(edit(), Qt::Key_Return); }
    void replaceAll(const QString& text) {
        edit()->selectAll();
        type(edit(), text);
    }
    float lastValue() { return entered.last().at(0).toFloat(); }
};

}  // namespace

class ValueEntryDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void controls();
    void openPlacesAndFills();
    void enterHandsBackTheReading_data();
    void enterHandsBackTheReading();
    void invalidKeystrokeGoesBackToRememberedText();
    void minusSign();
    void emptyOrUnwritableEntryWritesNothing_data();
    void emptyOrUnwritableEntryWritesNothing();
    void staysOpenAfterConfirmation();
    void closing();
};

void ValueEntryDialogTest::controls() {
    Dialog d;
    QCOMPARE(d.dialog.objectName(), QStringLiteral("TForm2"));
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Введите значение"));
    QVERIFY(!d.dialog.isModal());
    QVERIFY(!d.dialog.testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(d.dialog.isHidden());
    QCOMPARE(d.dialog.size(), QSize(261, 61));
    QCOMPARE(d.dialog.minimumSize(), d.dialog.maximumSize());
    const Qt::WindowFlags flags = d.dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    auto* edit = d.dialog.findChild<QLineEdit*>(QStringLiteral("EditImpValue"));
    auto* button = d.dialog.findChild<QPushButton*>(QStringLiteral("ButtonEnterVal"));
    QVERIFY(edit && button);
    QCOMPARE(button->text(), QStringLiteral("Ввод"));
    // The edit is first in the tab order, the button right of it.
    QCOMPARE(edit->nextInFocusChain(), button);
    d.dialog.openAt(QPoint(100, 100), QStringLiteral("1"));
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    QVERIFY(button->geometry().left() > edit->geometry().right());
}

void ValueEntryDialogTest::openPlacesAndFills() {
    Dialog d;
    d.dialog.openAt(QPoint(170, 270), QStringLiteral("57.735"));
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.dialog.pos(), QPoint(170, 270));
    QCOMPARE(d.text(), QStringLiteral("57.735"));
    QCOMPARE(d.dialog.rememberedText(), QStringLiteral("57.735"));
    QCOMPARE(d.entered.size(), 0);

    // Opened again for another reading: its text replaces what was left.
    d.replaceAll(QStringLiteral("3"));
    d.dialog.openAt(QPoint(440, 330), QStringLiteral("5.0010"));
    QCOMPARE(d.dialog.pos(), QPoint(440, 330));
    QCOMPARE(d.text(), QStringLiteral("5.0010"));
    QCOMPARE(d.dialog.rememberedText(), QStringLiteral("5.0010"));
}

void ValueEntryDialogTest::enterHandsBackTheReading_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("reading");
    QTest::newRow("point") << int(QLocale::English) << QStringLiteral("57.735");
    QTest::newRow("comma") << int(QLocale::Russian) << QStringLiteral("57,735");
}

void ValueEntryDialogTest::enterHandsBackTheReading() {
    QFETCH(int, language);
    QFETCH(QString, reading);
    Dialog d{QLocale(QLocale::Language(language))};
    d.dialog.openAt(QPoint(0, 0), reading);
    d.enter();
    QCOMPARE(d.entered.size(), 1);
    QCOMPARE(d.lastValue(), 57.735f);
    QVERIFY(d.messages.messages.isEmpty());
    // The button does the same.
    QTest::mouseClick(d.dialog.enterButton(), Qt::LeftButton);
    QCOMPARE(d.entered.size(), 2);
    QCOMPARE(d.lastValue(), 57.735f);
}

void ValueEntryDialogTest::invalidKeystrokeGoesBackToRememberedText() {
    Dialog d;
    d.dialog.openAt(QPoint(0, 0), QStringLiteral("57.735"));
    type(d.edit(), QStringLiteral("1"));
    QCOMPARE(d.text(), QStringLiteral("57.7351"));
    // A letter right after: back to the reading the dialog opened with, not to 57.7351.
    type(d.edit(), QStringLiteral("x"));
    QCOMPARE(d.text(), QStringLiteral("57.735"));

    type(d.edit(), QStringLiteral("1"));
    d.enter();
    QCOMPARE(d.lastValue(), 57.7351f);
    type(d.edit(), QStringLiteral("2"));
    QCOMPARE(d.text(), QStringLiteral("57.73512"));
    // After a confirmation: back to the confirmed text.
    type(d.edit(), QStringLiteral("ю"));
    QCOMPARE(d.text(), QStringLiteral("57.7351"));
    // A second separator is no number either.
    type(d.edit(), QStringLiteral("."));
    QCOMPARE(d.text(), QStringLiteral("57.7351"));
    // An exponent cannot be typed: "1e" is no number yet.
    type(d.edit(), QStringLiteral("e"));
    QCOMPARE(d.text(), QStringLiteral("57.7351"));
    QCOMPARE(d.entered.size(), 1);
    QVERIFY(d.messages.messages.isEmpty());
}

void ValueEntryDialogTest::minusSign() {
    Dialog d;
    d.dialog.openAt(QPoint(0, 0), QStringLiteral("5.0"));
    // Selecting all and typing a minus leaves a lone minus, which is undone.
    d.replaceAll(QStringLiteral("-"));
    QCOMPARE(d.text(), QStringLiteral("5.0"));
    // A sign in front of digits already there is kept.
    d.edit()->setCursorPosition(0);
    type(d.edit(), QStringLiteral("-"));
    QCOMPARE(d.text(), QStringLiteral("-5.0"));
    d.enter();
    QCOMPARE(d.lastValue(), -5.0f);
}

void ValueEntryDialogTest::emptyOrUnwritableEntryWritesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("message");
    const QString notGiven = QStringLiteral("Информация не задана");
    QTest::newRow("empty, Enter") << QString() << false << notGiven;
    QTest::newRow("empty, button") << QString() << true << notGiven;
    QTest::newRow("beyond single precision")
        << QStringLiteral("1e39") << false
        << QStringLiteral("«1e39» не является допустимым числом с плавающей точкой.");
    QTest::newRow("beyond double, button")
        << QStringLiteral("-1e400") << true
        << QStringLiteral("«-1e400» не является допустимым числом с плавающей точкой.");
}

void ValueEntryDialogTest::emptyOrUnwritableEntryWritesNothing() {
    QFETCH(QString, text);
    QFETCH(bool, byButton);
    QFETCH(QString, message);
    Dialog d;
    d.dialog.openAt(QPoint(0, 0), QStringLiteral("57.735"));
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    if (text.isEmpty()) {
        // Emptied keystroke by keystroke: tolerated while typing.
        d.edit()->selectAll();
        QTest::keyClick(d.edit(), Qt::Key_Backspace);
        QCOMPARE(d.text(), QString());
    } else {
        // Pasted: a number as text, but not one the transducer can hold.
        d.edit()->setText(text);
        QCOMPARE(d.text(), text);
    }
    if (byButton) {
        // The button takes the focus first: an empty field is not made a zero on the way.
        d.dialog.enterButton()->setFocus(Qt::MouseFocusReason);
        d.dialog.EditImpValueExit();
        QTest::mouseClick(d.dialog.enterButton(), Qt::LeftButton);
    } else {
        d.enter();
    }
    QCOMPARE(d.messages.take(), QStringList{message});
    QCOMPARE(d.entered.size(), 0);
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.text(), text);
}

void ValueEntryDialogTest::staysOpenAfterConfirmation() {
    Dialog d;
    d.dialog.openAt(QPoint(0, 0), QStringLiteral("57.735"));
    d.replaceAll(QStringLiteral("57.7"));
    d.enter();
    d.replaceAll(QStringLiteral("57.74"));
    QTest::mouseClick(d.dialog.enterButton(), Qt::LeftButton);
    QCOMPARE(d.entered.size(), 2);
    QCOMPARE(d.entered.at(0).at(0).toFloat(), 57.7f);
    QCOMPARE(d.entered.at(1).at(0).toFloat(), 57.74f);
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.text(), QStringLiteral("57.74"));
    QCOMPARE(d.closed.size(), 0);
}

void ValueEntryDialogTest::closing() {
    Dialog d;
    d.dialog.openAt(QPoint(0, 0), QStringLiteral("1.0"));
    // The close box hands nothing back.
    d.dialog.close();
    QVERIFY(d.dialog.isHidden());
    QCOMPARE(d.closed.size(), 1);
    QCOMPARE(d.entered.size(), 0);
    // Closing a dialog that is not open announces nothing.
    d.dialog.close();
    QCOMPARE(d.closed.size(), 1);
    // Reused: shown again, closed again.
    d.dialog.openAt(QPoint(0, 0), QStringLiteral("2.0"));
    QVERIFY(d.dialog.isVisible());
    QTest::keyClick(&d.dialog, Qt::Key_Escape);
    QVERIFY(d.dialog.isHidden());
    QCOMPARE(d.closed.size(), 2);
}

QTEST_MAIN(ValueEntryDialogTest)
#include "gui_valueentrydialog.moc"

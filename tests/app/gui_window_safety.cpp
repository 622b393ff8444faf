// The real window with its pages wired as the program runs them, on a fake port and a manual
// clock: the procedures hold the other pages and "Выход" while they run, every cause of a stop
// takes the same exit, the device is taken out of its correction mode before the window
// closes or the port changes, and operator messages do not pile up.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>
#include <csignal>
#include <cstring>

#include "app/terminationsignal.h"
#include "calibration/currentoutput.h"
#include "calibration/valueentrydialog.h"
#include "replies.h"
#include "windowbench.h"

namespace {

const QString kVariantRead = QStringLiteral("01 03 02 16 00 01 64 76");
const QString kStatusRead = QStringLiteral("01 03 02 14 00 01 c5 b6");
const QString kModeMiddle = QStringLiteral("01 06 02 fe 00 02 68 43");
const QString kModeOff = QStringLiteral("01 06 02 fe 00 00 e9 82");
const QString kSchemeRead = QStringLiteral("01 03 02 10 00 01 84 77");
const QString kRatioRead = QStringLiteral("01 03 08 00 00 08 46 6c");
const QString kPoll = QStringLiteral("01 03 00 00 00 3a c5 d9");

const QString kModeOffUnanswered = QString::fromUtf8(currentoutput::kModeOffUnanswered);

QList<float> nominalReadings() {
    QList<float> v(29, 0.0f);
    for (int k : {0, 1, 2, 6, 7, 8})
        v[k] = 57.7f;
    for (int k : {3, 4, 5})
        v[k] = 5.0f;
    return v;
}

TForm2* valueDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<TForm2*>(w))
            return d;
    }
    return nullptr;
}

struct Window : WindowBench {
    QSignalSpy closed{form.get(), &TForm1::closed};

    // The current-output procedure up to its status watch, started with logical number 1.
    void startCurrentOutput() {
        showPage("PageControl1", "TStuning");
        showPage("PageControlSetAllParam", "TSSetCurrent");
        click("sBitBtnSetCurr");
        QCOMPARE(takeWritten(), QStringList{kVariantRead});
        port->deliver(replies::read({1}));
        QCOMPARE(advance(1000), QStringList{kModeMiddle});
        port->deliver(replies::echo(kModeMiddle));
        QCOMPARE(advance(3000), QStringList{kStatusRead});
        port->deliver(replies::read({0x0207}));
        QVERIFY(!get<QPushButton>("BitBtnExit")->isEnabled());
    }
    // The metrology procedure up to its first reading (three-element scheme).
    void startMetrology(float u0 = 75.062f, quint16 scheme = 0) {
        showPage("PageControl1", "TStuning");
        showPage("PageControlSetAllParam", "TSSetMetrol");
        click("BitBtnSetNet");
        QCOMPARE(takeWritten(), QStringList{kSchemeRead});
        port->deliver(replies::read({scheme}));
        QCOMPARE(advance(1000), QStringList{kRatioRead});
        port->deliver(replies::read(replies::floatWords({u0, 57.74f, 6.5f, 5.0f})));
        QCOMPARE(advance(1000), QStringList{kPoll});
        port->deliver(replies::measuredBlock(nominalReadings()));
    }
    bool metrologyHolds() {
        const bool held =
            !get<QWidget>("TS_Tervex")->isEnabled() && !get<QWidget>("TS_ExtDev")->isEnabled() &&
            !get<QWidget>("TSSetParam")->isEnabled() && !get<QWidget>("BitBtnExit")->isEnabled();
        const bool free =
            get<QWidget>("TS_Tervex")->isEnabled() && get<QWidget>("TS_ExtDev")->isEnabled() &&
            get<QWidget>("TSSetParam")->isEnabled() && get<QWidget>("BitBtnExit")->isEnabled();
        if (held == free)
            qWarning("the pages and Выход are not held or released together");
        return held;
    }
};

}  // namespace

class WindowSafetyTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { QFile::remove(QStringLiteral("Tervex.ini")); }

    void closeStopsCurrentOutputAndWaitsForModeOff_data();
    void closeStopsCurrentOutputAndWaitsForModeOff();
    void modeOffGoesToTheStartAddressAndIsRetried_data();
    void modeOffGoesToTheStartAddressAndIsRetried();
    void pageChangeStopsBeforeThePortChanges_data();
    void pageChangeStopsBeforeThePortChanges();
    void metrologyHoldsPagesUntilEveryStop_data();
    void metrologyHoldsPagesUntilEveryStop();
    void metrologyStartFillsAndSnapsRatios();
    void exceptionGivesRatioGroupBackTimeoutDoesNot();
    void typedReferenceReachesTheTransducer();
    void boxDuringValueEntryGoesToTheDialog();
    void variantWriteHidesSchemeProgress();
    void ratioWriteChainHoldsWhatWouldSend();
    void portFollowsAfterTheConfirmationIsRead();
    void secondSingleWriteWaitsForTheFirst();
    void terminationSignalReachesTheEventLoop();
};

// Close box, Alt+F4 and the session's end all arrive as a close event; a signal arrives as
// terminate(). The window stays until the mode-off write is answered or has timed out once.
void WindowSafetyTest::closeStopsCurrentOutputAndWaitsForModeOff_data() {
    QTest::addColumn<bool>("bySignal");
    QTest::addColumn<bool>("answered");
    QTest::newRow("close, answered") << false << true;
    QTest::newRow("close, no reply") << false << false;
    QTest::newRow("signal, answered") << true << true;
    QTest::newRow("signal, no reply") << true << false;
}

void WindowSafetyTest::closeStopsCurrentOutputAndWaitsForModeOff() {
    QFETCH(bool, bySignal);
    QFETCH(bool, answered);
    Window w;
    w.startCurrentOutput();
    if (bySignal)
        w.form->terminate();
    else
        QVERIFY(!w.form->close());
    QCOMPARE(w.takeWritten(), QStringList{kModeOff});
    QVERIFY(w.form->isVisible());
    QVERIFY(w.form->closeWaiting());
    QCOMPARE(w.get<QPushButton>("sBitBtnSetCurr")->text(), QStringLiteral("   Старт"));
    // Nothing can start again while the window waits.
    QVERIFY(!w.get<QWidget>("sBitBtnSetCurr")->isEnabledTo(w.form.get()) ||
            !w.form->centralWidget()->isEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(w.closed.size(), 0);
    if (answered) {
        w.port->deliver(replies::echo(kModeOff));
    } else {
        QCOMPARE(w.advance(2999), QStringList{});
        QCOMPARE(w.closed.size(), 0);
        // Closing waits one time-out, not three tries.
        QCOMPARE(w.advance(1), QStringList{});
    }
    QTRY_COMPARE(w.closed.size(), 1);
    QVERIFY(!w.form->isVisible());
    const QStringList expected =
        (answered || bySignal) ? QStringList{} : QStringList{kModeOffUnanswered};
    QCOMPARE(w.messages.take(), expected);
}

// The device switched into correction mode is the one taken out of it, whatever the field
// says by then; an unanswered mode-off write goes out three times in all, then the operator
// is told once.
void WindowSafetyTest::modeOffGoesToTheStartAddressAndIsRetried_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("number changed") << QStringLiteral("5");
    QTest::newRow("number emptied") << QString();
}

void WindowSafetyTest::modeOffGoesToTheStartAddressAndIsRetried() {
    QFETCH(QString, typed);
    Window w;
    w.startCurrentOutput();
    w.typeNumber("Edit2", typed);
    QCOMPARE(w.get<QLineEdit>("Edit1")->text(), typed);
    if (typed.isEmpty()) {
        // The status read cannot go out: one refusal, and the procedure ends by its own stop.
        QCOMPARE(w.advance(1000), QStringList{kModeOff});
        QCOMPARE(w.messages.take().size(), 1);
    } else {
        w.click("sBitBtnSetCurr");
        QCOMPARE(w.takeWritten(), QStringList{kModeOff});
    }
    QCOMPARE(w.get<QPushButton>("sBitBtnSetCurr")->text(), QStringLiteral("   Старт"));
    QVERIFY(w.get<QPushButton>("BitBtnExit")->isEnabled());
    QCOMPARE(w.advance(3000), QStringList{kModeOff});
    QCOMPARE(w.advance(3000), QStringList{kModeOff});
    QVERIFY(w.messages.messages.isEmpty());
    QCOMPARE(w.advance(3000), QStringList{});
    QCOMPARE(w.messages.take(), QStringList{kModeOffUnanswered});
    QCOMPARE(w.advance(20000), QStringList{});
    QVERIFY(w.messages.messages.isEmpty());
}

// A procedure left by a page or sub-page change ends at the speed it ran at: the mode-off
// write leaves before the port is switched to 9600.
void WindowSafetyTest::pageChangeStopsBeforeThePortChanges_data() {
    QTest::addColumn<QByteArray>("tabs");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("baudAfter");
    QTest::newRow("external devices")
        << QByteArray("PageControl1") << QByteArray("TS_ExtDev") << 9600;
    QTest::newRow("information channel")
        << QByteArray("PageControl1") << QByteArray("sTabSheet4") << 9600;
    QTest::newRow("main parameters")
        << QByteArray("PageControlSetAllParam") << QByteArray("TSSetParam") << 19200;
}

void WindowSafetyTest::pageChangeStopsBeforeThePortChanges() {
    QFETCH(QByteArray, tabs);
    QFETCH(QByteArray, page);
    QFETCH(int, baudAfter);
    {
        QFile f(QStringLiteral("Tervex.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Соединение]\nСкорость=19200\n");
    }
    Window w;
    QCOMPARE(w.port->baud(), 19200);
    w.startCurrentOutput();
    QList<int> speeds;
    QObject::connect(&w.form->engine(), &LinkEngine::requestSent, w.form.get(),
                     [&] { speeds << w.port->baud(); });
    w.showPage(tabs.constData(), page.constData());
    QCOMPARE(w.takeWritten(), QStringList{kModeOff});
    QCOMPARE(speeds, QList<int>{19200});
    QCOMPARE(w.port->baud(), baudAfter);
    QVERIFY(w.get<QPushButton>("BitBtnExit")->isEnabled());
}

// Every cause of a metrology stop releases the pages and "Выход", closes the value-entry
// dialog and gives the window back.
void WindowSafetyTest::metrologyHoldsPagesUntilEveryStop_data() {
    QTest::addColumn<QString>("cause");
    for (const char* c : {"button", "sub-page", "page", "failures", "close"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void WindowSafetyTest::metrologyHoldsPagesUntilEveryStop() {
    QFETCH(QString, cause);
    Window w;
    w.startMetrology();
    QVERIFY(w.metrologyHolds());
    QVERIFY(!w.get<QWidget>("GroupBoxNetSchKp")->isEnabled());
    TForm2* dialog = valueDialog();
    QVERIFY(dialog);
    if (cause != QLatin1String("button")) {
        QTest::mouseDClick(w.get<QWidget>("StaticTextUbn"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!w.form->isEnabled());
        QCOMPARE(dialog->pos(), w.form->pos() + QPoint(70, 280));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("EditImpValue"))->text(),
                 w.get<QLabel>("StaticTextUbn")->text());
    }
    if (cause == QLatin1String("button")) {
        w.click("BitBtnSetNet");
    } else if (cause == QLatin1String("sub-page")) {
        w.showPage("PageControlSetAllParam", "TSSetCurrent");
    } else if (cause == QLatin1String("page")) {
        w.get<QTabWidget>("PageControl1")->setCurrentIndex(3);
    } else if (cause == QLatin1String("failures")) {
        for (int i = 0; i < 30 && w.get<QPushButton>("BitBtnSetNet")->text() != "   Старт"; ++i)
            w.advance(1000);
        // The current outputs never ran: no mode-off write with the failure stop.
        QVERIFY(!w.port->written.join().contains(replies::echo(kModeOff)));
    } else {
        QVERIFY(w.form->close());
    }
    QCOMPARE(w.get<QPushButton>("BitBtnSetNet")->text(), QStringLiteral("   Старт"));
    QVERIFY(!w.metrologyHolds());
    QVERIFY(!dialog->isVisible());
    QVERIFY(w.form->isEnabled());
    QVERIFY(w.get<QWidget>("GroupBoxNetSchKp")->isEnabled());
    QVERIFY(!w.get<QWidget>("PageControl2or3Elem")->isVisible());
}

// The start's ratio read fills the four ratio fields, the voltages snapped to their nominal.
void WindowSafetyTest::metrologyStartFillsAndSnapsRatios() {
    Window w;
    w.startMetrology(75.07f);
    QCOMPARE(w.get<QComboBox>("ComboBoxMaxValU")->currentText(), QStringLiteral("57.74"));
    QCOMPARE(w.get<QComboBox>("ComboBoxMaxValU_")->currentText(), QStringLiteral("57.74"));
    QCOMPARE(w.get<QComboBox>("ComboBoxMaxValI")->currentText(), QStringLiteral("5"));
    QCOMPARE(w.get<QComboBox>("ComboBoxMaxValI_")->currentText(), QStringLiteral("5"));
    QVERIFY(w.get<QWidget>("PageControl2or3Elem")->isVisible());
}

void WindowSafetyTest::exceptionGivesRatioGroupBackTimeoutDoesNot() {
    Window w;
    w.startMetrology();
    auto* group = w.get<QWidget>("GroupBoxNetSchKp");
    QCOMPARE(w.advance(1000), QStringList{kPoll});
    w.advance(3000);  // unanswered
    QVERIFY(w.get<QLabel>("StatusPanel1")->text().contains(QStringLiteral("Нет ответа")));
    QVERIFY(!group->isEnabled());
    w.advance(1000);
    w.port->deliver(replies::exception(3, 2));
    QVERIFY(group->isEnabled());
    QCOMPARE(w.get<QPushButton>("BitBtnSetNet")->text(), QStringLiteral("   Стоп"));
}

// The double click on Uab opens the dialog 70 px right of and 220 px below the window's
// top-left corner with the reading; confirming 100 writes reference 3 at the next tick, and
// the dialog stays open for another value.
void WindowSafetyTest::typedReferenceReachesTheTransducer() {
    Window w;
    w.startMetrology(75.062f, 1);
    QTest::mouseDClick(w.get<QWidget>("StaticTextUab"), Qt::LeftButton);
    TForm2* dialog = valueDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->pos(), w.form->pos() + QPoint(70, 220));
    QVERIFY(!w.form->isEnabled());
    QLineEdit* edit = dialog->edit();
    QCOMPARE(edit->text(), w.get<QLabel>("StaticTextUab")->text());
    edit->selectAll();
    for (QChar c : QStringLiteral("100"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w.advance(1000),
             QStringList{QStringLiteral("01 10 07 0c 00 02 04 42 c8 00 00 40 4c")});
    QVERIFY(dialog->isVisible());
    QVERIFY(w.messages.messages.isEmpty());
}

// The main window is disabled while the value-entry dialog is open: a box raised then belongs
// to the dialog, where it can be clicked.
void WindowSafetyTest::boxDuringValueEntryGoesToTheDialog() {
    Window w;
    w.startMetrology();
    QTest::mouseDClick(w.get<QWidget>("StaticTextUan"), Qt::LeftButton);
    TForm2* dialog = valueDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(messagebox::ParentFor(w.form.get()), static_cast<QWidget*>(dialog));
    dialog->close();
    QVERIFY(w.form->isEnabled());
    QCOMPARE(messagebox::ParentFor(w.form.get()), static_cast<QWidget*>(w.form.get()));
}

// The variant write is a single-register write of the main block: its confirmation hides the
// scheme write's progress bar as every such confirmation does.
void WindowSafetyTest::variantWriteHidesSchemeProgress() {
    Window w;
    w.showPage("PageControl1", "TStuning");
    w.showPage("PageControlSetAllParam", "TSSetMetrol");
    auto* progress = w.get<QProgressBar>("sProgressBarSchKp");
    progress->setVisible(true);
    w.showPage("PageControlSetAllParam", "TSSetCurrent");
    w.get<QComboBox>("sComboBoxSelHwCurr")->setCurrentIndex(1);
    w.click("sBitBtnSaveSelHwCurr");
    const QString write = QStringLiteral("01 06 02 12 00 01 e9 b7");
    QCOMPARE(w.takeWritten(), QStringList{write});
    w.port->deliver(replies::echo(write));
    QVERIFY(progress->isHidden());
    QCOMPARE(w.messages.take(), QStringList{QStringLiteral("Информация записана ")});
}

// From the click to the last reply, pauses included, nothing else that sends can be clicked:
// neither Старт of metrology nor another page.
void WindowSafetyTest::ratioWriteChainHoldsWhatWouldSend() {
    Window w;
    w.showPage("PageControl1", "TStuning");
    w.showPage("PageControlSetAllParam", "TSSetMetrol");
    auto* start = w.get<QPushButton>("BitBtnSetNet");
    auto held = [&] {
        return !start->isEnabled() && !w.get<QTabWidget>("PageControl1")->tabBar()->isEnabled() &&
               !w.get<QTabWidget>("PageControlSetAllParam")->tabBar()->isEnabled();
    };
    QVERIFY(!held());
    w.click("BitBtnSaveSchKp");
    const QString written = QStringLiteral("Информация записана ");
    int replies = 0;
    while (!w.messages.messages.contains(written) && replies < 10) {
        QVERIFY(held());
        const QStringList frames = w.advance(100);
        if (frames.isEmpty())
            continue;
        QCOMPARE(frames.size(), 1);
        const QByteArray frame = replies::echo(frames.first());
        w.port->deliver(frame.at(1) == 6 ? frame : replies::withCrc(frame.left(6)));
        ++replies;
    }
    QCOMPARE(replies, 6);
    QVERIFY(!held());
    QVERIFY(start->isEnabled());
}

// The device answers a new speed at the old one and then switches: the port follows after the
// operator has closed "Информация записана ", not before.
void WindowSafetyTest::portFollowsAfterTheConfirmationIsRead() {
    Window w;
    w.showPage("PageControl1", "TStuning");
    QList<int> baudWhileShown;
    messagebox::SetAnswerer([&](const QString&) { baudWhileShown << w.port->baud(); });
    w.get<QComboBox>("ComboBoxBaud3")->setCurrentIndex(4);
    w.click("BitBtnWriteBaud");
    const QStringList frames = w.takeWritten();
    QCOMPARE(frames.size(), 1);
    w.port->deliver(replies::echo(frames.first()));
    QCOMPARE(baudWhileShown, QList<int>{9600});
    QCOMPARE(w.port->baud(), 19200);
    QCOMPARE(w.get<QComboBox>("ComboBoxBaud1")->currentText(), QStringLiteral("19200"));
}

// Two single writes before the first reply: the second is refused, so the reply confirms the
// write it answers.
void WindowSafetyTest::secondSingleWriteWaitsForTheFirst() {
    Window w;
    w.showPage("PageControl1", "TStuning");
    w.get<QLineEdit>("EditNumDev")->setText(QStringLiteral("5"));
    w.get<QLineEdit>("EditReadLog")->setText(QStringLiteral("7"));
    w.click("BitBtnSaveNumDev");
    const QStringList frames = w.takeWritten();
    QCOMPARE(frames.size(), 1);
    w.click("BitBtnWriteLog");
    QCOMPARE(w.takeWritten(), QStringList{});
    QCOMPARE(w.messages.take().size(), 1);
    w.port->deliver(replies::echo(frames.first()));
    QCOMPARE(w.messages.take(), QStringList{QStringLiteral("Информация записана ")});
    QCOMPARE(w.get<QLineEdit>("Edit1")->text(), QStringLiteral("1"));
    w.click("BitBtnWriteLog");
    QCOMPARE(w.takeWritten().size(), 1);
}

void WindowSafetyTest::terminationSignalReachesTheEventLoop() {
    TerminationSignal termination;
    QVERIFY(termination.installed());
    QSignalSpy requested(&termination, &TerminationSignal::requested);
    ::raise(SIGTERM);
    QTRY_COMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), int(SIGTERM));
}

QTEST_MAIN(WindowSafetyTest)
#include "gui_window_safety.moc"

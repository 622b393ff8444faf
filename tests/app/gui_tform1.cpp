// The main window driven through its controls, on a fake port and a manual clock.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/tform1.h"
#include "fakeport.h"
#include "inifiles.h"
#include "manualclock.h"
#include "messagebox_seam.h"
#include "pagebench.h"
#include "replies.h"
#include "widgets/statuslamp.h"

namespace {

// Each value is distinct, so a field shows which block position fed it. For example, index 4 (0.5)
// appears in EditIb, index 10 (-150) in EditPb, index 25 (50) in EditFrec and index 26 (12000.25)
// in EditU. The 29 floats fill a 58-register reply.
const QList<float> kValues = {
    230.0f,  231.5f, 229.25f, 1.5f,    0.5f,   2.25f,  400.0f,    401.0f,   399.5f,   300.0f,
    -150.0f, 310.0f, 100.0f,  101.0f,  102.0f, 345.0f, 346.0f,    347.0f,   0.9f,     0.91f,
    0.92f,   460.0f, 303.0f,  1038.0f, 0.905f, 50.0f,  12000.25f, 1.41667f, 400.1667f};

// The clock and port are declared before the form, so both exist when the form is built, and the
// form is destroyed first, while they still exist.
struct Window {
    ManualClock clock;
    FakePort* port = new FakePort;
    MessageRecorder messages;
    // The form is held by pointer so the constructor can decide whether to build every page before
    // any test code runs.
    std::unique_ptr<TForm1> form;
    // With `allPages` false the window is as the program starts it: only the first page built.
    explicit Window(bool allPages = true) {
        form = std::make_unique<TForm1>(port, &clock);
        if (allPages)
            form->ensureAllPagesBuilt();
    }

    // qFatal ends the whole test run, not just the current test function, when a name is missing.
    template <typename T>
    T* get(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // A line edit with the name wins; otherwise the name must belong to a label, or the run stops.
    QString text(const char* name) {
        if (auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(name)))
            return e->text();
        return get<QLabel>(name)->text();
    }
    QString status() { return get<QLabel>("StatusPanel1")->text(); }
    void click(const char* name) { get<QPushButton>(name)->click(); }
    // Delivers a measured-value reply built from the given values; with no argument it uses
    // kValues.
    void answerBlock(const QList<float>& values = kValues) {
        port->deliver(replies::measuredBlock(values));
    }
};

}  // namespace

class TForm1Test : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs this before every test function. Removing Tervex.ini means each test starts with
    // no stored settings unless it writes some, and the Russian default gives comma decimals such
    // as "230,000".
    void init() {
        QFile::remove(QStringLiteral("Tervex.ini"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void startUpState();
    void configurationAtStartUp_data();
    void configurationAtStartUp();
    void choosingSpeedAndTypingNumbers();
    void pageSwitchesChangePortSettings();
    void refusedPort();
    void readFillsAllFields_data();
    void readFillsAllFields();
    void noInformationMarker();
    void timeoutEmptiesFieldsAndCounts();
    void exceptionKeepsValues();
    void automaticPollingSkipsWhileWaiting();
    void pollingPeriodLimits();
    void resetClearsCounters();
    void pageSwitchStopsPolling();
    void statusClearsAfterThreeSeconds();
    void statusTextLeavesTheBarAsItIs();
    void largestReplyTimeIsWholeMilliseconds();
    void skinSelectorShowsTheSkinInUse();
    void pagesAreBuiltWhenFirstShown();
    void indicatorSetUpReadBeforeTheSettingsPageIsShown();
    void trafficMonitorShowsWhatCameBeforeItWasOpened();
    void polledSendIsPaintedWithItsReply();
};

// With no ini file, the window starts on page 0 with address 1, a 100 ms period, COM1 at 9600 and
// parity 0. The set-time tab is hidden, nothing has been sent and no message has been shown.
void TForm1Test::startUpState() {
    Window w;
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Tervex v2.01"));
    QCOMPARE(w.get<QTabWidget>("PageControl1")->currentIndex(), 0);
    QCOMPARE(w.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Читать"));
    for (const char* name : {"StaticTextTimeMeasure", "StaticTextMax", "StaticTextNoAnsw",
                             "StaticTextErrCRC", "StaticTextAllEnquiry"})
        QVERIFY2(w.text(name).isEmpty(), name);
    auto* setup = w.get<QTabWidget>("PageControlSetAllParam");
    QVERIFY(!setup->isTabVisible(setup->indexOf(w.get<QWidget>("TSSetTime"))));
    QCOMPARE(w.text("Edit1"), QStringLiteral("1"));
    QCOMPARE(w.text("Edit2"), QStringLiteral("1"));
    QCOMPARE(w.text("EditAuto"), QStringLiteral("100"));
    QCOMPARE(w.port->comNumber(), 1);
    QCOMPARE(w.port->baud(), 9600);
    QCOMPARE(w.port->parity(), 0);
    QVERIFY(w.messages.messages.isEmpty());
    QVERIFY(w.port->written.isEmpty());
}

// Each row gives the ini text, the messages expected at start-up, the port number, speed and
// parity in force, and the speed the selectors show. A refused value leaves the default in force:
// COM 17 gives COM1, and 38400 gives 9600.
void TForm1Test::configurationAtStartUp_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("com");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("baudShown");
    QTest::newRow("no file") << QByteArray() << QStringList() << 1 << 9600 << 0 << "9600";
    QTest::newRow("port 17") << QByteArray("[Соединение]\nПорт=17\n")
                             << QStringList{"Ошибочный номер порта: COM 17"} << 1 << 9600 << 0
                             << "9600";
    QTest::newRow("speed 38400") << QByteArray("[Соединение]\nСкорость=38400\n")
                                 << QStringList{"Ошибочная скорость порта: 38400"} << 1 << 9600 << 0
                                 << "9600";
    // A stored 600 is put in force on the port, while the selector still shows "9600".
    QTest::newRow("speed 600") << QByteArray("[Соединение]\nСкорость=600\n") << QStringList() << 1
                               << 600 << 0 << "9600";
    QTest::newRow("speed 19200 odd, COM3")
        << QByteArray("[Соединение]\nПорт=3\nСкорость=19200\nПаритет=1\n") << QStringList() << 3
        << 19200 << 1 << "19200";
    QTest::newRow("parity 3") << QByteArray("[Соединение]\nПаритет=3\n")
                              << QStringList{"Ошибка в задании контроля четности порта: 3"} << 1
                              << 9600 << 0 << "9600";
}

void TForm1Test::configurationAtStartUp() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    // The "no file" row writes nothing, so the window starts with the file that init removed.
    if (!ini.isEmpty())
        writeIni(ini);
    Window w;
    QCOMPARE(w.messages.take(), expected);
    QFETCH(int, com);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(QString, baudShown);
    QCOMPARE(w.port->comNumber(), com);
    QCOMPARE(w.port->baud(), baud);
    QCOMPARE(w.port->parity(), parity);
    QCOMPARE(w.get<QComboBox>("ComboBoxBaud1")->currentText(), baudShown);
    QCOMPARE(w.get<QComboBox>("ComboBoxBaud2")->currentText(),
             w.get<QComboBox>("ComboBoxBaud1")->currentText());
    // Index 0 of the port selector stands for COM1, so COM3 is index 2.
    QCOMPARE(w.get<QComboBox>("ComboBoxPort4")->currentIndex(), w.port->comNumber() - 1);
    // A stored value out of range stays in the file until the operator changes it.
    QCOMPARE(readIni(), ini);
}

void TForm1Test::choosingSpeedAndTypingNumbers() {
    Window w;
    auto* baud1 = w.get<QComboBox>("ComboBoxBaud1");
    // Choosing 38400 is refused with a message. Both speed selectors fall back to 9600, and the
    // file stores 9600.
    baud1->setCurrentIndex(baud1->findText(QStringLiteral("38400")));
    QCOMPARE(w.messages.take(), QStringList{"Ошибочная скорость порта: 38400"});
    QCOMPARE(baud1->currentText(), QStringLiteral("9600"));
    QCOMPARE(w.get<QComboBox>("ComboBoxBaud2")->currentText(), QStringLiteral("9600"));
    QVERIFY(readIni().contains("Скорость=9600"));

    auto* baud2 = w.get<QComboBox>("ComboBoxBaud2");
    // A choice on either speed selector shows on the other and reaches the port; the same holds
    // for parity and port below.
    baud2->setCurrentIndex(baud2->findText(QStringLiteral("4800")));
    QCOMPARE(baud1->currentText(), QStringLiteral("4800"));
    QCOMPARE(w.port->baud(), 4800);
    w.get<QComboBox>("ComboBoxPar2")->setCurrentIndex(1);
    QCOMPARE(w.get<QComboBox>("ComboBoxPar1")->currentIndex(), 1);
    QCOMPARE(w.port->parity(), 1);
    // Index 4 is COM5; all four port selectors follow it.
    w.get<QComboBox>("ComboBoxPort3")->setCurrentIndex(4);
    for (const char* name : {"ComboBoxPort1", "ComboBoxPort2", "ComboBoxPort4"})
        QCOMPARE(w.get<QComboBox>(name)->currentIndex(), 4);
    QCOMPARE(w.port->comNumber(), 5);
    const QByteArray ini = readIni();
    QVERIFY(ini.contains("Порт=5"));
    QVERIFY(ini.contains("Паритет=1"));
    QVERIFY(ini.contains("Скорость=4800"));
    QVERIFY(w.messages.messages.isEmpty());

    auto* edit1 = w.get<QLineEdit>("Edit1");
    auto* edit2 = w.get<QLineEdit>("Edit2");
    edit1->clear();
    // 248 is above the largest address, 247. The message appears and both address fields are
    // emptied.
    QTest::keyClicks(edit1, QStringLiteral("248"));
    QCOMPARE(w.messages.take(),
             QStringList{"Логический номер должен \rнаходиться в пределах \rот 1 до 247 "});
    QVERIFY(edit1->text().isEmpty());
    QVERIFY(edit2->text().isEmpty());
    // A non-digit empties the fields without any message.
    QTest::keyClicks(edit2, QStringLiteral("12a"));
    QVERIFY(edit2->text().isEmpty());
    QVERIFY(edit1->text().isEmpty());
    QVERIFY(w.messages.messages.isEmpty());
    // An address typed on the settings page shows on the main page too.
    QTest::keyClicks(edit2, QStringLiteral("17"));
    QCOMPARE(edit1->text(), QStringLiteral("17"));
    // The read goes to the typed address.
    w.click("BitBtnStart");
    // The first byte of the request frame is the slave address, so it carries the typed 17.
    QCOMPARE(quint8(w.port->lastWritten().at(0)), quint8(17));
}

// The stored COM2 at 19200 with odd parity is in force at start-up.
void TForm1Test::pageSwitchesChangePortSettings() {
    writeIni("[Соединение]\nПорт=2\nСкорость=19200\nПаритет=1\n");
    Window w;
    auto* pages = w.get<QTabWidget>("PageControl1");
    QCOMPARE(w.port->baud(), 19200);
    // Page 2 runs at 9600 without parity but keeps COM2, and channel mode stays off.
    pages->setCurrentIndex(2);
    QCOMPARE(w.port->baud(), 9600);
    QCOMPARE(w.port->parity(), 0);
    QCOMPARE(w.port->comNumber(), 2);
    QVERIFY(!w.form->engine().channelMode());
    w.port->arriveQuietly("junk");
    // Entering channel mode on page 3 discards input that arrived before the switch.
    pages->setCurrentIndex(3);
    QVERIFY(w.form->engine().channelMode());
    QCOMPARE(w.port->input().size(), 0);
    // Going back to page 1 restores the stored 19200 odd; the file is left unchanged.
    pages->setCurrentIndex(1);
    QVERIFY(!w.form->engine().channelMode());
    QCOMPARE(w.port->baud(), 19200);
    QCOMPARE(w.port->parity(), 1);
    QVERIFY(readIni().contains("Скорость=19200"));
    QVERIFY(w.messages.messages.isEmpty());
}

void TForm1Test::refusedPort() {
    Window w;
    // The fake port now refuses COM5, which is index 4.
    w.port->refuseCom = 5;
    w.get<QComboBox>("ComboBoxPort1")->setCurrentIndex(4);
    // Through the first selector, a refusal gives one message. That selector keeps index 4, the
    // others stay at COM1, and nothing is stored.
    QCOMPARE(w.messages.take().size(), 1);
    QCOMPARE(w.get<QComboBox>("ComboBoxPort1")->currentIndex(), 4);
    QCOMPARE(w.get<QComboBox>("ComboBoxPort3")->currentIndex(), 0);
    QVERIFY(!readIni().contains("Порт"));
    // Through the information-channel selector a refusal leaves no port at all.
    w.get<QComboBox>("ComboBoxPort4")->setCurrentIndex(4);
    QCOMPARE(w.port->comNumber(), 0);
    QCOMPARE(w.get<QComboBox>("ComboBoxPort3")->currentIndex(), 4);
    QVERIFY(readIni().contains("Порт=0"));
    w.get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QCOMPARE(w.messages.take(), QStringList{"Ошибочный номер порта: COM 0"});
    QCOMPARE(w.port->comNumber(), 1);
    // After a refusal, a later speed change brings every selector to the port in force.
    w.port->refuseCom = 7;
    w.get<QComboBox>("ComboBoxPort2")->setCurrentIndex(6);
    QCOMPARE(w.messages.take().size(), 1);
    QCOMPARE(w.get<QComboBox>("ComboBoxPort3")->currentIndex(), 0);
    // Index 2 is whatever speed the list has there; any speed change is enough.
    w.get<QComboBox>("ComboBoxBaud1")->setCurrentIndex(2);
    QCOMPARE(w.port->comNumber(), 7);
    for (const char* name : {"ComboBoxPort1", "ComboBoxPort2", "ComboBoxPort3", "ComboBoxPort4"})
        QCOMPARE(w.get<QComboBox>(name)->currentIndex(), 6);
}

// The group separator is taken from the Russian locale rather than written out, so the expected
// text matches whatever character the locale uses. Currents get four decimals, the other fields
// three.
void TForm1Test::readFillsAllFields_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("ua");
    QTest::addColumn<QString>("pb");
    QTest::addColumn<QString>("ib");
    QTest::addColumn<QString>("u");
    QTest::addColumn<QString>("f");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "230,000"
                             << "-150,000"
                             << "0,5000"
                             << "12" + QLocale(QLocale::Russian).groupSeparator() + "000,250"
                             << "50,000";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "230.000"
                             << "-150.000"
                             << "0.5000"
                             << "12,000.250"
                             << "50.000";
}

void TForm1Test::readFillsAllFields() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    Window w;
    w.click("BitBtnStart");
    // This is a function-3 read of 0x3a = 58 registers from address 0 at slave 1, followed by the
    // two CRC bytes. 58 registers hold the 29 floats.
    QCOMPARE(w.port->lastWritten().toHex(' '), QByteArray("01 03 00 00 00 3a c5 d9"));
    // Start stays disabled from the send until the reply arrives.
    QVERIFY(!w.get<QPushButton>("BitBtnStart")->isEnabled());
    w.clock.advance(40);
    w.answerBlock();
    QVERIFY(w.get<QPushButton>("BitBtnStart")->isEnabled());
    QFETCH(QString, ua);
    QFETCH(QString, pb);
    QFETCH(QString, ib);
    QFETCH(QString, u);
    QFETCH(QString, f);
    QCOMPARE(w.text("EditUa"), ua);
    QCOMPARE(w.text("EditPb"), pb);
    QCOMPARE(w.text("EditIb"), ib);
    QCOMPARE(w.text("EditU"), u);
    QCOMPARE(w.text("EditFrec"), f);
    const char* fields[] = {"EditUa",    "EditUb",    "EditUc",    "EditU",    "EditUab", "EditUbc",
                            "EditUca",   "EditUL",    "EditIa",    "EditIb",   "EditIc",  "EditI",
                            "EditPa",    "EditPb",    "EditPc",    "EditP",    "EditQa",  "EditQb",
                            "EditQc",    "EditQ",     "EditSa",    "EditSb",   "EditSc",  "EditS",
                            "EditCosFa", "EditCosFb", "EditCosFc", "EditCosF", "EditFrec"};
    for (const char* name : fields)
        QVERIFY2(!w.text(name).isEmpty(), name);
    QCOMPARE(w.status(), QStringLiteral("  Операция завершена успешно"));
    // The reply time is shown as seconds then milliseconds: 40 ms reads "0c 40mc".
    QCOMPARE(w.text("StaticTextTimeMeasure"), QStringLiteral("0c 40mc"));
    QCOMPARE(w.text("StaticTextAllEnquiry"), QStringLiteral("1"));
}

void TForm1Test::noInformationMarker() {
    Window w;
    QList<float> values = kValues;
    // A NaN at index 27 marks the value that feeds EditI as missing.
    values[27] = std::numeric_limits<float>::quiet_NaN();
    w.click("BitBtnStart");
    w.answerBlock(values);
    QCOMPARE(w.text("EditI"), QStringLiteral("нет информ."));
    // The neighbouring current still shows its number under the Russian default, so the marker
    // replaces only the field whose value is NaN.
    QCOMPARE(w.text("EditIa"), QStringLiteral("1,5000"));
}

void TForm1Test::timeoutEmptiesFieldsAndCounts() {
    Window w;
    w.click("BitBtnStart");
    w.answerBlock();
    w.clock.advance(500);
    w.click("BitBtnStart");
    // The time-out is 3000 ms from the send: at 2999 ms the old values still show, and at 3000
    // they are emptied.
    w.clock.advance(2999);
    QVERIFY(!w.text("EditUa").isEmpty());
    w.clock.advance(1);
    QVERIFY(w.text("EditUa").isEmpty());
    QVERIFY(w.text("EditFrec").isEmpty());
    QCOMPARE(w.text("StaticTextNoAnsw"), QStringLiteral("1"));
    QCOMPARE(w.text("StaticTextAllEnquiry"), QStringLiteral("2"));
    QCOMPARE(w.status(), QStringLiteral("  Нет ответа от устройства !"));
    QVERIFY(w.get<QPushButton>("BitBtnStart")->isEnabled());
}

void TForm1Test::exceptionKeepsValues() {
    Window w;
    w.click("BitBtnStart");
    w.answerBlock();
    w.click("BitBtnStart");
    // Exception code 2 to function 3 brings the "data address not available" message.
    w.port->deliver(replies::exception(3, 2));
    QCOMPARE(w.messages.take(), QStringList{"Адрес данных указанный в запросе не доступен"});
    QCOMPARE(w.text("EditUa"), QStringLiteral("230,000"));
    // Long past the 3000 ms time-out, the no-answer counter is still empty, so the exception reply
    // ended the exchange.
    w.clock.advance(5000);
    QVERIFY(w.text("StaticTextNoAnsw").isEmpty());
}

void TForm1Test::automaticPollingSkipsWhileWaiting() {
    Window w;
    w.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    w.click("BitBtnStart");
    // While polling runs, the address field, the exit button and the checkbox are all disabled.
    QCOMPARE(w.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Стoп"));
    QVERIFY(!w.get<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(!w.get<QPushButton>("BitBtnExit")->isEnabled());
    QVERIFY(!w.get<QCheckBox>("CheckBoxAuto")->isEnabled());
    // Replies take 150 ms at a period of 100 ms: every second tick finds one outstanding.
    for (int i = 0; i < 10; ++i) {
        w.clock.advance(150);
        w.answerBlock();
        w.clock.advance(50);
    }
    // Each 200 ms pass ends with a tick at a moment no read is outstanding. One send at 0 plus ten
    // ticks gives 11 sends.
    QCOMPARE(w.port->written.size(), 11);
    QCOMPARE(w.text("StaticTextAllEnquiry"), QStringLiteral("11"));
    // A time-out does not stop polling; the next tick lights the lamp red and sends again.
    w.clock.advance(3000);
    QCOMPARE(w.text("StaticTextNoAnsw"), QStringLiteral("1"));
    const int sent = w.port->written.size();
    // The last send was at 2000 ms. Its time-out falls at 5000, and the next tick sends the 12th
    // read.
    QCOMPARE(sent, 12);
    QCOMPARE(w.form->engine().lamp3().litColor(), LampState::kRed);
    QVERIFY(w.form->engine().lamp3().lit());
    w.click("BitBtnStart");
    QCOMPARE(w.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Читать"));
    QVERIFY(w.get<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(w.get<QPushButton>("BitBtnExit")->isEnabled());
    w.answerBlock();
    w.clock.advance(1000);
    // After Stop, a late reply and another second bring no further send.
    QCOMPARE(w.port->written.size(), sent);
}

void TForm1Test::pollingPeriodLimits() {
    {
        Window w;
        // With a period of 0, polling stays switched on, but after the first reply nothing is sent
        // again, even in 10 s.
        w.get<QLineEdit>("EditAuto")->setText(QStringLiteral("0"));
        w.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
        w.click("BitBtnStart");
        w.answerBlock();
        w.clock.advance(10000);
        QCOMPARE(w.port->written.size(), 1);
        QCOMPARE(w.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Стoп"));
    }
    {
        Window w;
        w.get<QLineEdit>("EditAuto")->setText(QStringLiteral("70000"));
        w.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
        w.click("BitBtnStart");
        // 70000 is clipped to 60000, and the field shows the value in force.
        QCOMPARE(w.text("EditAuto"), QStringLiteral("60000"));
        w.answerBlock();
        // The reply came at 0, so the next send is due at exactly 60000 ms and not a millisecond
        // earlier.
        w.clock.advance(59999);
        QCOMPARE(w.port->written.size(), 1);
        w.clock.advance(1);
        QCOMPARE(w.port->written.size(), 2);
    }
}

void TForm1Test::resetClearsCounters() {
    Window w;
    w.click("BitBtnStart");
    // The first read times out at 3000 ms; the second is answered 20 ms after it was sent.
    w.clock.advance(3000);
    w.click("BitBtnStart");
    w.clock.advance(20);
    w.answerBlock();
    QCOMPARE(w.text("StaticTextNoAnsw"), QStringLiteral("1"));
    w.click("ButtonStatClear");
    QVERIFY(w.text("StaticTextNoAnsw").isEmpty());
    QVERIFY(w.text("StaticTextAllEnquiry").isEmpty());
    // Reset empties the counters but keeps the last reply time.
    QCOMPARE(w.text("StaticTextTimeMeasure"), QStringLiteral("0c 20mc"));
    w.click("BitBtnStart");
    // Counting starts again from 1 with the next read.
    QCOMPARE(w.text("StaticTextAllEnquiry"), QStringLiteral("1"));
}

void TForm1Test::pageSwitchStopsPolling() {
    Window w;
    w.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    w.click("BitBtnStart");
    w.answerBlock();
    // Switching the top-level page stops polling and gives back the address field and the exit
    // button. No send follows within the next second.
    w.get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QCOMPARE(w.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Читать"));
    QVERIFY(w.get<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(w.get<QPushButton>("BitBtnExit")->isEnabled());
    const int sent = w.port->written.size();
    w.clock.advance(1000);
    QCOMPARE(w.port->written.size(), sent);

    // Showing the indicator view drops polling but leaves the number field disabled; the
    // next top-level switch then reads the indicator set-up once.
    w.get<QTabWidget>("PageControl1")->setCurrentIndex(0);
    w.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    w.click("BitBtnStart");
    w.answerBlock();
    w.get<QTabWidget>("PageControl_Tervex")->setCurrentIndex(1);
    QCOMPARE(w.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Читать"));
    QVERIFY(!w.get<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(!w.get<QPushButton>("BitBtnExit")->isEnabled());
    w.get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // The first bytes are a function-3 read of 6 registers from 0x0400 at slave 1, the indicator
    // set-up block.
    QCOMPARE(w.port->lastWritten().left(6).toHex(' '), QByteArray("01 03 04 00 00 06"));
}

void TForm1Test::statusClearsAfterThreeSeconds() {
    Window w;
    // A ShowStatus call at 2000 ms does not push the clearing back. The bar is empty 3000 ms after
    // the first call, only 1000 ms after "b".
    w.form->ShowStatus(QStringLiteral("a"));
    w.clock.advance(2000);
    w.form->ShowStatus(QStringLiteral("b"));
    QCOMPARE(w.status(), QStringLiteral("b"));
    w.clock.advance(1000);
    QVERIFY(w.status().isEmpty());
}

// The status text changes at every exchange: the bar keeps its layout and the panel its place,
// however long or short the text.
void TForm1Test::statusTextLeavesTheBarAsItIs() {
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    auto* bar = w.get<QStatusBar>("StatusBar");
    auto* panel = w.get<QLabel>("StatusPanel1");
    const QRect place = panel->geometry();
    // The window is shown, so the panel has a real geometry, wider than 300 pixels.
    QVERIFY(place.width() > 300);
    // Counts layout requests posted to the bar. It returns false, so every event still reaches the
    // bar.
    struct Count : QObject {
        int layouts = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            layouts += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } count;
    bar->installEventFilter(&count);
    // The texts include an empty one, a 200-character one and a single letter, to test both
    // extremes.
    for (const QString& text : {QStringLiteral("Операция завершена успешно"), QString(),
                                QString(200, QLatin1Char('x')), QStringLiteral("a")}) {
        w.form->ShowStatus(text);
        QCoreApplication::processEvents();
        QCOMPARE(panel->text(), text);
        QCOMPARE(panel->geometry(), place);
    }
    // No text, whatever its length, made the bar ask for a new layout.
    QCOMPARE(count.layouts, 0);
}

void TForm1Test::largestReplyTimeIsWholeMilliseconds() {
    Window w;
    w.click("BitBtnStart");
    w.clock.advance(300);
    w.answerBlock();
    // The largest time is in milliseconds only, so 300 ms reads "300mc".
    QCOMPARE(w.text("StaticTextMax"), QStringLiteral("300mc"));
    w.click("BitBtnStart");
    w.clock.advance(1020);
    w.answerBlock();
    // The same 1020 ms shows as "1c 20mc" in the time field and as "1020mc" in the largest-time
    // field.
    QCOMPARE(w.text("StaticTextTimeMeasure"), QStringLiteral("1c 20mc"));
    QCOMPARE(w.text("StaticTextMax"), QStringLiteral("1020mc"));
}

// An unknown stored skin gives the default look, and the selector offers that one, not the
// item it happened to show.
void TForm1Test::skinSelectorShowsTheSkinInUse() {
    // The stored name matches no skin.
    writeIni("[Скины]\nSkinName=No such skin\n");
    Window w;
    // Clicking this button makes the skin selector show its current choice.
    w.click("sBitBtn1");
    QCOMPARE(w.get<QComboBox>("sComboBoxSkin")->currentText(),
             QStringLiteral("Neutral (internal)"));
}

// The window starts with its first page; each other page is built when its tab is first shown,
// showing at once what was chosen meanwhile, and its selectors follow the others from then on.
void TForm1Test::pagesAreBuiltWhenFirstShown() {
    // Only the first page is built at start-up; the other controls checked below do not exist yet.
    Window w(false);
    w.form->show();
    auto* pages = w.get<QTabWidget>("PageControl1");
    QVERIFY(w.form->findChild<QPushButton*>(QStringLiteral("BitBtnStart")));
    const char* const later[] = {"PageControlSetAllParam", "TSSetParam", "TSSetMetrol",
                                 "GroupBoxNetSchKp",       "Edit2",      "ComboBoxPort3",
                                 "PageControl3",           "TSInd",      "ComboBoxPort2",
                                 "ComboBoxPort4"};
    for (const char* name : later)
        QVERIFY2(!w.form->findChild<QObject*>(QString::fromLatin1(name)), name);

    // Chosen on the first page before the settings page exists.
    auto* baud1 = w.get<QComboBox>("ComboBoxBaud1");
    // The index is toggled between 0 and 1, so it changes whichever is current.
    baud1->setCurrentIndex(baud1->currentIndex() == 0 ? 1 : 0);
    w.get<QLineEdit>("Edit1")->setText(QStringLiteral("17"));
    // setText alone does not emit textEdited, so the signal is emitted by hand as a user edit
    // would.
    emit w.get<QLineEdit>("Edit1")->textEdited(QStringLiteral("17"));

    pages->setCurrentWidget(w.get<QWidget>("TStuning"));
    auto* edit2 = w.get<QLineEdit>("Edit2");
    auto* baud2 = w.get<QComboBox>("ComboBoxBaud2");
    QVERIFY(edit2->isVisible());
    QVERIFY(w.get<QWidget>("TSSetParam")->isVisible());
    // The settings page, built on first showing, takes the address and speed chosen before it
    // existed.
    QCOMPARE(edit2->text(), QStringLiteral("17"));
    QCOMPARE(baud2->currentIndex(), baud1->currentIndex());
    // Wired from now on, both ways.
    baud2->setCurrentIndex(baud2->currentIndex() == 0 ? 1 : 0);
    QCOMPARE(baud1->currentIndex(), baud2->currentIndex());
    edit2->setText(QStringLiteral("5"));
    emit edit2->textEdited(QStringLiteral("5"));
    QCOMPARE(w.text("Edit1"), QStringLiteral("5"));

    // Each of the two pages is built when shown and its port selector starts at the first page's
    // choice.
    for (const auto& [page, selector] :
         {std::pair{"TS_ExtDev", "ComboBoxPort2"}, std::pair{"sTabSheet4", "ComboBoxPort4"}}) {
        pages->setCurrentWidget(w.get<QWidget>(page));
        auto* port = w.get<QComboBox>(selector);
        QVERIFY2(port->isVisible(), selector);
        QCOMPARE(port->currentIndex(), w.get<QComboBox>("ComboBoxPort1")->currentIndex());
    }
    // Built once: showing a page again builds nothing more.
    pages->setCurrentWidget(w.get<QWidget>("TStuning"));
    // A second showing adds no second copy of the page.
    QCOMPARE(w.form->findChildren<QWidget*>(QStringLiteral("TSSetParam")).size(), 1);
}

// The monitor's window is built when first opened; its log has gathered from the start.
void TForm1Test::trafficMonitorShowsWhatCameBeforeItWasOpened() {
    Window w(false);
    w.form->show();
    // Finds the monitor among the top-level windows by object name, or returns null.
    auto monitor = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QStringLiteral("TrafficMonitor"))
                return t;
        return static_cast<QWidget*>(nullptr);
    };
    QVERIFY(!monitor());
    w.click("BitBtnStart");
    w.answerBlock();
    w.click("BitBtnMonitor");
    QVERIFY(monitor() && monitor()->isVisible());
    auto* table = monitor()->findChild<QTableView*>(QStringLiteral("monitorTable"));
    QVERIFY(table);
    // The two rows are the request and its reply, both logged before the monitor was opened.
    QCOMPARE(table->model()->rowCount(), 2);
}

// The indicator view's first read asks for the set-up block, whose reply the main parameter page
// takes and passes on: it must be answered even if the settings page was never shown.
void TForm1Test::indicatorSetUpReadBeforeTheSettingsPageIsShown() {
    Window w(false);
    w.form->show();
    // The indicator tab is chosen while the settings page has never been built.
    w.get<QTabWidget>("PageControl_Tervex")->setCurrentWidget(w.get<QWidget>("TS_Ind"));
    w.click("BitBtnStart");
    QCOMPARE(TakeHexFrames(w.port->written),
             QStringList{QStringLiteral("01 03 04 00 00 06 c4 f8")});
    // The six register values are the set-up block that the indicator page reads.
    w.port->deliver(replies::read({9, 0x0105, 28, 3, 2, 1}));
    // IndParamPending is cleared, so the reply passed through to the indicator state.
    QVERIFY(!w.form->state().indicator.IndParamPending);
    QCOMPARE(w.text("LabelLineName0"), QStringLiteral("Pa"));
    QCOMPARE(w.status(), QString::fromUtf8(linktext::kSuccess));
}

// While the device answers, a polled send's lamp and counter wait for the reply's paint; every
// way an exchange ends lets them be painted again, and a device that stopped answering gets its
// sends painted at once.
void TForm1Test::polledSendIsPaintedWithItsReply() {
    Window w;
    w.form->show();
    PollingGroup* group = w.form->pollingGroup();
    auto* lamp = w.get<StatusLamp>("ApdStatusLight3");
    auto* total = w.get<QLabel>("StaticTextAllEnquiry");
    QByteArray corrupt = replies::measuredBlock(kValues);
    // Flipping bits in the last byte breaks the CRC, so this reply ends the exchange as a checksum
    // error.
    corrupt[corrupt.size() - 1] = char(corrupt.back() ^ 0x55);
    w.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    w.click("BitBtnStart");
    // The first send, with nothing answered yet, is painted at once.
    QVERIFY(!group->sendDisplayHeld());  // nothing answered yet
    w.answerBlock();

    // Each step names how an exchange ends, how to end it, and whether the send after it is held.
    struct Step {
        const char* ending;
        std::function<void()> end;
        bool nextHeld;  // whether the send after this ending waits for its reply
    };
    const Step steps[] = {
        {"reply", [&] { w.answerBlock(); }, true},
        {"exception reply", [&] { w.port->deliver(replies::exception(3, 2)); }, true},
        {"checksum error", [&] { w.port->deliver(corrupt); }, false},
        {"reply after a checksum error", [&] { w.answerBlock(); }, true},
        {"time-out", [&] { w.clock.advance(3000); }, false},
        {"reply after a time-out", [&] { w.answerBlock(); }, true},
        {"stop", [&] { w.click("BitBtnStart"); }, false},
    };
    // It starts held because a reply was answered just before the loop.
    bool held = true;
    int sent = int(w.port->written.size());
    // After a checksum error or a time-out, the next send is painted at once; a good or exception
    // reply makes the following send wait again.
    for (const Step& step : steps) {
        // The next polled send, at the next tick after the last exchange ended.
        for (int ms = 0; ms < 4000 && int(w.port->written.size()) == sent; ms += 100)
            w.clock.advance(100);
        QCOMPARE(int(w.port->written.size()), sent + 1);
        sent = int(w.port->written.size());
        QVERIFY2(group->sendDisplayHeld() == held, step.ending);
        // The lamp's painting and the counter's updates are held together with the group's flag.
        QCOMPARE(lamp->paintingHeld(), held);
        QCOMPARE(total->updatesEnabled(), !held);
        QCOMPARE(total->text(), QString::number(sent));  // the text itself is never held
        // Whatever the ending, nothing is held afterwards.
        step.end();
        QVERIFY2(!group->sendDisplayHeld(), step.ending);
        QVERIFY(!lamp->paintingHeld() && total->updatesEnabled());
        held = step.nextHeld;
    }
}

QTEST_MAIN(TForm1Test)
#include "gui_tform1.moc"

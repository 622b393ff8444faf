// The service dialogs through the main window on a fake port and a manual clock: the search
// buttons of the link groups, a refused start while polling, a found device taken into the
// window and its configuration file, and the settings file actions with a compare table.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "app/tform1.h"
#include "fakeport.h"
#include "inifiles.h"
#include "manualclock.h"
#include "messagebox_seam.h"
#include "replies.h"
#include "service/devicesearchdialog.h"
#include "service/settingsfiledialog.h"
#include "settingsread.h"
#include "windowbench.h"

namespace {

using Window = WindowBench;

}  // namespace

// Each slot builds its own WindowBench, so the main window, fake port, manual clock and captured
// messages start fresh. The file chooser and confirmer seams are static, and each test that sets
// them clears them again at its end.
class GuiServiceDialogs : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every slot, so each window starts without the configuration file that an earlier
    // test's apply wrote.
    void init() { QFile::remove(QStringLiteral("Tervex.ini")); }

    void searchFindsADeviceAndTheWindowTakesIt() {
        Window w;
        // There is one search button for each link group; the test checks that the second exists,
        // and the first opens the dialog.
        QCOMPARE(w.get<QPushButton>("BitBtnSearch1")->text(), QStringLiteral("Поиск прибора"));
        QVERIFY(w.form->findChild<QPushButton*>(QStringLiteral("BitBtnSearch2")));
        w.get<QPushButton>("BitBtnSearch1")->click();
        auto* dialog = w.form->findChild<DeviceSearchDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Поиск прибора"));
        // Only 19200 baud, odd parity, addresses 1 to 3.
        for (const char* name : {"CheckBoxSpeed9600", "CheckBoxSpeed4800", "CheckBoxSpeed2400",
                                 "CheckBoxSpeed1200", "CheckBoxParity0", "CheckBoxParity2"})
            w.get<QCheckBox>(name, dialog)->setChecked(false);
        w.get<QSpinBox>("SpinBoxAddressTo", dialog)->setValue(3);
        w.port->written.clear();
        // With one setting left, addresses 1, 2 and 3 are asked in turn. While the scan runs,
        // Start is disabled, Cancel is enabled and the port is switched to the speed being tried.
        w.get<QPushButton>("ButtonSearchStart", dialog)->click();
        QVERIFY(!w.get<QPushButton>("ButtonSearchStart", dialog)->isEnabled());
        QVERIFY(w.get<QPushButton>("ButtonSearchCancel", dialog)->isEnabled());
        QCOMPARE(w.port->baud(), 19200);
        // Running the clock for exactly one first-byte time-out lets address 1's attempt expire
        // unanswered, so the request to address 2 follows and two frames are out.
        w.clock.advance(
            scan::FirstByteTimeoutMs(19200, 1, scan::kDefaultTurnaroundMs));  // 1: silent
        QCOMPARE(w.port->written.size(), 2);
        // Word 2 of the reply is the logical number that the found item shows. The reply is for
        // address 2, the one now asked, and the scan ends with it as the only item.
        QList<quint16> words = {201, 29, 2, 0, 1234, 2020, 4, 1, 0, 1};
        w.port->deliver(replies::read(words, 2));
        auto* list = w.get<QListWidget>("ListWidgetFound", dialog);
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().contains(QStringLiteral("логический номер 2")));
        QCOMPARE(w.port->baud(), 9600);  // back at the window's settings
        settingsread::snap(dialog, "device-search");
        auto* apply = w.get<QPushButton>("ButtonSearchApply", dialog);
        QVERIFY(apply->isEnabled());
        // Apply copies the found speed, parity index and address into both link groups, switches
        // the port to them, and saves speed and parity into the configuration file that readIni
        // returns.
        apply->click();
        QCOMPARE(w.get<QComboBox>("ComboBoxBaud1")->currentText(), QStringLiteral("19200"));
        QCOMPARE(w.get<QComboBox>("ComboBoxPar1")->currentIndex(), 1);
        QCOMPARE(w.get<QComboBox>("ComboBoxBaud2")->currentText(), QStringLiteral("19200"));
        QCOMPARE(w.get<QLineEdit>("Edit1")->text(), QStringLiteral("2"));
        QCOMPARE(w.get<QLineEdit>("Edit2")->text(), QStringLiteral("2"));
        QCOMPARE(w.port->baud(), 19200);
        QCOMPARE(w.port->parity(), 1);
        const QString ini = QString::fromUtf8(readIni());
        QVERIFY2(ini.contains(QStringLiteral("Скорость=19200")), qPrintable(ini));
        QVERIFY2(ini.contains(QStringLiteral("Паритет=1")), qPrintable(ini));
    }

    void searchDoesNotStartWhilePolling() {
        Window w;
        w.get<QPushButton>("BitBtnStart")->click();  // one read: a reply is awaited
        w.get<QPushButton>("BitBtnSearch1")->click();
        auto* dialog = w.form->findChild<DeviceSearchDialog*>();
        // The count of frames already out, so that any frame sent by the refused start would show.
        const qsizetype sent = w.port->written.size();
        w.get<QPushButton>("ButtonSearchStart", dialog)->click();
        QCOMPARE(w.port->written.size(), sent);
        QVERIFY(!w.messages.take().isEmpty());
        // The refusal comes as a message, and the scanner is left stopped.
        QVERIFY(!dialog->scanner()->running());
    }

    void compareDialogShowsTheTableWithDifferencesMarked() {
        Window w;
        QTemporaryDir dir;
        const QString path = settingsread::writeFile(dir.filePath(QStringLiteral("s.json")), 0);
        SettingsFileDialog::setFileChooser([&](QWidget*, bool, const QString&) { return path; });
        w.port->written.clear();
        w.get<QAction>("ActionCompareSettings")->trigger();
        auto* dialog = w.form->findChild<SettingsFileDialog*>();
        QVERIFY(dialog);
        // The device's answer differs from the file in the year alone.
        settingsread::answer(w, {201, 29, 1, 0, 1234, 2020, 3, 0, 0, 1}, 0);  // the year differs
        auto* table = w.get<QTableWidget>("TableSettings", dialog);
        QVERIFY(table->rowCount() > 10);
        // Bold text in column 0 marks a differing row. Column 1 holds the file's value and column
        // 2 the device's, so the file's 2019 stands against the device's 2020.
        int marked = 0;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->font().bold()) {
                ++marked;
                QCOMPARE(table->item(r, 0)->text(), QStringLiteral("Год выпуска"));
                QCOMPARE(table->item(r, 1)->text(), QStringLiteral("2019"));
                QCOMPARE(table->item(r, 2)->text(), QStringLiteral("2020"));
            }
        QCOMPARE(marked, 1);
        settingsread::snap(dialog, "settings-compare");
        QVERIFY(w.get<QPushButton>("ButtonSettingsCopy", dialog)->isEnabled());
        // Compare only shows the table: copying works, while the write button stays hidden.
        QVERIFY(!w.get<QPushButton>("ButtonSettingsWrite", dialog)->isVisible());
        SettingsFileDialog::setFileChooser({});
    }

    void restoreAsksWritesTheDifferenceAndReadsBack() {
        Window w;
        QTemporaryDir dir;
        const QString path = settingsread::writeFile(dir.filePath(QStringLiteral("s.json")), 0);
        SettingsFileDialog::setFileChooser([&](QWidget*, bool, const QString&) { return path; });
        QStringList questions;
        SettingsFileDialog::setConfirmer([&](QWidget*, const QString& q) {
            questions << q;
            return true;
        });
        w.get<QAction>("ActionRestoreSettings")->trigger();
        auto* dialog = w.form->findChild<SettingsFileDialog*>();
        QVERIFY(dialog);
        // Another device (number 999) whose year and brightness differ.
        settingsread::answer(w, {201, 29, 1, 2, 999, 2020, 3, 0, 0, 1}, 0);
        auto* write = w.get<QPushButton>("ButtonSettingsWrite", dialog);
        QVERIFY(write->isEnabled());
        settingsread::snap(dialog, "settings-restore");
        w.port->written.clear();
        write->click();
        // The single confirmation names the file's device number 1234, not the device's own 999,
        // and lists the items to write.
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("прибора № 1234")));
        QVERIFY(questions[0].contains(QStringLiteral("яркость, год выпуска")));
        // Function 06 writes one register, and the device answers with the same frame, so
        // delivering the written frame back confirms it. Brightness goes first and the year frame
        // follows.
        QCOMPARE(w.port->written.value(0).toHex(' '), QByteArray("01 06 02 06 00 00 68 73"));
        w.port->deliver(w.port->written[0]);
        QCoreApplication::processEvents();
        // 07 e3 is 2019, the file's year; the six bytes leave the CRC out.
        QCOMPARE(w.port->written.value(1).left(6).toHex(' '), QByteArray("01 06 02 0a 07 e3"));
        w.port->deliver(w.port->written[1]);
        QCoreApplication::processEvents();
        QCOMPARE(w.messages.take().value(0), QStringLiteral("Записано: яркость, год выпуска"));
        settingsread::answer(w, {201, 29, 1, 0, 999, 2019, 3, 0, 0, 1}, 0);  // read back
        QVERIFY(w.get<QLabel>("LabelSettingsResult", dialog)
                    ->text()
                    .contains(QStringLiteral(
                        "отличается параметров: 1")));  // the device number stays its own
        SettingsFileDialog::setFileChooser({});
        SettingsFileDialog::setConfirmer({});
    }

    void backupSavesTheFileNamedAfterTheDevice() {
        Window w;
        QTemporaryDir dir;
        QString suggested;
        SettingsFileDialog::setFileChooser([&](QWidget*, bool save, const QString& name) {
            suggested = name;
            return save ? dir.filePath(name) : QString();
        });
        w.get<QAction>("ActionSaveSettings")->trigger();
        auto* dialog = w.form->findChild<SettingsFileDialog*>();
        QVERIFY(dialog);
        // The device answers number 1234 in word 4, and the suggested file name begins with it;
        // the chooser saves under that name in the temporary folder.
        settingsread::answer(w, {201, 29, 1, 0, 1234, 2020, 3, 0, 0, 1}, 0);
        QVERIFY(suggested.startsWith(QStringLiteral("tervex-1234-")));
        QString error;
        // Loading the written file back proves it is a settings file holding the device's year.
        const auto back = devicesettings::LoadFile(dir.filePath(suggested), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->word(MainWord::Year), quint16(2020));
        settingsread::snap(dialog, "settings-backup");
        SettingsFileDialog::setFileChooser({});
    }
};

// QTEST_MAIN creates the QApplication that the window's widgets need.
QTEST_MAIN(GuiServiceDialogs)
#include "gui_servicedialogs.moc"

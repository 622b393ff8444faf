// The service dialogs in English, through the main window on a fake port and a manual clock:
// every caption, item, header, tool tip and the texts shown after each step (a search with a
// suspect and a device found, a comparison, a restore, a backup, a refused file) carry no
// Russian word; the backup file is the same byte for byte whatever the language.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/tform1.h"
#include "fakeport.h"
#include "manualclock.h"
#include "measure/catalogue.h"
#include "messagebox_seam.h"
#include "replies.h"
#include "service/devicesearchdialog.h"
#include "service/settingsfiledialog.h"
#include "settingsread.h"
#include "visibletexts.h"
#include "windowbench.h"

using visibletexts::English;
using visibletexts::HasCyrillic;
using visibletexts::Untranslated;
using visibletexts::UntranslatedIn;

namespace {

using Window = WindowBench;

// The names of the measured quantities come from the catalogue, whose folder translates them.
QStringList catalogueNames() {
    QStringList names;
    for (int i = 0; i < kParameterCount; ++i)
        names << ItemText(i);
    return names;
}

// A backup through the window's dialog; the bytes of the file it wrote.
QByteArray backupBytes(bool english) {
    std::optional<English> en;
    if (english)
        en.emplace();
    Window w;
    QTemporaryDir dir;
    QString written;
    SettingsFileDialog::setFileChooser([&](QWidget*, bool save, const QString& name) {
        written = save ? dir.filePath(name) : QString();
        return written;
    });
    w.get<QAction>("ActionSaveSettings")->trigger();
    auto* dialog = w.form->findChild<SettingsFileDialog*>();
    settingsread::answer(w, {201, 29, 1, 2, 1234, 2020, 3, 1, 0, 1}, 1);
    SettingsFileDialog::setFileChooser({});
    if (english) {
        const QStringList left = UntranslatedIn(dialog);
        [&] { QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n'))); }();
        settingsread::snap(dialog, "settings-backup-en");
    }
    QFile f(written);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A language in which odd and even parity share one word.
class OneWordForTwoParities : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        const QByteArray text(source);
        if (qstrcmp(context, "DeviceSettings") == 0 && (text == "нечетный" || text == "четный"))
            return QStringLiteral("parity");
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

class GuiServiceEnglish : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(English().loaded()); }
    void init() { QFile::remove(QStringLiteral("Tervex.ini")); }

    void searchDialogAndItsResults() {
        English en;
        Window w;
        w.get<QPushButton>("BitBtnSearch1")->click();
        auto* dialog = w.form->findChild<DeviceSearchDialog*>();
        QVERIFY(dialog);
        QStringList left = UntranslatedIn(dialog);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));

        // Nothing chosen to try: the refusal.
        for (QCheckBox* b : dialog->findChildren<QCheckBox*>())
            if (b->objectName().startsWith(QLatin1String("CheckBoxSpeed")))
                b->setChecked(false);
        w.get<QPushButton>("ButtonSearchStart", dialog)->click();
        QStringList shown = w.messages.take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(!HasCyrillic(shown[0]), qPrintable(shown[0]));

        // 19200 baud, odd parity, addresses 1 to 3, all of them: a suspect at 1 (exception
        // reply), the device at 2, silence at 3.
        w.get<QCheckBox>("CheckBoxSpeed19200", dialog)->setChecked(true);
        for (const char* name : {"CheckBoxParity0", "CheckBoxParity2"})
            w.get<QCheckBox>(name, dialog)->setChecked(false);
        w.get<QSpinBox>("SpinBoxAddressTo", dialog)->setValue(3);
        w.get<QCheckBox>("CheckBoxFindAll", dialog)->setChecked(true);
        w.get<QPushButton>("ButtonSearchStart", dialog)->click();
        left = UntranslatedIn(dialog);  // trying, time left
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        QVERIFY(!w.get<QLabel>("LabelSearchTrying", dialog)->text().isEmpty());
        w.port->deliver(replies::exception(3, 2, 1));
        w.port->deliver(replies::read({201, 29, 2, 0, 1234, 2020, 4, 1, 0, 1}, 2));
        w.clock.advance(scan::FirstByteTimeoutMs(19200, 1, scan::kDefaultTurnaroundMs));
        QCoreApplication::processEvents();
        auto* list = w.get<QListWidget>("ListWidgetFound", dialog);
        QCOMPARE(list->count(), 2);
        QVERIFY(w.get<QPushButton>("ButtonSearchStart", dialog)->isEnabled());
        QVERIFY(!w.get<QLabel>("LabelSearchResult", dialog)->text().isEmpty());
        left = UntranslatedIn(dialog);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        settingsread::snap(dialog, "device-search-en");

        w.get<QPushButton>("ButtonSearchApply", dialog)->click();
        QCOMPARE(w.port->parity(), 1);
        left = UntranslatedIn(dialog);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        QCOMPARE(w.messages.take(), QStringList());
    }

    void compareRestoreAndTheirMessages() {
        English en;
        Window w;
        QTemporaryDir dir;
        const QString path = settingsread::writeFile(dir.filePath(QStringLiteral("s.json")), 1);
        SettingsFileDialog::setFileChooser([&](QWidget*, bool, const QString&) { return path; });
        QStringList questions;
        SettingsFileDialog::setConfirmer([&](QWidget*, const QString& q) {
            questions << q;
            return true;
        });
        w.get<QAction>("ActionRestoreSettings")->trigger();
        auto* dialog = w.form->findChild<SettingsFileDialog*>();
        QVERIFY(dialog);
        QStringList left = UntranslatedIn(dialog);  // reading
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        // Another device (999) whose parity, brightness and year differ.
        settingsread::answer(w, {201, 29, 1, 2, 999, 2020, 3, 2, 0, 1}, 1);
        auto* table = w.get<QTableWidget>("TableSettings", dialog);
        QVERIFY(table->rowCount() > 10);
        left = UntranslatedIn(dialog, {}, catalogueNames());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        // The rows marked are those whose values differ, as in Russian.
        QStringList marked;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->font().bold())
                marked << table->item(r, 0)->text();
        QCOMPARE(marked, QStringList({QStringLiteral("Device number"), QStringLiteral("Parity"),
                                      QStringLiteral("Year of manufacture"),
                                      QStringLiteral("Brightness")}));
        w.get<QPushButton>("ButtonSettingsCopy", dialog)->click();
        left = Untranslated(QApplication::clipboard()->text().split(u'\n'), catalogueNames());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        settingsread::snap(dialog, "settings-restore-en");

        w.port->written.clear();
        w.get<QPushButton>("ButtonSettingsWrite", dialog)->click();
        QCOMPARE(questions.size(), 1);
        QVERIFY2(!HasCyrillic(questions[0]), qPrintable(questions[0]));
        // Brightness and year confirmed, then the parity write goes unanswered.
        for (int i = 0; i < 2; ++i) {
            w.port->deliver(w.port->written.value(i));
            QCoreApplication::processEvents();
        }
        left = UntranslatedIn(dialog, {}, catalogueNames());  // writing
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        w.clock.advance(3100);
        QCoreApplication::processEvents();
        QStringList shown = w.messages.take();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(Untranslated(shown).isEmpty(), qPrintable(shown.join(u'\n')));
        QVERIFY(shown.last().contains(QStringLiteral("Written: brightness, year of manufacture.")));
        QVERIFY(shown.last().contains(QStringLiteral("Not written: parity.")));
        settingsread::answer(w, {201, 29, 1, 0, 999, 2019, 3, 2, 0, 1}, 1);  // read back
        QVERIFY(w.get<QLabel>("LabelSettingsResult", dialog)
                    ->text()
                    .startsWith(QStringLiteral("After writing: ")));
        left = UntranslatedIn(dialog, {}, catalogueNames());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        dialog->close();

        // A file this program refuses: the reason is told in English.
        QFile bad(dir.filePath(QStringLiteral("bad.json")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(R"({"format": "tervex-settings", "formatVersion": 1, "readAt": "x"})");
        bad.close();
        SettingsFileDialog::setFileChooser(
            [&](QWidget*, bool, const QString&) { return bad.fileName(); });
        w.get<QAction>("ActionCompareSettings")->trigger();
        shown = w.messages.take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(!HasCyrillic(shown[0]), qPrintable(shown[0]));
        QVERIFY(shown[0].contains(QStringLiteral("readAt")));
        SettingsFileDialog::setFileChooser({});
        SettingsFileDialog::setConfirmer({});
    }

    // A row differs by the values the file and the device hold, whatever words show them: the
    // restore writes what differs.
    void rowsDifferByValuesNotByWords() {
        OneWordForTwoParities language;
        QVERIFY(QCoreApplication::installTranslator(&language));
        devicesettings::Settings file, device;
        file.main[size_t(MainWord::Parity)] = 1;
        device.main[size_t(MainWord::Parity)] = 2;
        const QList<devicesettings::Row> rows = devicesettings::Compare(file, device);
        QCoreApplication::removeTranslator(&language);
        int parityRows = 0;
        for (const devicesettings::Row& r : rows) {
            QCOMPARE(r.differs, r.field == QLatin1String("mainParameters.parity"));
            if (r.differs) {
                ++parityRows;
                QCOMPARE(r.fileValue, QStringLiteral("parity"));
                QCOMPARE(r.deviceValue, QStringLiteral("parity"));
            }
        }
        QCOMPARE(parityRows, 1);
        QCOMPARE(devicesettings::ItemsToWrite(rows),
                 QList<devicesettings::Item>{devicesettings::Item::Parity});
    }

    void backupFileIsTheSameInEnglish() {
        const QByteArray russian = backupBytes(false);
        QVERIFY(russian.contains("\"logicalNumber\": 1"));
        QCOMPARE(backupBytes(true), russian);
    }
};

QTEST_MAIN(GuiServiceEnglish)
#include "gui_service_english.moc"

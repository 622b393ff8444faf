// The records in English: a metrology session on the real page, fake port and manual clock,
// recorded with and without the English translation. What is written (the journal's month
// file, the kept report) is the same byte for byte; the journal window and the report dialog
// show their own words in English and the recorded data as it was recorded.
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <optional>

#include "calibration/metrologypage.h"
#include "pagebench.h"
#include "records/recordsgroup.h"
#include "records/reportdialog.h"
#include "records/writejournalwindow.h"
#include "replies.h"
#include "visibletexts.h"

using namespace records;
using visibletexts::English;
using visibletexts::HasCyrillic;
using visibletexts::Untranslated;
using visibletexts::UntranslatedIn;

Q_DECLARE_METATYPE(records::CalibrationReport)

namespace {

QList<float> readings(float ua) {
    QList<float> v(29, 0.0f);
    v[0] = ua;
    v[1] = v[2] = 57.7f;
    v[3] = v[4] = v[5] = 5.0f;
    return v;
}

// A session: Ua trimmed and confirmed, Ia refused by the device, the store confirmed, Ub
// trimmed without an answer, then "Стоп".
struct Session {
    PageBench b;
    MetrologyPage page{b.context()};
    QTemporaryDir dir;
    RecordsGroup records{&b.engine, &b.state.procedures, &b.ini, nullptr, dir.path()};
    QSignalSpy finished{records.recorder(), &CalibrationRecorder::sessionFinished};

    QPushButton* button(const char* name) {
        return page.findChild<QPushButton*>(QLatin1String(name));
    }
    void tick() { b.clock.advance(1000); }
    void poll(float ua) {
        tick();
        b.port.deliver(replies::measuredBlock(readings(ua)));
    }

    Session() {
        records.setOfferReports(false);
        records.watchStops(&page);
        RequestRecord r;
        r.SlaveAddress = 1;
        r.StartRegister = 512;
        r.RegisterCount = 10;
        r.ReplyLength = 25;
        r.Code = quint8(RequestCode::MainParameters);
        b.engine.SendInquiry(r);
        b.port.deliver(replies::read({201, 29, 1, 0, 4321, 2019, 3, 0, 0, 1}));
        button("BitBtnSetNet")->click();
        b.port.deliver(replies::read({0}));
        tick();
        b.port.deliver(replies::read(
            replies::floatWords({std::nextafter(75.062f, 100.0f), 57.74f, 6.5f, 5.0f})));
        poll(57.0f);
        button("Button3Uan")->click();
        tick();
        b.port.deliver(replies::withCrc(b.port.lastWritten().left(6)));
        poll(57.72f);
        button("Button3Ian")->click();
        tick();
        b.port.deliver(replies::exception(16, 3));
        poll(57.72f);
        button("BitBtnSeveSetInfo")->click();
        tick();
        b.port.deliver(b.port.lastWritten());
        b.clock.advance(3000);
        b.port.deliver(replies::measuredBlock(readings(57.72f)));
        button("Button3Ubn")->click();
        tick();
        b.clock.advance(3100);  // unanswered
        button("BitBtnSetNet")->click();
    }

    CalibrationReport report() {
        [&] { QCOMPARE(finished.size(), 1); }();
        return finished.isEmpty() ? CalibrationReport{} : finished[0][0].value<CalibrationReport>();
    }

    // Every file the records wrote, by its path under the folder.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> out;
        const QDir root(dir.path());
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out[root.relativeFilePath(f.fileName())] = f.readAll();
        }
        return out;
    }
};

// The values a report shows as recorded: they stay in the words they were recorded in.
QStringList recordedTexts(const CalibrationReport& r) {
    QStringList out{r.port, r.settings};
    for (const ReportRow& row : r.rows) {
        out << row.name << row.unit;
        for (const Trim& t : row.trims)
            out << t.what << t.outcome;
    }
    // Longest first, so that no shorter one cuts a longer one apart.
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
}

}  // namespace

class GuiRecordsEnglish : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qRegisterMetaType<records::CalibrationReport>();
        QVERIFY(English().loaded());
    }

    void writtenFilesAreTheSameInEnglish() {
        QMap<QString, QByteArray> russian;
        {
            Session s;
            russian = s.files();
        }
        English en;
        Session s;
        const QMap<QString, QByteArray> english = s.files();
        QCOMPARE(english.keys(), russian.keys());
        QCOMPARE(russian.size(), 2);  // the month's journal and the report
        for (auto it = russian.cbegin(); it != russian.cend(); ++it)
            QCOMPARE(english.value(it.key()), it.value());
        const QList<JournalEntry> lines = WriteJournal::ReadAll(s.records.directory());
        // Ua confirmed; Ia refused, then sent again and left; the store; Ub unanswered, sent
        // again until the time-out: every outcome a line can have but a failed send.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[1].outcome.left(11), QStringLiteral("исключение:"));
        QCOMPARE(lines[3].name, QStringLiteral("Сохранение в приборе"));
    }

    void journalWindowShowsItsWordsInEnglishAndTheLinesAsWritten() {
        English en;
        Session s;
        // A write to a device whose number no read has shown.
        JournalEntry unknown = WriteJournal::ReadAll(s.records.directory()).constFirst();
        unknown.device.clear();
        QVERIFY(s.records.journal()->append(unknown));
        WriteJournalWindow* w = s.records.journalWindow();
        QStringList left = UntranslatedIn(w, {.cells = false});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        QCOMPARE(w->visibleRows(), 8);
        // The lines are the journal's: shown as written.
        QVERIFY(w->selectedText().contains(QStringLiteral("Сохранение в приборе")));
        QVERIFY(!HasCyrillic(w->selectedText().section(u'\n', 0, 0)));  // the header line

        // The device filter keeps working on the device keys, whatever the items say.
        QComboBox* devices = w->deviceSelector();
        QCOMPARE(devices->count(), 3);
        devices->setCurrentIndex(devices->findText(QStringLiteral("unknown")));
        QCOMPARE(w->visibleRows(), 1);
        devices->setCurrentIndex(devices->findText(QStringLiteral("4321")));
        QCOMPARE(w->visibleRows(), 7);
        left = UntranslatedIn(w, {.cells = false});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        if (const QString dir = qEnvironmentVariable("TERVEX_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/write-journal-en.png"));
    }

    void reportLabelsFollowTheLanguageAndTheRecordStaysAsRecorded() {
        English en;
        Session s;
        const CalibrationReport r = s.report();
        ReportDialog dialog(&s.b.ini);
        dialog.setReport(r);
        dialog.resize(820, 760);
        QStringList left = UntranslatedIn(&dialog);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        const QString shown =
            dialog.findChild<QTextBrowser*>(QStringLiteral("ReportPreview"))->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("Calibration report: Metrology calibration")));
        QVERIFY(shown.contains(QStringLiteral("исключение: ")));  // as recorded
        left = Untranslated(shown.split(u'\n'), recordedTexts(r));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        if (const QString dir = qEnvironmentVariable("TERVEX_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog.grab().save(dir + QStringLiteral("/report-en.png"));
    }

    // What the records say when they cannot do their work.
    void refusalsInEnglish() {
        English en;
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a folder\n");
        plain.close();
        QDir(dir.path()).mkpath(QStringLiteral("foreign"));
        JournalEntry e;
        e.time = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        QFile foreign(QDir(dir.filePath(QStringLiteral("foreign")))
                          .filePath(WriteJournal::FileName(e.time.date())));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("a;b;c\n");
        foreign.close();
        for (const QString& folder : {plain.fileName() + QStringLiteral("/journal"),
                                      dir.filePath(QStringLiteral("foreign"))}) {
            WriteJournal journal(folder);
            QSignalSpy failed(&journal, &WriteJournal::failed);
            QVERIFY(!journal.append(e));
            QCOMPARE(failed.size(), 1);
            const QString message = failed[0][0].toString();
            QVERIFY2(!message.isEmpty() && !HasCyrillic(message), qPrintable(message));
        }
        QString error;
        QVERIFY(!LoadReportJson(plain.fileName(), &error));
        QVERIFY2(!error.isEmpty() && !HasCyrillic(error), qPrintable(error));
    }
};

QTEST_MAIN(GuiRecordsEnglish)
#include "gui_records_english.moc"

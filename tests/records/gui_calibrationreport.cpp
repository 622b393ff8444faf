// A metrology session on the real page, fake port and manual clock, recorded from its start to
// its stop: the rows with their references, readings before and after, trims and verdicts,
// the save, the end cause, the JSON kept beside the journal and the PDF made from it.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "calibration/metrologypage.h"
#include "pagebench.h"
#include "records/recordsgroup.h"
#include "records/reportdialog.h"
#include "records/reportview.h"
#include "records/writejournalwindow.h"
#include "replies.h"

using namespace records;

// Lets a CalibrationReport ride in a QVariant, so the spy's first argument can be read back with
// value<CalibrationReport>() in report().
Q_DECLARE_METATYPE(records::CalibrationReport)

namespace {

// One float step above 75.062f, toward 100; start() sends it as the first float of the
// rated-values reply, and the report is checked against 57.74 at two decimals.
const float kU0 = std::nextafter(75.062f, 100.0f);  // nominal 57.74
const float kI0 = 6.5f;                             // nominal 5

// Builds a 29-float measured block. Slots 0, 1 and 3 take the arguments, slot 2 stays at 57.7,
// slots 4 and 5 at 5.0, and every other slot is zero.
QList<float> readings(float ua, float ub, float ia) {
    QList<float> v(29, 0.0f);
    v[0] = ua;
    v[1] = ub;
    v[2] = 57.7f;
    v[3] = ia;
    v[4] = v[5] = 5.0f;
    return v;
}

// Members are built in declaration order, and that order is required: page needs b.context(),
// records needs dir.path(), and the spy needs records.recorder(). Reordering them would hand a
// member an object not yet built. The constructor also starts a metrology session, so each test
// begins with one running.
struct Session {
    PageBench b;
    MetrologyPage page{b.context()};
    QTemporaryDir dir;
    RecordsGroup records{&b.engine, &b.state.procedures, &b.ini, nullptr, dir.path()};
    QSignalSpy finished{records.recorder(), &CalibrationRecorder::sessionFinished};

    Session() {
        // The window stops the procedures at the failure limit; this bench does it itself.
        QObject::connect(&b.engine, &LinkEngine::procedureFailureLimit, &page,
                         [this] { page.StopMetrology(); });
        // Stops the records from offering a report at the session's end, so no dialog waits for
        // input during the test.
        records.setOfferReports(false);
        // Lets the recorder hear the page's stops. The end cause in the report depends on this.
        records.watchStops(&page);
        page.resize(1000, 420);
        page.show();
        start();
    }
    QPushButton* button(const char* name) {
        return page.findChild<QPushButton*>(QLatin1String(name));
    }
    // One poll period: every request the tests await is sent after one advance of 1000 ms.
    void tick() { b.clock.advance(1000); }
    QByteArray last() { return b.port.lastWritten(); }
    // A function 16 write is answered with the first six bytes of its request.
    void confirm16() { b.port.deliver(replies::withCrc(last().left(6))); }
    void confirm06() { b.port.deliver(last()); }
    // Advances one period so the page sends its poll, then answers it with the given readings.
    void poll(const QList<float>& values) {
        tick();
        b.port.deliver(replies::measuredBlock(values));
    }
    // Order matters here. The main-parameters read must come before "BitBtnSetNet", so the report
    // can carry the device number and version. The first reply after the click answers the
    // element-count read, and the next tick's reply carries the rated values. The last poll gives
    // every row its reading from before any trim.
    void start() {
        // The main parameters were read before: device number 4321, version 201.
        RequestRecord r;
        r.SlaveAddress = 1;
        r.StartRegister = 512;
        r.RegisterCount = 10;
        r.ReplyLength = 25;
        r.Code = quint8(RequestCode::MainParameters);
        // This reply's words give the device number 4321 and version 201 that the report checks
        // later.
        b.engine.SendInquiry(r);
        b.port.deliver(replies::read({201, 29, 1, 0, 4321, 2019, 3, 0, 0, 1}));
        button("BitBtnSetNet")->click();
        b.port.deliver(replies::read({0}));  // three-element
        tick();
        b.port.deliver(replies::read(replies::floatWords({kU0, 57.74f, kI0, 5.0f})));
        poll(readings(57.0f, 57.6f, 5.0f));
    }
    // QCOMPARE may return from the function it sits in, which a function returning a report can't
    // allow, so it runs inside a void lambda. If no session has finished, the test is marked
    // failed and an empty report is returned. That avoids indexing an empty spy.
    CalibrationReport report() {
        [&] { QCOMPARE(finished.size(), 1); }();
        return finished.isEmpty() ? CalibrationReport{} : finished[0][0].value<CalibrationReport>();
    }
};

// Returns a pointer into r.rows, valid only while r lives. It gives the first row with that name,
// or nullptr if none has it.
const ReportRow* rowNamed(const CalibrationReport& r, const QString& name) {
    for (const ReportRow& row : r.rows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

}  // namespace

class CalibrationReportTest : public QObject {
    Q_OBJECT
  private slots:
    // QSignalSpy can store the sessionFinished argument only if its type is registered before any
    // spy is made.
    void initTestCase() { qRegisterMetaType<records::CalibrationReport>(); }
    void recordedMetrologySession();
    void fifthFailureMarksTheReportFailed();
    void pdfHasTheDeviceNumberAndVerdicts();
    void windowButtonOpensTheJournal();
};

void CalibrationReportTest::recordedMetrologySession() {
    Session s;
    // The session was opened when Session was constructed, before any button on the page.
    QVERIFY(s.records.recorder()->session(SessionKind::Metrology).has_value());

    // Ua: nominal entered, confirmed; the readings after it come closer.
    s.button("Button3Uan")->click();
    s.tick();
    s.confirm16();
    s.poll(readings(57.70f, 57.6f, 5.0f));
    s.poll(readings(57.75f, 57.6f, 5.0f));
    // Ia: refused twice by the device.
    s.button("Button3Ian")->click();
    s.tick();
    // An exception reply to function 16. The recorder logs it as a trim without confirmation, so
    // Ia ends with two trims and none confirmed.
    s.b.port.deliver(replies::exception(16, 3));
    s.tick();
    s.b.port.deliver(replies::exception(16, 3));
    s.poll(readings(57.75f, 57.6f, 5.0f));
    // The store, confirmed.
    s.button("BitBtnSeveSetInfo")->click();
    s.tick();
    // Pins the exact request bytes of the store. confirm06 then echoes those same bytes back as
    // the answer.
    QCOMPARE(s.last().toHex(' '), QByteArray("01 06 02 ff 00 00 b8 42"));
    s.confirm06();
    s.b.clock.advance(3000);  // the 1000 ms pause after the store, then the next poll
    s.b.port.deliver(replies::measuredBlock(readings(57.75f, 57.6f, 5.0f)));
    // Ub: changed after the store, so not in the device's memory.
    s.button("Button3Ubn")->click();
    s.tick();
    s.confirm16();
    s.poll(readings(57.75f, 57.73f, 5.0f));

    // A second click on the same button stops the session, which is why the end cause is Button
    // and not a failure or a page change.
    s.button("BitBtnSetNet")->click();
    const CalibrationReport r = s.report();
    QCOMPARE(r.kind, SessionKind::Metrology);
    QCOMPARE(r.endCause, EndCause::Button);
    QCOMPARE(r.deviceNumber, std::optional<quint16>(4321));
    QCOMPARE(r.programVersion, std::optional<quint16>(201));
    QCOMPARE(r.twoElement, std::optional<bool>(false));
    QVERIFY(r.ratedValues);
    // Compared at two decimals, so a float that isn't exactly 57.74 still matches.
    QCOMPARE(QString::number((*r.ratedValues)[0], 'f', 2), QStringLiteral("57.74"));
    QCOMPARE((*r.ratedValues)[2], 5.0f);
    QCOMPARE(r.saves.size(), 1);
    QCOMPARE(r.rows.size(), 3);
    QVERIFY(!r.failed());
    QVERIFY(!r.cancelled());

    const ReportRow* ua = rowNamed(r, QStringLiteral("Ua"));
    QVERIFY(ua);
    QCOMPARE(QString::number(*ua->reference, 'f', 2), QStringLiteral("57.74"));
    QCOMPARE(float(*ua->before), 57.0f);
    QCOMPARE(float(*ua->after), 57.75f);
    QCOMPARE(ua->confirmedTrims(), 1);
    QVERIFY(ua->saved);
    // Before 57.0 against reference 57.74: (57.0 − 57.74) / 57.74 × 100 ≈ −1.2816, which prints as
    // "-1.28".
    QCOMPARE(QString::number(*ErrorPercent(ua->before, ua->reference), 'f', 2),
             QStringLiteral("-1.28"));
    // The two tolerances bracket the after reading. 57.75 against 57.74 is about +0.017%, inside
    // 0.5% and outside 0.01%.
    QCOMPARE(Verdict(*ua, 0.5), RowVerdict::Pass);
    QCOMPARE(Verdict(*ua, 0.01), RowVerdict::Fail);

    const ReportRow* ia = rowNamed(r, QStringLiteral("Ia"));
    QVERIFY(ia);
    QCOMPARE(ia->trims.size(), 2);
    QCOMPARE(ia->confirmedTrims(), 0);
    QVERIFY(ia->trims[0].outcome.startsWith(QStringLiteral("исключение: ")));
    // Ia had trims, but none was confirmed, so it is NotCalibrated rather than Fail or NotSaved.
    QCOMPARE(Verdict(*ia, 0.5), RowVerdict::NotCalibrated);

    const ReportRow* ub = rowNamed(r, QStringLiteral("Ub"));
    QVERIFY(ub);
    QCOMPARE(float(*ub->before), 57.6f);
    QCOMPARE(float(*ub->after), 57.73f);
    // Ub's only trim came after the single store, so its good reading still counts as NotSaved.
    QCOMPARE(Verdict(*ub, 0.5), RowVerdict::NotSaved);  // never claimed as calibrated
    QVERIFY(r.statusText().contains(QStringLiteral("не сохранена")));

    // Kept beside the journal, and read back as recorded.
    const QString path = s.finished[0][1].toString();
    QVERIFY(path.startsWith(s.records.reportDirectory()));
    const std::optional<CalibrationReport> back = LoadReportJson(path);
    QVERIFY(back);
    // Comparing the two serialized forms checks that every recorded field survives the write and
    // the load.
    QCOMPARE(back->toJson(), r.toJson());

    // The journal has every write of the session: Ua, Ia twice, the store, Ub.
    const QList<JournalEntry> lines = WriteJournal::ReadAll(s.records.directory());
    QCOMPARE(lines.size(), 5);
    for (const JournalEntry& e : lines)
        QCOMPARE(e.device, QStringLiteral("4321"));
    QCOMPARE(lines[3].name, QStringLiteral("Сохранение в приборе"));

    // The printed report marks the rows it does not claim.
    const QString pdf = s.dir.filePath(QStringLiteral("session.pdf"));
    // The options give the laboratory, the operator and a tolerance of 0.5%, which decides the
    // verdicts printed per row.
    QVERIFY(WriteReportPdf(r,
                           {QStringLiteral("Лаборатория электрических измерений"),
                            QStringLiteral("Петров П. П."), 0.5},
                           pdf));
    if (const QString keep = qEnvironmentVariable("TERVEX_KEEP_REPORT"); !keep.isEmpty())
        QFile::copy(pdf, keep);  // the picture in the docs is made from it
    // Without pdftotext the test ends here and still passes, so only writing the PDF is checked.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    // Cells may wrap: compared with single blanks.
    const QString out = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(out.contains(QStringLiteral("не сохранено в приборе")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("не калибровалось")));
}

void CalibrationReportTest::fifthFailureMarksTheReportFailed() {
    Session s;
    s.button("Button3Uan")->click();
    s.tick();
    s.confirm16();
    // No further replies arrive, so each tick adds a failed poll until the failure limit fires the
    // handler connected in Session. The 30-tick bound ends the loop even if the limit never comes.
    for (int i = 0; i < 30 && s.b.state.procedures.MetrologyActive; ++i)
        s.tick();
    const CalibrationReport r = s.report();
    QCOMPARE(r.endCause, EndCause::FifthFailure);
    QVERIFY(r.failed());
    QVERIFY(r.statusText().startsWith(QStringLiteral("ПРЕРВАНА")));
    // Ua was confirmed but no store followed, so its row is NotSaved.
    QCOMPARE(Verdict(r.rows[0], 0.5), RowVerdict::NotSaved);
}

void CalibrationReportTest::pdfHasTheDeviceNumberAndVerdicts() {
    // Unlike the test above, this one is skipped rather than passed when the tool is missing,
    // because its checks need the text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Session s;
    s.button("Button3Uan")->click();
    s.tick();
    s.confirm16();
    s.poll(readings(57.76f, 57.6f, 5.0f));
    s.button("BitBtnSeveSetInfo")->click();
    s.tick();
    // The store is confirmed after the Ua trim, so the Ua row is saved and can be given a verdict.
    s.confirm06();
    s.button("BitBtnSetNet")->click();
    const CalibrationReport r = s.report();

    ReportDialog dialog(&s.b.ini);
    dialog.setReport(r);
    dialog.findChild<QLineEdit*>(QStringLiteral("EditLaboratory"))
        ->setText(QStringLiteral("Лаборатория №7"));
    dialog.findChild<QLineEdit*>(QStringLiteral("EditOperator"))->setText(QStringLiteral("Иванов"));
    const QString pdf = s.dir.filePath(QStringLiteral("report.pdf"));
    // savePdf returns an error text, and an empty string means the file was written.
    QCOMPARE(dialog.savePdf(pdf), QString());
    if (const QString keep = qEnvironmentVariable("TERVEX_KEEP_REPORT"); !keep.isEmpty())
        dialog.grab().save(keep + QStringLiteral(".dialog.png"));

    QProcess text;
    // -layout keeps each table row on one line of text.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    QCOMPARE(text.exitCode(), 0);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("4321")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Протокол калибровки")));
    QVERIFY(out.contains(QStringLiteral("Лаборатория №7")));
    QVERIFY(out.contains(QStringLiteral("Иванов")));
    QVERIFY(out.contains(QStringLiteral("годен")));
    // "годен" is contained in "не годен", so the first check alone can't rule out a failed row.
    // This one does.
    QVERIFY(!out.contains(QStringLiteral("не годен")));

    // Typed fields are kept for the next report.
    ReportDialog next(&s.b.ini);
    QCOMPARE(next.options().operatorName, QStringLiteral("Иванов"));
    QCOMPARE(next.options().tolerancePercent, 0.5);

    QProcess pages;
    pages.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(pages.waitForFinished(30000));
    // The report must fit on one or two pages.
    QVERIFY(QString::fromUtf8(pages.readAllStandardOutput())
                .contains(QRegularExpression(QStringLiteral("Pages:\\s+[12]\\n"))));
}

void CalibrationReportTest::windowButtonOpensTheJournal() {
    Session s;
    QWidget strip;
    auto* row = new QHBoxLayout(&strip);
    auto* trends = new QPushButton(QStringLiteral("Тренды"), &strip);
    auto* exitButton = new QPushButton(QStringLiteral("Выход"), &strip);
    row->addWidget(trends);
    row->addWidget(exitButton);
    // addButton places the journal button right after the given button, between it and the exit
    // button.
    QPushButton* b = s.records.addButton(trends);
    QCOMPARE(b->objectName(), QStringLiteral("BitBtnWriteJournal"));
    QCOMPARE(b->text(), QStringLiteral("Журнал записей"));
    QCOMPARE(row->indexOf(b), 1);
    s.button("Button3Uan")->click();
    s.tick();
    s.confirm16();
    b->click();
    WriteJournalWindow* w = s.records.journalWindow();
    QVERIFY(w->isVisible());
    // The confirmed Ua trim is the only write so far.
    QCOMPARE(w->visibleRows(), 1);
    // Live: a later write shows at once.
    s.button("BitBtnSeveSetInfo")->click();
    s.tick();
    s.confirm06();
    QCOMPARE(w->visibleRows(), 2);
    QVERIFY(w->selectedText().contains(QStringLiteral("Сохранение в приборе")));
    if (const QString keep = qEnvironmentVariable("TERVEX_KEEP_REPORT"); !keep.isEmpty())
        w->grab().save(keep + QStringLiteral(".journal.png"));
    w->deviceSelector()->setCurrentText(QStringLiteral("4321"));
    // Filtering on the one device that has written hides nothing.
    QCOMPARE(w->visibleRows(), 2);
    w->deviceSelector()->addItem(QStringLiteral("9999"));
    w->deviceSelector()->setCurrentText(QStringLiteral("9999"));
    // A device with no writes leaves no rows visible.
    QCOMPARE(w->visibleRows(), 0);
    w->close();
    // Stops the session with its own button before the Session is destroyed.
    s.button("BitBtnSetNet")->click();
}

QTEST_MAIN(CalibrationReportTest)
#include "gui_calibrationreport.moc"

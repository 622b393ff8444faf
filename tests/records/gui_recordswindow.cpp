// The records in the real main window: the journal's button in the title strip beside the
// tool buttons, and a metrology session ended by a change of page, told by the window's own
// controls.
#include <QBoxLayout>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <cstring>
#include <memory>

#include "app/tform1.h"
#include "fakeport.h"
#include "manualclock.h"
#include "messagebox_seam.h"
#include "records/recordsgroup.h"
#include "records/writejournalwindow.h"
#include "replies.h"

using namespace records;

// Lets the report travel in a QVariant, so spy arguments and value<CalibrationReport>() work.
Q_DECLARE_METATYPE(records::CalibrationReport)

class RecordsWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The spies below can record the report argument only if its type is registered first.
    void initTestCase() { qRegisterMetaType<records::CalibrationReport>(); }
    void journalButtonBesideTheTools();
    void pageChangeEndsTheSession();
    void closingTheProgramKeepsTheReport();
    void fifthFailureEndsTheSessionWithTheProcedure();
};

void RecordsWindowTest::journalButtonBesideTheTools() {
    ManualClock clock;
    MessageRecorder messages;
    TForm1 form(new FakePort, &clock);
    auto* trends = form.findChild<QPushButton*>(QStringLiteral("BitBtnTrends"));
    auto* journal = form.findChild<QPushButton*>(QStringLiteral("BitBtnWriteJournal"));
    QVERIFY(trends && journal);
    QCOMPARE(journal->text(), QStringLiteral("Журнал записей"));
    auto* row = qobject_cast<QBoxLayout*>(trends->parentWidget()->layout());
    // The journal button sits in the same layout as "BitBtnTrends", directly after it.
    QCOMPARE(row->indexOf(journal), row->indexOf(trends) + 1);
    journal->click();
    auto* records = form.findChild<RecordsGroup*>();
    // The click opens the RecordsGroup's journal window.
    QVERIFY(records->journalWindow()->isVisible());
    QCOMPARE(records->journalWindow()->windowTitle(), QStringLiteral("Журнал записей"));
    records->journalWindow()->close();
}

void RecordsWindowTest::pageChangeEndsTheSession() {
    ManualClock clock;
    MessageRecorder messages;
    auto* port = new FakePort;
    TForm1 form(port, &clock);
    // Pages are built only when first shown, so this builds them up front, before their children
    // are looked up by name.
    form.ensureAllPagesBuilt();
    auto* records = form.findChild<RecordsGroup*>();
    records->setOfferReports(false);
    QSignalSpy finished(records->recorder(), &CalibrationRecorder::sessionFinished);

    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* tuning = form.findChild<QTabWidget*>(QStringLiteral("PageControlSetAllParam"));
    pages->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TStuning")));
    tuning->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TSSetMetrol")));
    // Starting metrology sends a read first, and the reply below answers it. Only then is the
    // procedure active and a session open.
    form.findChild<QPushButton*>(QStringLiteral("BitBtnSetNet"))->click();
    port->deliver(replies::read({0}));
    QVERIFY(form.state().procedures.MetrologyActive);
    QVERIFY(records->recorder()->session(SessionKind::Metrology));

    // Picks a tab other than the metrology one: index 1 if the metrology tab is at 0, otherwise 0.
    // Either way the current tab really changes.
    tuning->setCurrentIndex(
        tuning->indexOf(form.findChild<QWidget*>(QStringLiteral("TSSetMetrol"))) == 0 ? 1 : 0);
    QVERIFY(!form.state().procedures.MetrologyActive);
    QCOMPARE(finished.size(), 1);
    const auto report = finished[0][0].value<CalibrationReport>();
    // Leaving the page ends the procedure, and the session with it, so the report counts as
    // cancelled.
    QCOMPARE(report.endCause, EndCause::PageChange);
    QVERIFY(report.cancelled());
}

// The window goes while a session runs: the report is kept, marked with the closing.
void RecordsWindowTest::closingTheProgramKeepsTheReport() {
    ManualClock clock;
    MessageRecorder messages;
    auto* port = new FakePort;
    auto form = std::make_unique<TForm1>(port, &clock);
    form->ensureAllPagesBuilt();
    auto* records = form->findChild<RecordsGroup*>();
    // The form's report directory is not a temporary one, so reports left by earlier runs would
    // break the count of one below.
    const QString reports = records->reportDirectory();
    QDir(reports).removeRecursively();  // an earlier test's reports
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* tuning = form->findChild<QTabWidget*>(QStringLiteral("PageControlSetAllParam"));
    pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("TStuning")));
    tuning->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("TSSetMetrol")));
    form->findChild<QPushButton*>(QStringLiteral("BitBtnSetNet"))->click();
    port->deliver(replies::read({0}));
    QVERIFY(records->recorder()->session(SessionKind::Metrology));

    // Destroying the form while the session runs must still write the report, with the closing as
    // its end cause.
    form.reset();
    const QStringList kept = QDir(reports).entryList({QStringLiteral("*.json")});
    // Exactly one report was kept: the one this session wrote while being destroyed.
    QCOMPARE(kept.size(), 1);
    const auto report = LoadReportJson(QDir(reports).filePath(kept[0]));
    QVERIFY(report);
    QCOMPARE(report->endCause, EndCause::WindowClosed);
    QVERIFY(report->cancelled());
}

// The settings page is built when first shown, after the recorder began listening to the link;
// the recorder must still hear a failure after the procedure has, so that the fifth failure ends
// the session together with the procedure.
void RecordsWindowTest::fifthFailureEndsTheSessionWithTheProcedure() {
    ManualClock clock;
    MessageRecorder messages;
    auto* port = new FakePort;
    TForm1 form(port, &clock);
    // Shown, so that the settings page is built when it is selected, after the records are already
    // listening.
    form.show();
    auto* records = form.findChild<RecordsGroup*>();
    records->setOfferReports(false);
    QSignalSpy finished(records->recorder(), &CalibrationRecorder::sessionFinished);
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    pages->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TStuning")));
    auto* tuning = form.findChild<QTabWidget*>(QStringLiteral("PageControlSetAllParam"));
    tuning->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TSSetMetrol")));
    form.findChild<QPushButton*>(QStringLiteral("BitBtnSetNet"))->click();
    port->deliver(replies::read({0}));
    QVERIFY(form.state().procedures.MetrologyActive);

    // Nothing answers any more.
    for (int ms = 0; ms < 60000 && form.state().procedures.MetrologyActive; ms += 100)
        clock.advance(100);
    QVERIFY(!form.state().procedures.MetrologyActive);
    // The session ended together with the procedure, with FifthFailure as its cause.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].value<CalibrationReport>().endCause, EndCause::FifthFailure);
}

QTEST_MAIN(RecordsWindowTest)
#include "gui_recordswindow.moc"

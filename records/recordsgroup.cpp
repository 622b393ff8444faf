/*
 * Builds the write journal and the calibration recorder, attaches both to the link engine, and
 * routes their signals to the operator: a failure goes to an error box, each journal entry goes to
 * the viewer window if it exists, and each finished session goes to the report dialog. The host
 * window's stop buttons, page selectors and close event become end causes for the recorder through
 * endCause and the event filter. Each cause is noted first, and the procedures are then checked
 * both at once and again from the event loop, because the real stop may run after these handlers.
 * The journal window and the report dialog are built on first use and held by unique_ptr, while
 * the journal and the recorder are QObject children of the group.
 */
#include "records/recordsgroup.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "app/inifile.h"
#include "link/engine.h"
#include "records/reportdialog.h"
#include "records/writejournalwindow.h"
#include "widgets/messagebox.h"

using namespace records;

namespace {

// Restores a minimized tool window, or just shows it otherwise, then raises and activates it so
// that a window already open behind others comes to the front.
void showTool(QWidget* w) {
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

// An empty `directory` with an ini falls back to WriteJournal::DefaultDirectory; an empty one
// without an ini stays empty. directory_ is a member initializer, so it is set before the body
// derives the report folder from it.
RecordsGroup::RecordsGroup(LinkEngine* engine, ProcedureState* procedures, IniFile* ini,
                           QObject* parent, const QString& directory)
    : QObject(parent),
      ini_(ini),
      directory_(directory.isEmpty() && ini ? WriteJournal::DefaultDirectory(*ini) : directory) {
    journal_ = new WriteJournal(directory_, this);
    journal_->attach(engine);
    recorder_ = new CalibrationRecorder(procedures, this);
    // Reports go into a "reports" subfolder of the journal folder; a folder "D:/rec" gives
    // "D:/rec/reports".
    recorder_->setReportDirectory(reportDirectory());
    recorder_->attach(engine);

    // A journal that cannot be written is told once; it tries again at the next write.
    connect(journal_, &WriteJournal::failed, this,
            [](const QString& message) { messagebox::ShowError(message); });
    connect(recorder_, &CalibrationRecorder::failed, this,
            [](const QString& message) { messagebox::ShowError(message); });
    // Entries are pushed only while the window exists, and it is built only on the first
    // journalWindow call, so earlier entries are not forwarded from here.
    connect(journal_, &WriteJournal::entryWritten, this, [this](const JournalEntry& e) {
        if (window_)
            window_->addEntry(e);
    });
    connect(recorder_, &CalibrationRecorder::sessionFinished, this,
            [this](const CalibrationReport& report, const QString&) {
                // Closing the program: the report is kept for printing later.
                if (offerReports_ && report.endCause != EndCause::WindowClosed)
                    showReport(report);
            });
}

// The recorder goes first, while the journal's folder and the dialogs still exist.
RecordsGroup::~RecordsGroup() {
    // This runs before the unique_ptr members and the QObject children are destroyed, so the
    // journal, the window and the dialog still exist while the recorder goes. The null pointer
    // makes endCause and eventFilter do nothing during the rest of the teardown.
    delete recorder_;
    recorder_ = nullptr;
}

QString RecordsGroup::reportDirectory() const {
    return QDir(directory_).filePath(QStringLiteral("reports"));
}

// `neighbour` must have a parent widget. The new button goes right after it when the parent's
// layout is a QBoxLayout; under any other layout it is only parented to the strip and not placed.
QPushButton* RecordsGroup::addButton(QPushButton* neighbour) {
    auto* strip = neighbour->parentWidget();
    auto* button = new QPushButton(tr("Журнал записей"), strip);
    button->setObjectName(QStringLiteral("BitBtnWriteJournal"));
    if (auto* row = qobject_cast<QBoxLayout*>(strip->layout()))
        row->insertWidget(row->indexOf(neighbour) + 1, button);
    connect(button, &QPushButton::clicked, this, &RecordsGroup::showJournal);
    return button;
}

// `only` is passed to the recorder unchanged; page changes pass none. Once the destructor has run
// this returns at once.
void RecordsGroup::endCause(EndCause cause, std::optional<SessionKind> only) {
    if (!recorder_)
        return;
    recorder_->noteEndCause(cause, only);
    // The immediate check catches a stop already made by handlers connected before this one.
    recorder_->checkProcedures();
    // A handler connected after this one may be the one that stops the procedure.
    QTimer::singleShot(0, recorder_, &CalibrationRecorder::checkProcedures);
}

// Besides the page controls, the window's own events are filtered so that its close reaches
// eventFilter.
void RecordsGroup::watchStops(QWidget* window) {
    watchPage(window);
    window->installEventFilter(this);
}

// Controls are looked up by object name, and a missing one is skipped without error, so a renamed
// control stops reporting its end cause without notice.
void RecordsGroup::watchPage(QWidget* window) {
    // Connected after the pages' own handlers, so a stop they make is already done when these
    // run; a stop made later (after an exit write) is taken from the flags when it happens.
    if (auto* b = window->findChild<QPushButton*>(QStringLiteral("BitBtnSetNet")))
        connect(b, &QPushButton::clicked, this,
                [this] { endCause(EndCause::Button, SessionKind::Metrology); });
    if (auto* b = window->findChild<QPushButton*>(QStringLiteral("sBitBtnSetCurr")))
        connect(b, &QPushButton::clicked, this,
                [this] { endCause(EndCause::Button, SessionKind::CurrentOutput); });
    // Both tab widget names are tried on every window. A page change carries no session kind.
    for (const char* name : {"PageControl1", "PageControlSetAllParam"}) {
        if (auto* tabs = window->findChild<QTabWidget*>(QLatin1String(name)))
            connect(tabs, &QTabWidget::currentChanged, this,
                    [this] { endCause(EndCause::PageChange); });
    }
}

// Disconnecting first removes every existing connection from the engine to each receiver, so
// attach does not add a second set, and the new connections come after any made since.
void RecordsGroup::reattach(LinkEngine* engine) {
    engine->disconnect(journal_);
    journal_->attach(engine);
    engine->disconnect(recorder_);
    recorder_->attach(engine);
}

// Only notes the cause; the base call returns without consuming the event, so the close goes on as
// usual.
bool RecordsGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType() && recorder_) {
        recorder_->noteEndCause(EndCause::WindowClosed);
        // The window's own close handling stops the procedures after this filter.
        QTimer::singleShot(0, recorder_, &CalibrationRecorder::checkProcedures);
    }
    return QObject::eventFilter(watched, event);
}

// Built once without a parent, as its own top-level window; the report request connection is made
// only at that creation.
WriteJournalWindow* RecordsGroup::journalWindow() {
    if (!window_) {
        window_ = std::make_unique<WriteJournalWindow>(directory_);
        connect(window_.get(), &WriteJournalWindow::openReportRequested, this,
                &RecordsGroup::openKeptReport);
    }
    return window_.get();
}

// One dialog serves every report; setReport replaces whatever it showed before.
ReportDialog* RecordsGroup::reportDialog() {
    if (!report_)
        report_ = std::make_unique<ReportDialog>(ini_);
    return report_.get();
}

void RecordsGroup::showJournal() {
    showTool(journalWindow());
}

void RecordsGroup::showReport(const CalibrationReport& report) {
    reportDialog()->setReport(report);
    showTool(reportDialog());
}

void RecordsGroup::openKeptReport() {
    // Starts in the reports folder and lists only .json files; the parent is null if the journal
    // window was never built.
    const QString path = QFileDialog::getOpenFileName(window_.get(), tr("Открыть отчет"),
                                                      reportDirectory(), tr("Отчеты (*.json)"));
    // A cancelled dialog returns an empty path.
    if (path.isEmpty())
        return;
    QString error;
    // On failure LoadReportJson leaves its message in `error`, which is shown over the journal
    // window.
    if (const std::optional<CalibrationReport> r = LoadReportJson(path, &error))
        showReport(*r);
    else
        messagebox::ShowError(error, window_.get());
}

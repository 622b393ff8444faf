#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "records/calibrationrecord.h"
#include "records/writejournal.h"

class IniFile;
class LinkEngine;
class QPushButton;
class QWidget;
class ReportDialog;
class WriteJournalWindow;
struct ProcedureState;

// The records of what was done to the device, put beside the window: the journal of writes
// with its viewer and button, and the calibration recorder that offers a report at each stop.
// It only listens: to the engine, and to the controls that end a procedure (found by their
// names in the window), so the pages do not know it.
class RecordsGroup : public QObject {
    Q_OBJECT
  public:
    // `ini` names the journal's folder and holds the report's laboratory and operator; it must
    // outlive this group. The journal and the reports go to `directory` when it is given.
    RecordsGroup(LinkEngine* engine, ProcedureState* procedures, IniFile* ini, QObject* parent,
                 const QString& directory = {});
    ~RecordsGroup() override;

    // "Журнал записей" beside `neighbour`, in its layout.
    QPushButton* addButton(QPushButton* neighbour);
    // The stop buttons of both procedures, the page selectors and the closing of `window`
    // tell the recorder why a session ends.
    void watchStops(QWidget* window);
    // The same for a page built after the window: its stop buttons and page selector.
    void watchPage(QWidget* page);
    // Listens to the engine again, behind whoever connected since (pages built later).
    void reattach(LinkEngine* engine);
    // Whether the report is offered at the end of a session (off in tests that look at the
    // data only).
    void setOfferReports(bool on) { offerReports_ = on; }

    records::WriteJournal* journal() const { return journal_; }
    records::CalibrationRecorder* recorder() const { return recorder_; }
    WriteJournalWindow* journalWindow();
    ReportDialog* reportDialog();
    QString directory() const { return directory_; }
    QString reportDirectory() const;

    void showJournal();
    void showReport(const records::CalibrationReport& report);
    void openKeptReport();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void endCause(records::EndCause cause, std::optional<records::SessionKind> only = {});

    IniFile* ini_;
    QString directory_;
    records::WriteJournal* journal_;
    records::CalibrationRecorder* recorder_;
    std::unique_ptr<WriteJournalWindow> window_;
    std::unique_ptr<ReportDialog> report_;
    bool offerReports_ = true;
};

#pragma once
#include <QDialog>
#include <functional>

#include "records/calibrationrecord.h"
#include "records/reportview.h"

class IniFile;
class QDoubleSpinBox;
class QLineEdit;
class QTextBrowser;

// "Отчет": the report of a calibration session shown as it will print, with the laboratory,
// operator and tolerance the operator may change, and the button that writes the PDF. The
// laboratory and the operator come from "Tervex.ini" (section "Отчет") and a changed one is
// kept there for the next report.
class ReportDialog : public QDialog {
    Q_OBJECT
  public:
    using PathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    ReportDialog(IniFile* ini, QWidget* parent = nullptr);

    void setReport(const records::CalibrationReport& report);
    const records::CalibrationReport& report() const { return report_; }
    ReportOptions options() const;
    // Tests choose the file without a dialog.
    void setPathChooser(PathChooser chooser) { choose_ = std::move(chooser); }

    // Writes the PDF; the operator's message on failure, else empty.
    QString savePdf(const QString& path);

  private:
    void refresh();
    void chooseAndSave();

    IniFile* ini_;
    records::CalibrationReport report_;
    QLineEdit* laboratory_;
    QLineEdit* operator_;
    QDoubleSpinBox* tolerance_;
    QTextBrowser* preview_;
    PathChooser choose_;
};

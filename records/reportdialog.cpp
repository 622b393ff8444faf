/*
 * Shows a calibration report as rendered HTML under editable laboratory, operator and tolerance
 * fields that start from the ini section; any edit renders the preview again through ReportHtml.
 * Saving asks for a path, through the injected chooser when one is set and otherwise through a
 * file dialog. It then stores the three fields back in the ini and writes the PDF with
 * WriteReportPdf, showing the returned message on failure. The dialog keeps its own copy of the
 * report, so the preview does not follow later changes to the recorder's data.
 */
#include "records/reportdialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/inifile.h"
#include "widgets/messagebox.h"

namespace {

// Ini section and keys shared by the constructor, which reads them, and savePdf, which writes
// them.
const QString kSection = QStringLiteral("Отчет");
const QString kLaboratoryKey = QStringLiteral("Лаборатория");
const QString kOperatorKey = QStringLiteral("Оператор");
const QString kToleranceKey = QStringLiteral("Допуск");
// Used when there is no ini or the stored tolerance is unusable.
constexpr double kDefaultTolerance = 0.5;

}  // namespace

ReportDialog::ReportDialog(IniFile* ini, QWidget* parent) : QDialog(parent), ini_(ini) {
    setObjectName(QStringLiteral("ReportDialog"));
    setWindowTitle(tr("Отчет"));
    // Closing this dialog does not count toward quitting the application when it is the last
    // window left.
    setAttribute(Qt::WA_QuitOnClose, false);

    laboratory_ = new QLineEdit(this);
    laboratory_->setObjectName(QStringLiteral("EditLaboratory"));
    operator_ = new QLineEdit(this);
    operator_->setObjectName(QStringLiteral("EditOperator"));
    tolerance_ = new QDoubleSpinBox(this);
    tolerance_->setObjectName(QStringLiteral("SpinTolerance"));
    // The range also bounds the stored value accepted below.
    tolerance_->setRange(0.01, 50.0);
    tolerance_->setDecimals(2);
    tolerance_->setSingleStep(0.05);
    tolerance_->setSuffix(QStringLiteral(" %"));
    double tolerance = kDefaultTolerance;
    if (ini_) {
        laboratory_->setText(ini_->readString(kSection, kLaboratoryKey, QString()));
        operator_->setText(ini_->readString(kSection, kOperatorKey, QString()));
        bool ok = false;
        // The stored text is parsed with a dot as the decimal mark: "0.75" gives 0.75, "75" is
        // above 50 and "abc" fails to parse, so both of those keep 0.5.
        const double stored =
            ini_->readString(kSection, kToleranceKey, QString()).trimmed().toDouble(&ok);
        if (ok && stored >= tolerance_->minimum() && stored <= tolerance_->maximum())
            tolerance = stored;
    }
    // The initial values are set before the change signals are connected, so building the dialog
    // does not render an empty report.
    tolerance_->setValue(tolerance);

    preview_ = new QTextBrowser(this);
    preview_->setObjectName(QStringLiteral("ReportPreview"));

    auto* form = new QFormLayout;
    form->addRow(tr("Лаборатория:"), laboratory_);
    form->addRow(tr("Оператор:"), operator_);
    form->addRow(tr("Допуск:"), tolerance_);
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(tr("Сохранить PDF…"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("BitBtnSaveReport"));
    auto* close = buttons->addButton(tr("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("BitBtnCloseReport"));
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    // The stretch factor gives all spare height to the preview.
    column->addWidget(preview_, 1);
    column->addWidget(buttons);

    // Every edit of the three fields renders the preview again with the new options.
    connect(laboratory_, &QLineEdit::textChanged, this, &ReportDialog::refresh);
    connect(operator_, &QLineEdit::textChanged, this, &ReportDialog::refresh);
    connect(tolerance_, &QDoubleSpinBox::valueChanged, this, &ReportDialog::refresh);
    // Only clicked is wired; the box's accepted signal is not tied to accept, so the dialog stays
    // open after saving.
    connect(save, &QPushButton::clicked, this, &ReportDialog::chooseAndSave);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 760);
}

void ReportDialog::setReport(const records::CalibrationReport& report) {
    // The report is copied in, and the preview is rendered at once with the current options.
    report_ = report;
    refresh();
}

ReportOptions ReportDialog::options() const {
    // Names are trimmed, so spaces alone count as empty and the report shows a dash.
    return {laboratory_->text().trimmed(), operator_->text().trimmed(), tolerance_->value()};
}

void ReportDialog::refresh() {
    preview_->setHtml(ReportHtml(report_, options()));
}

QString ReportDialog::savePdf(const QString& path) {
    const ReportOptions o = options();
    if (ini_) {
        // Kept for the next report; a file that cannot take them does not stop the PDF.
        ini_->writeString(kSection, kLaboratoryKey, o.laboratory);
        ini_->writeString(kSection, kOperatorKey, o.operatorName);
        // Written with two decimals, for example 0.5 as "0.50", a form the constructor parses
        // back.
        ini_->writeString(kSection, kToleranceKey, QString::number(o.tolerancePercent, 'f', 2));
    }
    QString error;
    if (!WriteReportPdf(report_, o, path, &error))
        return error;
    return {};
}

void ReportDialog::chooseAndSave() {
    // Device number 1234 gives "отчет-1234-" followed by the start time as yyyyMMdd-hhmmss;
    // without a number the dash is left out too.
    const QString suggested =
        tr("отчет-%1%2.pdf")
            .arg(report_.deviceNumber ? QString::number(*report_.deviceNumber) + u'-' : QString(),
                 report_.start.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    const QString path = choose_
                             ? choose_(this, suggested)
                             : QFileDialog::getSaveFileName(this, tr("Сохранить отчет"), suggested,
                                                            QStringLiteral("PDF (*.pdf)"));
    // An empty path means the operator cancelled; nothing is written, not even the ini.
    if (path.isEmpty())
        return;
    const QString error = savePdf(path);
    if (!error.isEmpty())
        messagebox::ShowError(error, this);
}

#pragma once
#include <QString>

#include "records/calibrationrecord.h"

// What the operator adds to a calibration report.
struct ReportOptions {
    QString laboratory;
    QString operatorName;
    double tolerancePercent = 0.5;
};

// The report as one HTML document: heading, device, session, the table of rows with their
// verdicts, the trims, and the notes; it fits one or two A4 pages.
QString ReportHtml(const records::CalibrationReport& report, const ReportOptions& options);

// Prints the report into a PDF file (A4, portrait). False with `error` set when it could not
// be written.
bool WriteReportPdf(const records::CalibrationReport& report, const ReportOptions& options,
                    const QString& path, QString* error = nullptr);

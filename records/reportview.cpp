/*
 * Builds the calibration report as one HTML string and prints it to PDF. ReportHtml writes a fixed
 * stylesheet, the heading and status, an info table from the report and the options, a results
 * table with one row per channel judged against the given tolerance, a tally, a trims section with
 * the latest trims of each row, and notes with a signature line. Labels go through ReportView::tr
 * so they follow the interface language, while recorded text is HTML-escaped. WriteReportPdf first
 * checks that the path can be opened for writing, then lays the same HTML out on A4 portrait pages
 * through QTextDocument.
 */
#include "records/reportview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QTextDocument>
#include <cmath>

using namespace records;

namespace {

// The report is for people: its labels follow the language, the recorded values (names,
// trims, their outcomes, the link) stay as recorded.
struct ReportView {
    // Exists only to give tr the "ReportView" context, the same context the QT_TRANSLATE_NOOP
    // entries below are marked with.
    Q_DECLARE_TR_FUNCTIONS(ReportView)
};

// Trims listed per row; the kept JSON holds every one of them.
constexpr int kTrimsShown = 6;

QString esc(const QString& s) {
    return s.toHtmlEscaped();
}

// A missing value prints as an em dash; otherwise fixed decimals, so 220.0 gives "220.000".
QString number(std::optional<double> v, int decimals = 3) {
    if (!v)
        return QStringLiteral("—");
    return QString::number(*v, 'f', decimals);
}

QString percent(std::optional<double> v) {
    if (!v)
        return QStringLiteral("—");
    // Only positive values get a plus: 0.25 gives "+0.250", -0.1 gives "-0.100" and 0 gives
    // "0.000".
    return (*v > 0 ? QStringLiteral("+") : QString()) + QString::number(*v, 'f', 3);
}

// An invalid time, such as a session never ended, prints as a dash.
QString when(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QStringLiteral("—");
}

QString orDash(const QString& s) {
    // Blank or whitespace-only text gives a dash; other text is escaped as given, untrimmed.
    return s.trimmed().isEmpty() ? QStringLiteral("—") : esc(s);
}

// The kept report words where a reference came from in Russian; the view names it in its
// language. A word it does not know is shown as kept.
QString sourceText(const QString& kept) {
    // The array is never read; it only marks the word for translation under the ReportView
    // context.
    [[maybe_unused]] static const char* const kSources[] = {
        QT_TRANSLATE_NOOP("ReportView", "номинал")};
    // The lookup key is the kept text as UTF-8, so it must match the marked source word exactly.
    return ReportView::tr(kept.toUtf8().constData());
}

// A pass is bold, a fail bold red, and any other verdict italic, meaning the row was not judged.
QString verdictCell(RowVerdict v) {
    const QString text = esc(VerdictText(v));
    switch (v) {
        case RowVerdict::Pass:
            return QStringLiteral("<b>%1</b>").arg(text);
        case RowVerdict::Fail:
            return QStringLiteral("<b style=\"color:#b00000\">%1</b>").arg(text);
        default:
            return QStringLiteral("<i>%1</i>").arg(text);
    }
}

}  // namespace

QString ReportHtml(const CalibrationReport& r, const ReportOptions& o) {
    QString h;
    h += QStringLiteral(
        "<html><head><style>"
        "body { font-family: 'DejaVu Sans'; font-size: 8.5pt; }"
        "h1 { font-size: 13pt; margin: 0; } h2 { font-size: 10pt; margin-top: 8px; }"
        "table.data { border-collapse: collapse; }"
        "table.data th { background: #e4e4e4; font-weight: bold; }"
        "table.data td, table.data th { border: 1px solid #777; padding: 2px 4px; }"
        "td.n { text-align: right; }"
        "</style></head><body>");
    h += QStringLiteral("<h1>%1</h1>")
             .arg(ReportView::tr("Протокол калибровки: %1").arg(esc(r.kindText())));
    // A failed or cancelled session shows its status line in red.
    const bool bad = r.failed() || r.cancelled();
    h += QStringLiteral("<p style=\"font-size:11pt\"><b%1>%2</b></p>")
             .arg(bad ? QStringLiteral(" style=\"color:#b00000\"") : QString(),
                  ReportView::tr("Состояние: %1").arg(esc(r.statusText())));

    // Label cell plus bold value cell; values are not escaped here, so callers pass them through
    // esc or orDash.
    auto infoRow = [](const QString& a, const QString& b) {
        return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>").arg(a, b);
    };
    h += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    h += infoRow(ReportView::tr("Лаборатория:"), orDash(o.laboratory));
    h += infoRow(ReportView::tr("Оператор:"), orDash(o.operatorName));
    // The device number is missing when the main parameters were never read, and the row says so.
    h += infoRow(ReportView::tr("Номер прибора:"),
                 r.deviceNumber ? QString::number(*r.deviceNumber)
                                : ReportView::tr("не прочитан (нет чтения основных параметров)"));
    h += infoRow(ReportView::tr("Версия программы прибора:"),
                 r.programVersion ? QString::number(*r.programVersion) : QStringLiteral("—"));
    // A negative slave number prints as a dash; the whole translated line is escaped after
    // filling.
    h += infoRow(ReportView::tr("Связь:"),
                 esc(ReportView::tr("%1, %2, логический номер %3")
                         .arg(r.port, r.settings,
                              r.slave >= 0 ? QString::number(r.slave) : QStringLiteral("—"))));
    // The optional flag gives three cases: absent shows a dash, true the two-element scheme, false
    // the three-element one.
    h += infoRow(ReportView::tr("Схема подключения:"), !r.twoElement ? QStringLiteral("—")
                                                       : *r.twoElement
                                                           ? ReportView::tr("двух элементная")
                                                           : ReportView::tr("трех элементная"));
    // The row is left out when rated values were never read. The four values are the voltage
    // primary and secondary, then the current primary and secondary.
    if (r.ratedValues) {
        const auto& v = *r.ratedValues;
        h += infoRow(
            ReportView::tr("Коэфф. преобразования:"),
            esc(ReportView::tr("U %1 / %2 В, I %3 / %4 А")
                    .arg(FloatText(v[0]), FloatText(v[1]), FloatText(v[2]), FloatText(v[3]))));
    }
    // Variant 0 is shown as -5…+5 mA, and any other value as 4…20 mA.
    if (r.outputVariant)
        h +=
            infoRow(ReportView::tr("Исполнение токовых выходов:"),
                    *r.outputVariant == 0 ? ReportView::tr("-5…+5 мА") : ReportView::tr("4…20 мА"));
    h += infoRow(ReportView::tr("Начало / окончание:"),
                 QStringLiteral("%1 / %2").arg(when(r.start), when(r.end)));
    h += infoRow(ReportView::tr("Окончание по причине:"), esc(EndCauseText(r.endCause)));
    QStringList saves;
    for (const QDateTime& t : r.saves)
        saves << t.toString(QStringLiteral("hh:mm:ss"));
    // With no confirmed store the row gives the number of attempts instead of times.
    h += infoRow(ReportView::tr("Сохранение в приборе:"),
                 saves.isEmpty()
                     ? ReportView::tr("не подтверждено (попыток: %1)").arg(r.saveAttempts)
                     : ReportView::tr("подтверждено в %1").arg(saves.join(QStringLiteral(", "))));
    h += infoRow(
        ReportView::tr("Допуск:"),
        ReportView::tr("±%1 % от эталона").arg(QString::number(o.tolerancePercent, 'f', 2)));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h2>%1</h2>").arg(ReportView::tr("Результаты"));
    // Column widths are percentages that add up to 100.
    static const std::pair<int, const char*> kColumns[] = {
        {10, QT_TRANSLATE_NOOP("ReportView", "Канал")},
        {12, QT_TRANSLATE_NOOP("ReportView", "Эталон")},
        {10, QT_TRANSLATE_NOOP("ReportView", "До")},
        {10, QT_TRANSLATE_NOOP("ReportView", "Погр. до, %")},
        {10, QT_TRANSLATE_NOOP("ReportView", "После")},
        {10, QT_TRANSLATE_NOOP("ReportView", "Погр. после, %")},
        {11, QT_TRANSLATE_NOOP("ReportView", "Подстр. подтв. / всего")},
        {27, QT_TRANSLATE_NOOP("ReportView", "Заключение")}};
    // Eight columns, matching the colspan of the empty-table row below.
    h += QStringLiteral("<table class=\"data\" cellspacing=\"0\" width=\"100%\"><tr>");
    for (const auto& [width, caption] : kColumns)
        h += QStringLiteral("<th width=\"%1%\">%2</th>").arg(width).arg(ReportView::tr(caption));
    h += QStringLiteral("</tr>");
    // Only pass and fail count as claimed; rows Pass, Fail and an unjudged one give "1 of 2", with
    // 3 rows in all.
    int passed = 0, claimed = 0;
    for (const ReportRow& row : r.rows) {
        const RowVerdict v = Verdict(row, o.tolerancePercent);
        claimed += v == RowVerdict::Pass || v == RowVerdict::Fail ? 1 : 0;
        passed += v == RowVerdict::Pass ? 1 : 0;
        // A unit is appended to the channel name after a comma; an empty unit adds nothing.
        const QString unit = row.unit.isEmpty() ? QString() : QStringLiteral(", ") + esc(row.unit);
        // The nine-argument arg fills %1 to %9, and the following arg fills the %10 left over with
        // the verdict cell.
        h += QStringLiteral(
                 "<tr><td>%1%2</td><td class=\"n\">%3%4</td><td class=\"n\">%5</td>"
                 "<td class=\"n\">%6</td><td class=\"n\">%7</td><td class=\"n\">%8</td>"
                 "<td class=\"n\">%9</td><td>%10</td></tr>")
                 .arg(esc(row.name), unit, number(row.reference),
                      row.referenceSource.isEmpty()
                          ? QString()
                          : QStringLiteral(" (%1)").arg(esc(sourceText(row.referenceSource))),
                      number(row.before), percent(ErrorPercent(row.before, row.reference)),
                      number(row.after), percent(ErrorPercent(row.after, row.reference)),
                      QStringLiteral("%1 / %2").arg(row.confirmedTrims()).arg(row.trims.size()))
                 .arg(verdictCell(v));
    }
    // A session with no writes still gets one full-width row saying so.
    if (r.rows.isEmpty())
        h += QStringLiteral("<tr><td colspan=\"8\"><i>%1</i></td></tr>")
                 .arg(ReportView::tr("Ни одной записи в прибор за сеанс."));
    h += QStringLiteral("</table>");
    h += QStringLiteral("<p>%1</p>")
             .arg(ReportView::tr("Годных каналов: <b>%1</b> из %2 откалиброванных и сохраненных; "
                                 "строк всего: %3.")
                      .arg(passed)
                      .arg(claimed)
                      .arg(r.rows.size()));

    h += QStringLiteral("<h2>%1</h2><table cellspacing=\"0\" cellpadding=\"1\">")
             .arg(ReportView::tr("Подстройки"));
    for (const ReportRow& row : r.rows) {
        QStringList items;
        // Only the last kTrimsShown trims are listed: 9 trims give skip 3, a note of 3 earlier
        // ones, then trims 4 to 9; 4 trims give skip 0.
        const int skip = std::max<int>(0, int(row.trims.size()) - kTrimsShown);
        if (skip > 0)
            items << ReportView::tr("… еще %1 ранее").arg(skip);
        for (qsizetype i = skip; i < row.trims.size(); ++i) {
            const Trim& t = row.trims[i];
            // Each item is escaped as a whole after filling; a trim with no recorded outcome is
            // shown as having no answer.
            items << esc(QStringLiteral("%1 %2 — %3")
                             .arg(t.time.toString(QStringLiteral("hh:mm:ss")), t.what,
                                  t.outcome.isEmpty() ? ReportView::tr("без ответа") : t.outcome));
        }
        // Every row gets a line here, even one with no trims, whose list is then empty.
        h += QStringLiteral("<tr><td valign=\"top\"><b>%1</b>&nbsp;</td><td>%2</td></tr>")
                 .arg(esc(row.name), items.join(QStringLiteral("; ")));
    }
    h += QStringLiteral("</table>");

    h += QStringLiteral("<p style=\"font-size:7.5pt\">%1</p>")
             .arg(ReportView::tr(
                 "Погрешность — (показание − эталон) / эталон × 100 %. «До» — показание перед "
                 "первой подстройкой канала, «После» — последнее показание после последней "
                 "подтвержденной подстройки; для токовых выходов показанием служит ток, "
                 "измеренный оператором и введенный в программу. «Номинал» — расчетное "
                 "значение, программа не знает поданного сигнала. Канал считается "
                 "откалиброванным, только если прибор подтвердил его подстройку и после нее "
                 "подтвердил сохранение; остальные строки помечены и не оцениваются."));
    h += QStringLiteral("<p><br>%1 ______________________ &nbsp;&nbsp;&nbsp; %2 ______________</p>")
             .arg(ReportView::tr("Оператор:"), ReportView::tr("Дата:"));
    h += QStringLiteral("</body></html>");
    return h;
}

bool WriteReportPdf(const CalibrationReport& report, const ReportOptions& options,
                    const QString& path, QString* error) {
    {
        // The probe closes at the end of this block, before QPdfWriter opens the same path; its
        // error text is what the operator sees.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = ReportView::tr("Не удалось записать файл «%1»: %2")
                             .arg(QDir::toNativeSeparators(path), probe.errorString());
            return false;
        }
    }
    QPdfWriter pdf(path);
    pdf.setTitle(ReportView::tr("Протокол калибровки"));
    pdf.setCreator(QStringLiteral("Tervex"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));
    // Together with the A4 page and millimetre margins this sets the scale QTextDocument lays out
    // at.
    pdf.setResolution(300);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    doc.setHtml(ReportHtml(report, options));
    // QTextDocument paginates on its own, so a long table goes on over further pages.
    doc.print(&pdf);
    return true;
}

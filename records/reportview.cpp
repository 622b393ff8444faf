#include "records/reportview.h"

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

// Trims listed per row; the kept JSON holds every one of them.
constexpr int kTrimsShown = 6;

QString esc(const QString& s) {
    return s.toHtmlEscaped();
}

QString number(std::optional<double> v, int decimals = 3) {
    if (!v)
        return QStringLiteral("—");
    return QString::number(*v, 'f', decimals);
}

QString percent(std::optional<double> v) {
    if (!v)
        return QStringLiteral("—");
    return (*v > 0 ? QStringLiteral("+") : QString()) + QString::number(*v, 'f', 3);
}

QString when(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QStringLiteral("—");
}

QString orDash(const QString& s) {
    return s.trimmed().isEmpty() ? QStringLiteral("—") : esc(s);
}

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
    h += QStringLiteral("<h1>Протокол калибровки: %1</h1>").arg(esc(r.kindText()));
    const bool bad = r.failed() || r.cancelled();
    h +=
        QStringLiteral("<p style=\"font-size:11pt\"><b%1>Состояние: %2</b></p>")
            .arg(bad ? QStringLiteral(" style=\"color:#b00000\"") : QString(), esc(r.statusText()));

    auto infoRow = [](const QString& a, const QString& b) {
        return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>").arg(a, b);
    };
    h += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    h += infoRow(QStringLiteral("Лаборатория:"), orDash(o.laboratory));
    h += infoRow(QStringLiteral("Оператор:"), orDash(o.operatorName));
    h += infoRow(QStringLiteral("Номер прибора:"),
                 r.deviceNumber ? QString::number(*r.deviceNumber)
                                : QStringLiteral("не прочитан (нет чтения основных параметров)"));
    h += infoRow(QStringLiteral("Версия программы прибора:"),
                 r.programVersion ? QString::number(*r.programVersion) : QStringLiteral("—"));
    h += infoRow(QStringLiteral("Связь:"),
                 esc(QStringLiteral("%1, %2, логический номер %3")
                         .arg(r.port, r.settings,
                              r.slave >= 0 ? QString::number(r.slave) : QStringLiteral("—"))));
    h += infoRow(QStringLiteral("Схема подключения:"), !r.twoElement ? QStringLiteral("—")
                                                       : *r.twoElement
                                                           ? QStringLiteral("двух элементная")
                                                           : QStringLiteral("трех элементная"));
    if (r.ratedValues) {
        const auto& v = *r.ratedValues;
        h += infoRow(
            QStringLiteral("Коэфф. преобразования:"),
            esc(QStringLiteral("U %1 / %2 В, I %3 / %4 А")
                    .arg(FloatText(v[0]), FloatText(v[1]), FloatText(v[2]), FloatText(v[3]))));
    }
    if (r.outputVariant)
        h +=
            infoRow(QStringLiteral("Исполнение токовых выходов:"),
                    *r.outputVariant == 0 ? QStringLiteral("-5…+5 мА") : QStringLiteral("4…20 мА"));
    h += infoRow(QStringLiteral("Начало / окончание:"),
                 QStringLiteral("%1 / %2").arg(when(r.start), when(r.end)));
    h += infoRow(QStringLiteral("Окончание по причине:"), esc(EndCauseText(r.endCause)));
    QStringList saves;
    for (const QDateTime& t : r.saves)
        saves << t.toString(QStringLiteral("hh:mm:ss"));
    h += infoRow(QStringLiteral("Сохранение в приборе:"),
                 saves.isEmpty()
                     ? QStringLiteral("не подтверждено (попыток: %1)").arg(r.saveAttempts)
                     : QStringLiteral("подтверждено в %1").arg(saves.join(QStringLiteral(", "))));
    h += infoRow(
        QStringLiteral("Допуск:"),
        QStringLiteral("±%1 % от эталона").arg(QString::number(o.tolerancePercent, 'f', 2)));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h2>Результаты</h2>");
    h += QStringLiteral(
        "<table class=\"data\" cellspacing=\"0\" width=\"100%\"><tr>"
        "<th width=\"10%\">Канал</th><th width=\"12%\">Эталон</th><th width=\"10%\">До</th>"
        "<th width=\"10%\">Погр. до, %</th><th width=\"10%\">После</th>"
        "<th width=\"10%\">Погр. после, %</th><th width=\"11%\">Подстр. подтв. / всего</th>"
        "<th width=\"27%\">Заключение</th></tr>");
    int passed = 0, claimed = 0;
    for (const ReportRow& row : r.rows) {
        const RowVerdict v = Verdict(row, o.tolerancePercent);
        claimed += v == RowVerdict::Pass || v == RowVerdict::Fail ? 1 : 0;
        passed += v == RowVerdict::Pass ? 1 : 0;
        const QString unit = row.unit.isEmpty() ? QString() : QStringLiteral(", ") + esc(row.unit);
        h += QStringLiteral(
                 "<tr><td>%1%2</td><td class=\"n\">%3%4</td><td class=\"n\">%5</td>"
                 "<td class=\"n\">%6</td><td class=\"n\">%7</td><td class=\"n\">%8</td>"
                 "<td class=\"n\">%9</td><td>%10</td></tr>")
                 .arg(esc(row.name), unit, number(row.reference),
                      row.referenceSource.isEmpty()
                          ? QString()
                          : QStringLiteral(" (%1)").arg(esc(row.referenceSource)),
                      number(row.before), percent(ErrorPercent(row.before, row.reference)),
                      number(row.after), percent(ErrorPercent(row.after, row.reference)),
                      QStringLiteral("%1 / %2").arg(row.confirmedTrims()).arg(row.trims.size()))
                 .arg(verdictCell(v));
    }
    if (r.rows.isEmpty())
        h += QStringLiteral(
            "<tr><td colspan=\"8\"><i>Ни одной записи в прибор за сеанс.</i></td></tr>");
    h += QStringLiteral("</table>");
    h += QStringLiteral(
             "<p>Годных каналов: <b>%1</b> из %2 откалиброванных и сохраненных; строк "
             "всего: %3.</p>")
             .arg(passed)
             .arg(claimed)
             .arg(r.rows.size());

    h += QStringLiteral("<h2>Подстройки</h2><table cellspacing=\"0\" cellpadding=\"1\">");
    for (const ReportRow& row : r.rows) {
        QStringList items;
        const int skip = std::max<int>(0, int(row.trims.size()) - kTrimsShown);
        if (skip > 0)
            items << QStringLiteral("… еще %1 ранее").arg(skip);
        for (qsizetype i = skip; i < row.trims.size(); ++i) {
            const Trim& t = row.trims[i];
            items << esc(QStringLiteral("%1 %2 — %3")
                             .arg(t.time.toString(QStringLiteral("hh:mm:ss")), t.what,
                                  t.outcome.isEmpty() ? QStringLiteral("без ответа") : t.outcome));
        }
        h += QStringLiteral("<tr><td valign=\"top\"><b>%1</b>&nbsp;</td><td>%2</td></tr>")
                 .arg(esc(row.name), items.join(QStringLiteral("; ")));
    }
    h += QStringLiteral("</table>");

    h += QStringLiteral(
        "<p style=\"font-size:7.5pt\">Погрешность — (показание − эталон) / эталон × 100 %. "
        "«До» — показание перед первой подстройкой канала, «После» — последнее показание после "
        "последней подтвержденной подстройки; для токовых выходов показанием служит ток, "
        "измеренный оператором и введенный в программу. «Номинал» — расчетное значение, "
        "программа не знает поданного сигнала. Канал считается откалиброванным, только если "
        "прибор подтвердил его подстройку и после нее подтвердил сохранение; остальные строки "
        "помечены и не оцениваются.</p>");
    h += QStringLiteral(
        "<p><br>Оператор: ______________________ &nbsp;&nbsp;&nbsp; Дата: "
        "______________</p>");
    h += QStringLiteral("</body></html>");
    return h;
}

bool WriteReportPdf(const CalibrationReport& report, const ReportOptions& options,
                    const QString& path, QString* error) {
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Не удалось записать файл «%1»: %2")
                             .arg(QDir::toNativeSeparators(path), probe.errorString());
            return false;
        }
    }
    QPdfWriter pdf(path);
    pdf.setTitle(QStringLiteral("Протокол калибровки"));
    pdf.setCreator(QStringLiteral("Tervex"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));
    pdf.setResolution(300);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    doc.setHtml(ReportHtml(report, options));
    doc.print(&pdf);
    return true;
}

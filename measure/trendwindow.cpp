/*
 * Shows the measured history as a chart of the ticked parameters. addMeasuredBlock only stores
 * each block; a timer, running only while the window is shown, calls redraw. redraw decimates the
 * history for the current time window, splits each line into one series per unbroken stretch and
 * sets both axes. The view stays live, ending at the clock's now, until the operator zooms, pans
 * or pauses. The chart view's own input reaches the window only as axis range changes, which set
 * manualX_ or manualY_ unless applying_ marks them as redraw's own.
 */
#include "measure/trendwindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>

#include "link/timer.h"
#include "widgets/messagebox.h"

namespace {

// One entry per item of the span combo box, in item order; ticks caps the time-axis ticks for that
// span.
struct SpanChoice {
    const char* text;
    qint64 ms;
    int ticks;  // round steps: 10 s, 1 min, 10 min
};
const SpanChoice kSpans[] = {
    {QT_TRANSLATE_NOOP("TrendWindow", "1 мин"), 60'000, 7},
    {QT_TRANSLATE_NOOP("TrendWindow", "10 мин"), 600'000, 11},
    {QT_TRANSLATE_NOOP("TrendWindow", "60 мин"), kTrendLongestSpanMs, 7},
};

// Distinct on white and on print; phases A, B, C of a quantity get the first three.
const QColor kPalette[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                           QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                           QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                           QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
                           QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};

// The chart's own rubber band zooms with the left button; the wheel zooms time around the
// pointer, the right button drags, arrows pan and +/- zoom time. Every change reaches the
// window through the axes' range signals.
class TrendChartView : public QChartView {
  public:
    using QChartView::QChartView;

  protected:
    // Turning the wheel forward narrows the time window by a fifth, and turning it back widens it
    // by a quarter, keeping the time under the pointer in place; a zero vertical delta does
    // nothing.
    void wheelEvent(QWheelEvent* event) override {
        const int delta = event->angleDelta().y();
        if (delta == 0)
            return;
        zoomTime(delta > 0 ? 0.8 : 1.25, chart()->mapToValue(event->position()).x());
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            dragFrom_ = event->position();
            dragging_ = true;
            event->accept();
            return;
        }
        QChartView::mousePressEvent(event);
    }
    // Each move scrolls by the distance since the previous event, so the plotted content follows
    // the pointer.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_) {
            const QPointF d = event->position() - dragFrom_;
            dragFrom_ = event->position();
            chart()->scroll(-d.x(), d.y());
            event->accept();
            return;
        }
        QChartView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The base class zooms out on a right click; here the right button only drags.
        if (event->button() == Qt::RightButton) {
            dragging_ = false;
            event->accept();
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }
    // The arrow keys scroll a tenth of the plot area; + and = zoom in and - zooms out around the
    // time at the plot's centre; other keys are left to the base class.
    void keyPressEvent(QKeyEvent* event) override {
        const QRectF area = chart()->plotArea();
        switch (event->key()) {
            case Qt::Key_Left:
                chart()->scroll(-area.width() / 10, 0);
                break;
            case Qt::Key_Right:
                chart()->scroll(area.width() / 10, 0);
                break;
            case Qt::Key_Up:
                chart()->scroll(0, area.height() / 10);
                break;
            case Qt::Key_Down:
                chart()->scroll(0, -area.height() / 10);
                break;
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                zoomTime(0.8, chart()->mapToValue(area.center()).x());
                break;
            case Qt::Key_Minus:
                zoomTime(1.25, chart()->mapToValue(area.center()).x());
                break;
            default:
                QChartView::keyPressEvent(event);
                return;
        }
        event->accept();
    }

  private:
    // Scales the width within its clamp and places the window so the anchor keeps its share: from
    // 0 to 60000 ms with the anchor at 45000 and factor 0.8, width 48000 and share 0.75 give 9000
    // to 57000. A zero-width range anchors at the right edge. setRange reaches onAxisXChanged like
    // any operator change.
    void zoomTime(double factor, double anchorMs) {
        const auto axes = chart()->axes(Qt::Horizontal);
        auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis*>(axes.first());
        if (axis == nullptr)
            return;
        const double t0 = double(axis->min().toMSecsSinceEpoch());
        const double t1 = double(axis->max().toMSecsSinceEpoch());
        // Not narrower than a second, not wider than the history.
        const double width = std::clamp((t1 - t0) * factor, 1000.0, double(kTrendLongestSpanMs));
        const double share = t1 > t0 ? std::clamp((anchorMs - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
        const double n0 = anchorMs - share * width;
        axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(n0)),
                       QDateTime::fromMSecsSinceEpoch(qint64(n0 + width)));
    }

    QPointF dragFrom_;
    bool dragging_ = false;
};

}  // namespace

// Builds the controls, the chart and its two axes, then wires them. The timer is given its
// interval here but only showEvent starts it; the first redraw sets up the default plots and axes.
TrendWindow::TrendWindow(Clock* clock, QWidget* parent)
    : QWidget(parent), clock_(clock), timer_(clock->createTimer(this)) {
    setWindowTitle(tr("Тренды"));
    setObjectName(QStringLiteral("TrendWindow"));
    resize(1000, 600);
    // A side window: closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    ListParameters = new QListWidget(this);
    ListParameters->setObjectName(QStringLiteral("ListParameters"));
    // One item per parameter in catalogue order, so a row index is the parameter number that
    // chosenParameters and setParameterChosen use.
    for (int k = 0; k < kParameterCount; ++k) {
        const QString unit = ShownUnitSymbol(k);
        auto* item = new QListWidgetItem(
            unit.isEmpty() ? ShownItemText(k) : ShownItemText(k) + QStringLiteral(", ") + unit,
            ListParameters);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Three phase voltages to begin with, so the window opens on something to look at.
        item->setCheckState(k <= 2 ? Qt::Checked : Qt::Unchecked);
    }
    ListParameters->setMinimumWidth(ListParameters->sizeHintForColumn(0) + 30);
    ListParameters->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    ComboSpan = new QComboBox(this);
    ComboSpan->setObjectName(QStringLiteral("ComboSpan"));
    for (const SpanChoice& s : kSpans)
        ComboSpan->addItem(tr(s.text));
    ComboSpan->setCurrentIndex(1);
    CheckAutoscale = new QCheckBox(tr("Автомасштаб"), this);
    CheckAutoscale->setObjectName(QStringLiteral("CheckAutoscale"));
    CheckAutoscale->setChecked(true);
    ButtonPause = new QPushButton(tr("Пауза"), this);
    ButtonPause->setObjectName(QStringLiteral("ButtonPause"));
    ButtonPause->setCheckable(true);
    ButtonReset = new QPushButton(tr("Сброс"), this);
    ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
    ButtonSavePng = new QPushButton(tr("Сохранить PNG…"), this);
    ButtonSavePng->setObjectName(QStringLiteral("ButtonSavePng"));

    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("ChartTrends"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    axisX_ = new QDateTimeAxis(chart);
    axisX_->setTitleText(tr("Время"));
    axisY_ = new QValueAxis(chart);
    axisY_->setLabelFormat(QStringLiteral("%.6g"));
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    view_ = new TrendChartView(chart, this);
    view_->setObjectName(QStringLiteral("ChartViewTrends"));
    view_->setRenderHint(QPainter::Antialiasing);
    // A rectangle zooms both axes, so it sets both manualX_ and manualY_ through the range
    // signals.
    view_->setRubberBand(QChartView::RectangleRubberBand);
    view_->setFocusPolicy(Qt::StrongFocus);

    auto* controls = new QHBoxLayout;
    auto* spanLabel = new QLabel(tr("Интервал:"), this);
    controls->addWidget(spanLabel);
    controls->addWidget(ComboSpan);
    controls->addSpacing(12);
    controls->addWidget(CheckAutoscale);
    controls->addWidget(ButtonPause);
    controls->addWidget(ButtonReset);
    controls->addStretch(1);
    controls->addWidget(ButtonSavePng);
    auto* right = new QVBoxLayout;
    right->addLayout(controls);
    right->addWidget(view_, 1);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(ListParameters);
    outer->addLayout(right, 1);

    chooseFile_ = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, tr("Сохранить PNG"), QStringLiteral("trend.png"),
                                            QStringLiteral("PNG (*.png)"));
    };

    connect(ListParameters, &QListWidget::itemChanged, this, &TrendWindow::redraw);
    connect(ComboSpan, &QComboBox::currentIndexChanged, this, [this] {
        if (manualX_) {
            // Keep the right edge where the operator put it, widen or narrow to the new span.
            viewT0_ = viewT1_ - spanMs();
        }
        // When the view is live, redraw alone moves the window to now minus the new span.
        redraw();
    });
    // Ticking autoscale again drops the operator's value zoom; unticking it leaves the value axis
    // where it is.
    connect(CheckAutoscale, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            manualY_ = false;
        redraw();
    });
    connect(ButtonPause, &QPushButton::toggled, this, &TrendWindow::onPauseToggled);
    connect(ButtonReset, &QPushButton::clicked, this, &TrendWindow::resetView);
    connect(ButtonSavePng, &QPushButton::clicked, this, &TrendWindow::onSaveClicked);
    // These signals fire for the operator's zooms and drags and also for redraw's own setRange
    // calls; applying_ tells them apart.
    connect(axisX_, &QDateTimeAxis::rangeChanged, this, &TrendWindow::onAxisXChanged);
    connect(axisY_, &QValueAxis::rangeChanged, this, &TrendWindow::onAxisYChanged);
    connect(timer_, &LinkTimer::timeout, this, &TrendWindow::onTick);

    timer_->setInterval(kRedrawIntervalMs);
    redraw();
}

// Closed, the window only gathers blocks; a timer left running would wake the program five
// times a second for nothing.
void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a stopped timer is started, so repeated show events do not restart it; onTick then
    // draws at once instead of waiting a full interval.
    if (timer_->isEnabled())
        return;
    timer_->start();
    onTick();
}

void TrendWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

TrendWindow::~TrendWindow() = default;

QChart* TrendWindow::chart() const {
    return view_->chart();
}

std::vector<int> TrendWindow::chosenParameters() const {
    std::vector<int> out;
    for (int k = 0; k < ListParameters->count(); ++k)
        if (ListParameters->item(k)->checkState() == Qt::Checked)
            out.push_back(k);
    return out;
}

void TrendWindow::setParameterChosen(int parameter, bool chosen) {
    if (parameter >= 0 && parameter < ListParameters->count())
        ListParameters->item(parameter)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

qint64 TrendWindow::spanMs() const {
    const int i = std::clamp(ComboSpan->currentIndex(), 0, int(std::size(kSpans)) - 1);
    return kSpans[i].ms;
}

QString TrendWindow::seriesName(int parameter) const {
    const QString unit = ShownUnitSymbol(parameter);
    return unit.isEmpty() ? ShortName(parameter)
                          : ShortName(parameter) + QStringLiteral(", ") + unit;
}

void TrendWindow::addMeasuredBlock(const QByteArray& block) {
    // The block is stamped with the clock's time on arrival but not drawn until the next tick.
    // newData_ is set only when the block was long enough to store.
    if (history_.appendBlock(clock_->nowMs(), block))
        newData_ = true;
}

void TrendWindow::onTick() {
    // While the window is hidden or paused nothing is drawn, but the history still grows.
    if (!isVisible() || ButtonPause->isChecked())
        return;
    // A live view moves with the clock even when no block arrives; a zoomed one only has to
    // change when something new may have landed inside it.
    if (manualX_ && !newData_)
        return;
    redraw();
}

// Pausing a live view freezes it at now minus the span, and redraw keeps that range while the
// button is down; pausing a zoomed view leaves its range. Unpausing always returns to the live
// view, dropping any time zoom.
void TrendWindow::onPauseToggled(bool paused) {
    if (paused) {
        if (!manualX_) {
            viewT1_ = clock_->nowMs();
            viewT0_ = viewT1_ - spanMs();
        }
        return;
    }
    manualX_ = false;
    redraw();
}

void TrendWindow::resetView() {
    manualX_ = false;
    manualY_ = false;
    {
        // The pause button's signal is blocked so onPauseToggled adds no redraw of its own; a
        // single redraw follows.
        const QSignalBlocker block(ButtonPause);
        ButtonPause->setChecked(false);
    }
    redraw();
}

// Any time-axis change not made by redraw fixes the window at the new range and redraws, so the
// lines are decimated for it. redraw's own setRange then comes back with applying_ set and is
// ignored.
void TrendWindow::onAxisXChanged() {
    if (applying_)
        return;
    manualX_ = true;
    viewT0_ = axisX_->min().toMSecsSinceEpoch();
    viewT1_ = axisX_->max().toMSecsSinceEpoch();
    redraw();
}

// No redraw is needed: the decimated points do not depend on the value range.
void TrendWindow::onAxisYChanged() {
    if (applying_)
        return;
    manualY_ = true;
}

// Brings plots_ into line with the ticked items: unticked parameters lose all their series, which
// are removed from the chart and deleted. Newly ticked parameters get a colour by parameter number
// and one named series, and plots that stay keep their series.
void TrendWindow::syncPlots() {
    const std::vector<int> chosen = chosenParameters();
    for (auto it = plots_.begin(); it != plots_.end();) {
        if (std::find(chosen.begin(), chosen.end(), it->first) == chosen.end()) {
            for (QLineSeries* s : it->second.segments) {
                chart()->removeSeries(s);
                delete s;
            }
            it = plots_.erase(it);
        } else {
            ++it;
        }
    }
    for (int k : chosen) {
        if (plots_.count(k))
            continue;
        Plot& plot = plots_[k];
        plot.color = kPalette[size_t(k) % std::size(kPalette)];
        addSegment(k, plot)->setName(seriesName(k));
    }
}

// A series must be in the chart before attachAxis; the marker size sets the dot shown for a lone
// reading.
QLineSeries* TrendWindow::addSegment(int parameter, Plot& plot) {
    auto* s = new QLineSeries;
    s->setObjectName(QStringLiteral("SeriesParameter%1").arg(parameter));
    QPen pen(plot.color);
    pen.setWidthF(1.5);
    s->setPen(pen);
    s->setColor(plot.color);
    s->setMarkerSize(4);
    chart()->addSeries(s);
    s->attachAxis(axisX_);
    s->attachAxis(axisY_);
    // The legend names a parameter once, by its first stretch.
    if (!plot.segments.empty())
        for (QLegendMarker* m : chart()->legend()->markers(s))
            m->setVisible(false);
    plot.segments.push_back(s);
    return s;
}

// Splits the decimated line at break points and fills the parameter's series in order. Existing
// series are reused and new ones are added only when there are more stretches than before, so
// while a parameter stays chosen its series count only grows. Points a, b, break, c put a and b in
// the first series and c alone, as a dot, in the second.
void TrendWindow::drawPlot(int parameter, Plot& plot, const std::vector<TrendPoint>& line) {
    size_t used = 0;
    QList<QPointF> points;
    const auto emitSegment = [&]() {
        if (points.isEmpty())
            return;
        if (used == plot.segments.size())
            addSegment(parameter, plot);
        QLineSeries* s = plot.segments[used++];
        // A lone reading between two gaps has no line to draw: show it as a dot.
        s->setPointsVisible(points.size() == 1);
        s->replace(points);
        points.clear();
    };
    for (const TrendPoint& p : line) {
        if (p.isBreak())
            emitSegment();
        else
            points.append(QPointF(double(p.timeMs), p.value));
    }
    emitSegment();
    // Left-over stretches empty out; the first one keeps the legend entry even when empty.
    for (size_t i = used; i < plot.segments.size(); ++i)
        if (plot.segments[i]->count() > 0)
            plot.segments[i]->clear();
}

void TrendWindow::redraw() {
    // applying_ stays set for the whole redraw, so the axis ranges set below are not taken for the
    // operator's.
    applying_ = true;
    syncPlots();

    qint64 t0 = viewT0_, t1 = viewT1_;
    // Only the live view follows the clock; a zoomed or paused view keeps viewT0_ and viewT1_.
    if (!manualX_ && !ButtonPause->isChecked()) {
        t1 = clock_->nowMs();
        t0 = t1 - spanMs();
        viewT0_ = t0;
        viewT1_ = t1;
    }
    // Before the first layout the plot area can be zero wide, so at least 100 columns are
    // decimated.
    const int width = std::max(int(chart()->plotArea().width()), 100);

    std::vector<std::vector<TrendPoint>> lines;
    QStringList units;
    // plots_ is ordered by parameter, so lines and units come in parameter order, and each
    // distinct unit appears once in the value-axis title.
    for (auto& [k, plot] : plots_) {
        lines.push_back(history_.decimate(k, t0, t1, width));
        drawPlot(k, plot, lines.back());
        const QString unit = ShownUnitSymbol(k);
        if (!unit.isEmpty() && !units.contains(unit))
            units << unit;
    }
    newData_ = false;

    // Seconds are shown for windows of 10 minutes or less, zoomed ones included.
    const bool seconds = t1 - t0 <= 10 * 60'000;
    axisX_->setFormat(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    // The tick ceiling comes from the span chosen in the combo box, even when the window is zoomed
    // to another width.
    int ticks = 7;
    for (const SpanChoice& s : kSpans)
        if (s.ms == spanMs())
            ticks = s.ticks;
    // As many time labels as fit side by side: a narrow window would otherwise show them cut
    // short ("09:10...").
    const int labelWidth =
        QFontMetrics(axisX_->labelsFont())
            .horizontalAdvance(seconds ? QStringLiteral("00:00:00") : QStringLiteral("00:00")) +
        24;
    const int plotWidth = int(chart()->plotArea().width());
    // A 400-pixel plot with labels 56 pixels wide plus the 24-pixel gap fits 400 / 80 + 1 = 6
    // ticks, below the 10-minute ceiling of 11; there are never fewer than 2.
    if (plotWidth > 0)
        ticks = std::clamp(plotWidth / labelWidth + 1, 2, ticks);
    axisX_->setTickCount(ticks);
    axisX_->setRange(QDateTime::fromMSecsSinceEpoch(t0), QDateTime::fromMSecsSinceEpoch(t1));
    axisY_->setTitleText(units.join(QStringLiteral(", ")));
    if (CheckAutoscale->isChecked() && !manualY_) {
        const TrendRange r = AutoscaleRange(lines, t0, t1);
        // When nothing is drawn inside the window, the value axis keeps its previous range.
        if (r.valid) {
            // Round steps on the value axis: 200, 205, 210 read at a glance, 199.583 does not.
            const NiceAxis nice = NiceAxisFor(r.lo, r.hi);
            axisY_->setTickCount(nice.tickCount);
            axisY_->setRange(nice.lo, nice.hi);
        }
    }
    applying_ = false;
}

void TrendWindow::onSaveClicked() {
    // A missing chooser or a cancelled dialog saves nothing; a name without a suffix gets .png
    // appended.
    const QString path = chooseFile_ ? chooseFile_(this) : QString();
    if (path.isEmpty())
        return;
    savePng(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".png") : path);
}

bool TrendWindow::savePng(const QString& path) {
    // The format is fixed to PNG whatever suffix the path has; grab renders the chart view as
    // currently drawn.
    QImageWriter writer(path, "png");
    if (writer.write(view_->grab().toImage()))
        return true;
    messagebox::Show(tr("Не удалось сохранить рисунок в файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), writer.errorString()),
                     this);
    return false;
}

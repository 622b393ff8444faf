/*
 * Shows the link's exchange log in its own window and keeps the table in step with it only while
 * the window is visible. Rows pass from the TrafficLogModel through a TrafficErrorFilter subclass
 * that tints fault rows and sets a fixed-width font on the frame column. showEvent and hideEvent
 * call followLog, which attaches or detaches the filter's source, tells the model whether it is
 * followed, and keeps the column widths in between. The buttons drive the model's pause and clear
 * and the filter's errors-only switch. followBottom_ is set from the filter's row signals and
 * decides whether the view keeps scrolling to the newest line.
 */
#include "app/trafficmonitorwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "link/engine.h"
#include "link/trafficlog.h"
#include "measure/infochannelview.h"
#include "widgets/messagebox.h"
#include "widgets/tabletext.h"

// NoPacket and ChecksumError give fixed texts without looking at the bytes. A Packet shorter than
// kPacketLength gives the "incomplete" text with its size: a packet of 5 bytes gives "(5 байт)".
// Only a full-length packet is decoded, from kBodyOffset on.
QString ChannelWindowDescription(infochannel::ScanResult result, const QByteArray& packet) {
    using namespace infochannel;
    switch (result) {
        case ScanResult::NoPacket:
            return TrafficMonitorWindow::tr("пакета нет");
        case ScanResult::ChecksumError:
            return TrafficMonitorWindow::tr("пакет с неверной КС");
        case ScanResult::Packet:
            break;
    }
    // The length check comes before the decode, so the decode is only handed a buffer of at least
    // a whole packet.
    if (packet.size() < kPacketLength)
        return TrafficMonitorWindow::tr("пакет неполный (%1 байт)").arg(packet.size());
    const ChannelPacket p =
        DecodeChannelPacket(reinterpret_cast<const quint8*>(packet.constData()) + kBodyOffset);
    // The first multi-argument arg fills %1 to %3 with the trimmed status and the two limit texts.
    // The second fills %4 with the version as an int.
    return TrafficMonitorWindow::tr("пакет, состояние: %1, U пред. %2, I пред. %3, версия %4")
        .arg(StatusText(p.status).trimmed(), LimitValueText(p.bases.voltage),
             LimitValueText(p.bases.current))
        .arg(int(p.version));
}

namespace {

// The filter with the look of each row: faults tinted so that they stand out on any skin,
// the frame bytes in a fixed-width font so that they line up.
class TrafficViewModel : public TrafficErrorFilter {
  public:
    using TrafficErrorFilter::TrafficErrorFilter;
    // The row's kind is read through KindRole of the base filter, so the tint follows the row the
    // filter maps to. The colours are translucent, so the skin's own background still shows
    // through.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole) {
            switch (
                TrafficKind(TrafficErrorFilter::data(index, TrafficLogModel::KindRole).toInt())) {
                case TrafficKind::Exception:
                    return QColor(255, 160, 0, 70);
                case TrafficKind::BadChecksum:
                case TrafficKind::Timeout:
                case TrafficKind::SendFailed:
                case TrafficKind::ChannelError:
                    return QColor(255, 40, 40, 70);
                case TrafficKind::ChannelPacket:
                    return QColor(60, 140, 255, 45);
                // Other kinds get an invalid QVariant, which leaves the view's normal background.
                default:
                    return {};
            }
        }
        // Only the frame column gets the fixed font; every other column keeps the view's font.
        if (role == Qt::FontRole && index.column() == TrafficLogModel::FrameColumn)
            return fixedFont_;
        return TrafficErrorFilter::data(index, role);
    }

  private:
    // The font is fetched once per model, not on every data() call.
    QFont fixedFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
};

}  // namespace

// The model is parented to the window, so this constructor's log is deleted with the window.
TrafficMonitorWindow::TrafficMonitorWindow(Clock* clock, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(new TrafficLogModel(clock, this)) {
    build();
}

// The model is only borrowed here; the window never takes ownership of it.
TrafficMonitorWindow::TrafficMonitorWindow(TrafficLogModel* model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    build();
}

// Must run once from each constructor, after model_ is set, because the connections below use
// model_.
void TrafficMonitorWindow::build() {
    setObjectName(QStringLiteral("TrafficMonitor"));
    setWindowTitle(tr("Монитор обмена"));
    // Closing the main window ends the program even while the monitor is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The log is connected when the window is shown (followLog).
    filter_ = new TrafficViewModel(this);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("monitorTable"));
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->verticalHeader()->hide();
    // Fixed row heights: the view never measures ten thousand rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's height plus 6 pixels, fixed for every row.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* h = table_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    // The table's key events pass through eventFilter, where the copy key is taken.
    table_->installEventFilter(this);

    pause_ = new QPushButton(tr("Пауза"), this);
    pause_->setObjectName(QStringLiteral("monitorPause"));
    // Being checkable makes toggled carry the pressed state straight into setPaused.
    pause_->setCheckable(true);
    clear_ = new QPushButton(tr("Очистить"), this);
    clear_->setObjectName(QStringLiteral("monitorClear"));
    errorsOnly_ = new QCheckBox(tr("Только ошибки"), this);
    errorsOnly_->setObjectName(QStringLiteral("monitorErrorsOnly"));
    copy_ = new QPushButton(tr("Копировать"), this);
    copy_->setObjectName(QStringLiteral("monitorCopy"));
    save_ = new QPushButton(tr("Сохранить…"), this);
    save_->setObjectName(QStringLiteral("monitorSave"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("monitorStatus"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pause_);
    buttons->addWidget(clear_);
    buttons->addWidget(errorsOnly_);
    buttons->addStretch(1);
    buttons->addWidget(status_);
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);

    connect(pause_, &QPushButton::toggled, model_, &TrafficLogModel::setPaused);
    connect(clear_, &QPushButton::clicked, model_, &TrafficLogModel::clear);
    connect(errorsOnly_, &QCheckBox::toggled, filter_, &TrafficErrorFilter::setErrorsOnly);
    connect(copy_, &QPushButton::clicked, this, &TrafficMonitorWindow::copySelection);
    connect(save_, &QPushButton::clicked, this, &TrafficMonitorWindow::chooseFileAndSave);
    // While paused, the model's pending count changes without rows being inserted, so the status
    // is refreshed from this signal.
    connect(model_, &TrafficLogModel::pendingChanged, this, &TrafficMonitorWindow::updateStatus);

    // The newest line stays in sight unless the operator has scrolled up to read; then what
    // they read stays put while old lines drop off the top.
    QScrollBar* bar = table_->verticalScrollBar();
    // This is recorded before the insertion grows the scroll range. Measured after, a view that
    // sat at the bottom would look scrolled up.
    connect(filter_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, bar] { followBottom_ = bar->value() >= bar->maximum(); });
    connect(filter_, &QAbstractItemModel::rowsInserted, this, [this] {
        // Closed, the monitor only collects: laying the table out for each exchange would cost
        // more than the exchange. It catches up when shown.
        if (!isVisible())
            return;
        // When the operator had scrolled up, nothing moves and their place is kept.
        if (followBottom_)
            table_->scrollToBottom();
        updateStatus();
    });
    // When the operator is reading and rows above the top of the view drop out, the position is
    // moved back by their count. At value 500, removing rows 0 to 99 gives last 99 < 500, so the
    // value becomes 400.
    connect(filter_, &QAbstractItemModel::rowsRemoved, this,
            [this, bar](const QModelIndex&, int first, int last) {
                if (!followBottom_ && last < bar->value())
                    bar->setValue(bar->value() - (last - first + 1));
            });
    // Like the insert case, whether the view was at the bottom is taken before the removal shrinks
    // the range.
    connect(filter_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, bar] { followBottom_ = bar->value() >= bar->maximum(); });
    // After a reset the view follows the newest line again.
    connect(filter_, &QAbstractItemModel::modelReset, this, [this] {
        followBottom_ = true;
        updateStatus();
    });
    // After a layout change the view jumps to the newest row whatever followBottom_ held.
    connect(filter_, &QAbstractItemModel::layoutChanged, this, [this] {
        table_->scrollToBottom();
        updateStatus();
    });
    resize(1100, 520);
    // Sets the status text before any rows or show events arrive.
    updateStatus();
}

void TrafficMonitorWindow::attach(LinkEngine* engine) {
    model_->attach(engine);
}

// followLog connects the log first, so scrollToBottom has rows to reach.
void TrafficMonitorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followLog(true);
    if (followBottom_)
        table_->scrollToBottom();
    updateStatus();
}

// Hidden or minimised, nobody reads the table.
void TrafficMonitorWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    followLog(false);
}

// A table connected to the log while nobody looks would take in every batch of lines, and
// every batch costs the view and its headers their own passes of the event loop. Disconnected,
// the columns lose their sections, so their widths are kept and given back.
void TrafficMonitorWindow::followLog(bool on) {
    // Repeated show or hide events do nothing, so the header state is saved only once per
    // disconnection.
    if (following_ == on)
        return;
    following_ = on;
    QHeaderView* h = table_->horizontalHeader();
    if (!on) {
        // The state is saved while the sections still exist; detaching the source drops them.
        headerState_ = h->saveState();
        filter_->setSourceModel(nullptr);
        model_->setFollowed(false);
        return;
    }
    model_->setFollowed(true);
    filter_->setSourceModel(model_);
    // A saved state that restores returns early. On the first show, or when the restore fails, the
    // default widths below are set.
    if (!headerState_.isEmpty() && h->restoreState(headerState_))
        return;
    // The decoded column takes whatever width is left.
    h->setSectionResizeMode(TrafficLogModel::DecodedColumn, QHeaderView::Stretch);
    // The headers' own texts, in whichever language the model gives them.
    auto header = [this](int column) {
        return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Each fixed column gets its sample text's width plus 16 pixels of padding; the time column is
    // measured on 12 characters of a time stamp.
    table_->setColumnWidth(TrafficLogModel::TimeColumn,
                           fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
    table_->setColumnWidth(
        TrafficLogModel::DirectionColumn,
        fontMetrics().horizontalAdvance(header(TrafficLogModel::DirectionColumn)) + 16);
    // The frame column is measured in the fixed font, on 3 * 13 = 39 zeros plus 12 pixels.
    table_->setColumnWidth(TrafficLogModel::FrameColumn,
                           fixed.horizontalAdvance(QString(3 * 13, u'0')) + 12);
    table_->setColumnWidth(
        TrafficLogModel::ReplyColumn,
        fontMetrics().horizontalAdvance(header(TrafficLogModel::ReplyColumn)) + 16);
}

// Static, so channel windows can be logged into a model that has no window. The model is the
// connection's context, so the connection ends when the model is destroyed.
void TrafficMonitorWindow::logChannelWindows(TrafficLogModel* model, InfoChannelView* view) {
    connect(view, &InfoChannelView::channelWindowScanned, model,
            [model](infochannel::ScanResult result, const QByteArray& packet) {
                model->addChannelWindow(result == infochannel::ScanResult::Packet, packet,
                                        ChannelWindowDescription(result, packet));
            });
}

// Counts come from the model, not the filter, so with "errors only" the first figure is still
// every row. Numbers are formatted by the current locale, with its digit grouping.
void TrafficMonitorWindow::updateStatus() {
    QString text =
        tr("строк: %1 из %2")
            .arg(QLocale().toString(model_->rowCount()), QLocale().toString(model_->bound()));
    if (model_->paused())
        text += tr("; пауза, новых: %1").arg(QLocale().toString(model_->pendingCount()));
    status_->setText(text);
}

// Selected filter rows are mapped to model rows and sorted, so the text follows log order whatever
// order the rows were selected in.
void TrafficMonitorWindow::copySelection() {
    QList<int> rows;
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    for (const QModelIndex& i : selected)
        rows << filter_->mapToSource(i).row();
    std::sort(rows.begin(), rows.end());
    // With nothing selected, the clipboard is left as it was.
    if (rows.isEmpty())
        return;
    QApplication::clipboard()->setText(model_->rowsText(rows));
}

// Empty on success; otherwise the message saveToFile wrote into error.
QString TrafficMonitorWindow::saveTo(const QString& path) {
    QString error;
    if (model_->saveToFile(path, &error))
        return {};
    return error;
}

// The callback's empty return means success, in the form saveTo gives it.
void TrafficMonitorWindow::chooseFileAndSave() {
    tabletext::ChooseFileAndSave(this, tr("обмен"), tr("Сохранить журнал обмена"),
                                 [this](const QString& path) { return saveTo(path); });
}

// A copy key on the table is consumed after copying; every other event goes on to the base.
bool TrafficMonitorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (tabletext::TakeCopyKey(watched, table_, event, [this] { copySelection(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

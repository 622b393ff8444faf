/*
 * Builds the device-search window: its check boxes, address spin boxes and "Найти все" box become
 * scan::Options for the DeviceScanner the dialog owns. The scanner's progress, found, skipped and
 * finished signals drive the progress bar, two status labels, one list that mixes hits and refused
 * port settings, and the result text. Only reply hits are kept in replies_, and each such list
 * item stores its index there under Qt::UserRole; Apply reads the selected row back through that
 * index. setRunning switches the controls between the editing and running states, and closing the
 * window cancels the scan first.
 */
#include "service/devicesearchdialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/messagebox.h"

namespace {

// Rounds up to whole seconds, so any nonzero remainder still shows. 1 ms gives 1 s, and 61500 ms
// gives 62 s, shown as "1 мин 02 с" with the seconds padded to two digits.
QString timeText(qint64 ms) {
    const qint64 s = (ms + 999) / 1000;
    if (s < 60)
        return QCoreApplication::translate("DeviceSearchDialog", "%1 с").arg(s);
    return QCoreApplication::translate("DeviceSearchDialog", "%1 мин %2 с")
        .arg(s / 60)
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Uses scan::ParityName, so the dialog names parities the same way the scanner does.
QString parityName(int parity) {
    return scan::ParityName(parity);
}

}  // namespace

// All widgets are created before any signal is connected, and setRunning comes last because it and
// updateApply touch every widget pointer.
DeviceSearchDialog::DeviceSearchDialog(SerialPort* port, Clock* clock,
                                       std::function<QString()> busyReason, QWidget* parent)
    : QDialog(parent), scanner_(port, clock), busyReason_(std::move(busyReason)) {
    setObjectName(QStringLiteral("DeviceSearchDialog"));
    setWindowTitle(tr("Поиск прибора"));
    auto* column = new QVBoxLayout(this);

    auto* settings = new QHBoxLayout;
    auto* speeds = new QGroupBox(tr("Скорость"), this);
    speeds->setObjectName(QStringLiteral("GroupBoxSearchSpeeds"));
    auto* speedColumn = new QVBoxLayout(speeds);
    // Adds one check box per speed of a default scan::Options, all checked. The rate is stored as
    // the "baud" property, so options() reads it back without parsing the label text.
    for (int baud : scan::Options().speeds) {
        auto* box = new QCheckBox(QString::number(baud), speeds);
        box->setObjectName(QStringLiteral("CheckBoxSpeed%1").arg(baud));
        box->setChecked(true);
        box->setProperty("baud", baud);
        speedColumn->addWidget(box);
        speedBoxes_ << box;
    }
    settings->addWidget(speeds);

    auto* parities = new QGroupBox(tr("Паритет"), this);
    parities->setObjectName(QStringLiteral("GroupBoxSearchParities"));
    auto* parityColumn = new QVBoxLayout(parities);
    // Same scheme as the speeds: the parity code goes into the "parity" property, and the object
    // name carries the code.
    for (int p : scan::Options().parities) {
        auto* box = new QCheckBox(parityName(p), parities);
        box->setObjectName(QStringLiteral("CheckBoxParity%1").arg(p));
        box->setChecked(true);
        box->setProperty("parity", p);
        parityColumn->addWidget(box);
        parityBoxes_ << box;
    }
    parityColumn->addStretch(1);
    settings->addWidget(parities);

    auto* addresses = new QGroupBox(tr("Логические номера"), this);
    addresses->setObjectName(QStringLiteral("GroupBoxSearchAddresses"));
    auto* grid = new QGridLayout(addresses);
    from_ = new QSpinBox(addresses);
    from_->setObjectName(QStringLiteral("SpinBoxAddressFrom"));
    // Both spin boxes share one range and may be set in either order; options() sorts them into a
    // first and last address.
    from_->setRange(1, 247);
    from_->setValue(1);
    to_ = new QSpinBox(addresses);
    to_->setObjectName(QStringLiteral("SpinBoxAddressTo"));
    to_->setRange(1, 247);
    to_->setValue(247);
    grid->addWidget(new QLabel(tr("с"), addresses), 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(tr("по"), addresses), 1, 0);
    grid->addWidget(to_, 1, 1);
    findAll_ = new QCheckBox(tr("Найти все"), addresses);
    findAll_->setObjectName(QStringLiteral("CheckBoxFindAll"));
    findAll_->setToolTip(
        tr("Не останавливаться на первом приборе, а найти все "
           "приборы на линии"));
    grid->addWidget(findAll_, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    settings->addWidget(addresses);
    column->addLayout(settings);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBarSearch"));
    // A 0..1 range at 0 shows an empty bar before any search; startClicked sets the real maximum.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    column->addWidget(progress_);
    trying_ = new QLabel(this);
    trying_->setObjectName(QStringLiteral("LabelSearchTrying"));
    column->addWidget(trying_);
    timeLeft_ = new QLabel(this);
    timeLeft_->setObjectName(QStringLiteral("LabelSearchTimeLeft"));
    column->addWidget(timeLeft_);
    found_ = new QListWidget(this);
    found_->setObjectName(QStringLiteral("ListWidgetFound"));
    found_->setMinimumHeight(90);
    column->addWidget(found_, 1);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("LabelSearchResult"));
    result_->setWordWrap(true);
    // Room for a two-line result: a wrapped label does not ask for its height in a column.
    result_->setMinimumHeight(3 * result_->fontMetrics().lineSpacing());
    result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(result_);

    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(tr("Начать поиск"), this);
    start_->setObjectName(QStringLiteral("ButtonSearchStart"));
    cancel_ = new QPushButton(tr("Отмена"), this);
    cancel_->setObjectName(QStringLiteral("ButtonSearchCancel"));
    apply_ = new QPushButton(tr("Применить"), this);
    apply_->setObjectName(QStringLiteral("ButtonSearchApply"));
    apply_->setToolTip(
        tr("Установить в окне скорость, паритет и логический номер "
           "выбранного прибора"));
    close_ = new QPushButton(tr("Закрыть"), this);
    close_->setObjectName(QStringLiteral("ButtonSearchClose"));
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(close_);
    column->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, &DeviceSearchDialog::startClicked);
    // Cancel goes straight to the scanner; the controls are unlocked later by onFinished, not by
    // this click.
    connect(cancel_, &QPushButton::clicked, &scanner_, &DeviceScanner::cancel);
    connect(close_, &QPushButton::clicked, this, &DeviceSearchDialog::reject);
    // Maps the current row to replies_ through the index stored in Qt::UserRole. Rows of refused
    // settings and non-reply hits have no such data, so an invalid QVariant returns here without
    // emitting anything.
    connect(apply_, &QPushButton::clicked, this, [this] {
        const int row = found_->currentRow();
        const QVariant i = row >= 0 ? found_->item(row)->data(Qt::UserRole) : QVariant();
        if (!i.isValid())
            return;
        // The stored index stays valid because replies_ and the list are only cleared together, in
        // startClicked. An item given 2 in onFound reads replies_[2].
        const scan::Hit& h = replies_[i.toInt()];
        emit applyRequested(h.baud, h.parity, h.address);
        result_->setText(tr("В окне установлены: %1 бод, паритет «%2», логический "
                            "номер %3")
                             .arg(h.baud)
                             .arg(parityName(h.parity))
                             .arg(h.address));
    });
    // Every change of selection re-decides whether Apply can be pressed.
    connect(found_, &QListWidget::currentRowChanged, this, &DeviceSearchDialog::updateApply);
    connect(&scanner_, &DeviceScanner::progress, this, &DeviceSearchDialog::onProgress);
    connect(&scanner_, &DeviceScanner::found, this, &DeviceSearchDialog::onFound);
    connect(&scanner_, &DeviceScanner::skipped, this, &DeviceSearchDialog::onSkipped);
    connect(&scanner_, &DeviceScanner::finished, this, &DeviceSearchDialog::onFinished);
    // Puts the dialog in its idle state before it is first shown: inputs and Start enabled, Cancel
    // off, and Apply off because no row exists yet.
    setRunning(false);
    resize(560, 480);
}

// Starts from a default Options, so any field not set here keeps its default, then replaces the
// speed and parity lists with the checked boxes in their display order. With nothing checked a
// list stays empty, and startClicked refuses that case.
scan::Options DeviceSearchDialog::options() const {
    scan::Options o;
    o.speeds.clear();
    for (QCheckBox* b : speedBoxes_)
        if (b->isChecked())
            o.speeds << b->property("baud").toInt();
    o.parities.clear();
    for (QCheckBox* b : parityBoxes_)
        if (b->isChecked())
            o.parities << b->property("parity").toInt();
    // The min and max make the range order-independent: "from" 200 and "to" 10 give first 10 and
    // last 200.
    o.firstAddress = std::min(from_->value(), to_->value());
    o.lastAddress = std::max(from_->value(), to_->value());
    o.findAll = findAll_->isChecked();
    // turnaroundMs_ stays 0 unless setTurnaroundMs was called.
    o.turnaroundMs = turnaroundMs_;
    return o;
}

// Checks run in order: the caller's busy text, then at least one speed and one parity. Either
// failure shows a message and leaves the previous results on screen.
void DeviceSearchDialog::startClicked() {
    // An empty busyReason_ function counts as not busy.
    const QString busy = busyReason_ ? busyReason_() : QString();
    if (!busy.isEmpty()) {
        messagebox::Show(busy, this);
        return;
    }
    const scan::Options o = options();
    if (o.speeds.isEmpty() || o.parities.isEmpty()) {
        messagebox::Show(tr("Выберите хотя бы одну скорость и один паритет"), this);
        return;
    }
    // List, replies and result text are cleared together so that the stored row indexes keep
    // matching replies_.
    found_->clear();
    replies_.clear();
    result_->clear();
    // The bar's first maximum is computed from the same options the scanner receives; each
    // onProgress call then replaces it with the scanner's own total.
    progress_->setRange(0, DeviceScanner::attemptCount(o));
    progress_->setValue(0);
    // The controls are locked before start. If start ended at once and emitted finished, this
    // order keeps the idle state set by onFinished from being overwritten.
    setRunning(true);
    scanner_.start(o);
}

// Each report sets both range and value, so the bar follows the scanner's running count. The time
// text is the upper bound the scanner reports.
void DeviceSearchDialog::onProgress(int done, int total, int baud, int parity, int address,
                                    qint64 msLeft) {
    progress_->setRange(0, total);
    progress_->setValue(done);
    trying_->setText(tr("Проверяется: %1 бод, паритет «%2», логический номер %3")
                         .arg(baud)
                         .arg(parityName(parity))
                         .arg(address));
    timeLeft_->setText(tr("Осталось не более: %1").arg(timeText(msLeft)));
}

// Every hit is listed with its own description. Only replies get a Qt::UserRole index, equal to
// replies_'s size before the append, so the first is 0. Other hits are drawn dark yellow and keep
// Apply disabled when selected.
void DeviceSearchDialog::onFound(const scan::Hit& hit) {
    auto* item = new QListWidgetItem(hit.describe(), found_);
    if (hit.kind == scan::HitKind::Reply) {
        item->setData(Qt::UserRole, int(replies_.size()));
        replies_ << hit;
        // The first reply becomes current only when nothing is selected, so a row the user already
        // picked stays picked.
        if (found_->currentRow() < 0)
            found_->setCurrentItem(item);
    } else {
        item->setForeground(Qt::darkYellow);
    }
}

// A speed and parity the port refused is listed in gray with the port's reason. It has no
// Qt::UserRole data, so it can never be applied.
void DeviceSearchDialog::onSkipped(const scan::Skipped& s) {
    auto* item =
        new QListWidgetItem(tr("%1 бод, паритет «%2»: не проверено, порт не принял настройку (%3)")
                                .arg(s.baud)
                                .arg(parityName(s.parity))
                                .arg(s.reason),
                            found_);
    item->setForeground(Qt::gray);
}

// After a cancel the bar keeps the point it reached; any other end fills it. The elapsed time
// replaces the time-left text, and when at least one reply was collected the scanner's message
// gains a hint to press Apply.
void DeviceSearchDialog::onFinished(const scan::Outcome& outcome) {
    setRunning(false);
    progress_->setValue(outcome.end == scan::End::Cancelled ? progress_->value()
                                                            : progress_->maximum());
    trying_->clear();
    timeLeft_->setText(tr("Время поиска: %1").arg(timeText(outcome.elapsedMs)));
    result_->setText(outcome.message);
    if (!replies_.isEmpty())
        result_->setText(outcome.message +
                         tr(". Нажмите «Применить», чтобы установить его настройки в "
                            "окне."));
}

// The inputs, Start and Close are enabled exactly when Cancel is not. Apply is left to
// updateApply, which also needs a reply row. Escape and the window's own close button still reach
// reject while a scan runs.
void DeviceSearchDialog::setRunning(bool on) {
    for (QCheckBox* b : speedBoxes_ + parityBoxes_)
        b->setEnabled(!on);
    from_->setEnabled(!on);
    to_->setEnabled(!on);
    findAll_->setEnabled(!on);
    start_->setEnabled(!on);
    cancel_->setEnabled(on);
    close_->setEnabled(!on);
    updateApply();
}

// Apply needs an idle scanner and a current row whose item carries a replies_ index. A row of -1
// (an empty or cleared list) short-circuits before item() is called.
void DeviceSearchDialog::updateApply() {
    const int row = found_->currentRow();
    apply_->setEnabled(!scanner_.running() && row >= 0 &&
                       found_->item(row)->data(Qt::UserRole).isValid());
}

void DeviceSearchDialog::reject() {
    // Closing the window is a cancel: the port goes back to the window's settings.
    scanner_.cancel();
    QDialog::reject();
}

/*
 * Shows the journal's files in a table window with a device and date filter, copying and saving.
 * reload() reads every month file with WriteJournal::ReadAll and addEntry() turns each entry into
 * a model row, keeping the device key, date and confirmed flag in column 0 roles. JournalFilter
 * sits between the model and the table and decides visibility from those roles. applyFilter()
 * translates the combo box and date controls into filter settings. The copy and save paths both go
 * through rowsText(), which reads the filtered (proxy) rows, so only what is visible is exported.
 */
#include "records/writejournalwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/messagebox.h"
#include "widgets/tabletext.h"

using records::JournalEntry;

namespace {

// The window's captions of the journal's columns; the file's own header stays as written.
const char* const kHeaders[WriteJournalWindow::kColumnCount] = {
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Время"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Порт"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Настройки"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Лог. номер"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Номер прибора"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Регистр"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Параметр"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Было"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Стало"),
    QT_TRANSLATE_NOOP("WriteJournalWindow", "Результат")};

}  // namespace

// A null string turns the device test off; an empty but non-null one would let through only rows
// whose key is empty.
void JournalFilter::setDevice(const QString& device) {
    device_ = device;
    invalidateFilter();
}

// Passing two invalid dates turns the date test off.
void JournalFilter::setDates(const QDate& from, const QDate& to) {
    from_ = from;
    to_ = to;
    invalidateFilter();
}

// Both roles are read from column 0, where addEntry() stores them.
bool JournalFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex i = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!device_.isNull() && i.data(DeviceRole).toString() != device_)
        return false;
    // The range is inclusive at both ends: from 01.03 to 31.03 keeps rows of both days; with from
    // after to no row passes.
    if (from_.isValid() && to_.isValid()) {
        const QDate d = i.data(DateRole).toDate();
        if (d < from_ || d > to_)
            return false;
    }
    return true;
}

WriteJournalWindow::WriteJournalWindow(QString directory, QWidget* parent)
    : QWidget(parent, Qt::Window), directory_(std::move(directory)) {
    setObjectName(QStringLiteral("WriteJournal"));
    setWindowTitle(tr("Журнал записей"));
    // Closing the main window ends the program even while the journal is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    model_ = new QStandardItemModel(0, kColumnCount, this);
    for (int c = 0; c < kColumnCount; ++c)
        model_->setHeaderData(c, Qt::Horizontal, tr(kHeaders[c]));
    filter_ = new JournalFilter(this);
    filter_->setSourceModel(model_);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("journalTable"));
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is fixed to the font height plus 6 pixels, so every row is one text line tall.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Sample texts of the widest expected value set the column widths, each with 16 pixels of
    // padding.
    table_->setColumnWidth(
        0, fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
    // As wide as the caption, in whatever language, or the widest value the column holds.
    for (auto [c, widest] : {std::pair{1, "COM16"}, std::pair{3, "247"}, std::pair{4, "65535"}})
        table_->setColumnWidth(c, std::max(fontMetrics().horizontalAdvance(tr(kHeaders[c])),
                                           fontMetrics().horizontalAdvance(QLatin1String(widest))) +
                                      16);
    table_->setColumnWidth(2, fontMetrics().horizontalAdvance(QStringLiteral("38400 8N1")) + 16);
    table_->setColumnWidth(5, fontMetrics().horizontalAdvance(QStringLiteral("00000–00000")) + 16);
    table_->setColumnWidth(
        6, fontMetrics().horizontalAdvance(QStringLiteral("Эталон Ua, Ub, Uc")) + 60);
    // The old and new value columns get a fixed width; the result column after them stretches.
    table_->setColumnWidth(7, 130);
    table_->setColumnWidth(8, 130);
    // The event filter lets the table's copy key copy rows the same way as the button.
    table_->installEventFilter(this);

    device_ = new QComboBox(this);
    device_->setObjectName(QStringLiteral("ComboBoxJournalDevice"));
    // Index 0 carries no data and stands for no device filter; applyFilter() tests the index, not
    // the data.
    device_->addItem(tr("все приборы"));
    byDate_ = new QCheckBox(tr("за период с"), this);
    byDate_->setObjectName(QStringLiteral("CheckBoxJournalDates"));
    // The date range defaults to the last 30 days up to today, disabled until the check box is on.
    from_ = new QDateEdit(QDate::currentDate().addDays(-30), this);
    from_->setObjectName(QStringLiteral("DateJournalFrom"));
    to_ = new QDateEdit(QDate::currentDate(), this);
    to_->setObjectName(QStringLiteral("DateJournalTo"));
    for (QDateEdit* e : {from_, to_}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setEnabled(false);
    }
    auto* copy = new QPushButton(tr("Копировать"), this);
    copy->setObjectName(QStringLiteral("journalCopy"));
    auto* save = new QPushButton(tr("Сохранить…"), this);
    save->setObjectName(QStringLiteral("journalSave"));
    auto* reloadButton = new QPushButton(tr("Обновить"), this);
    reloadButton->setObjectName(QStringLiteral("journalReload"));
    auto* reports = new QPushButton(tr("Отчеты…"), this);
    reports->setObjectName(QStringLiteral("journalReports"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("journalStatus"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Прибор:"), this));
    bar->addWidget(device_);
    bar->addSpacing(12);
    bar->addWidget(byDate_);
    bar->addWidget(from_);
    bar->addWidget(new QLabel(tr("по"), this));
    bar->addWidget(to_);
    bar->addStretch(1);
    bar->addWidget(reloadButton);
    bar->addWidget(copy);
    bar->addWidget(save);
    bar->addWidget(reports);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(table_, 1);
    column->addWidget(status_);

    connect(device_, &QComboBox::currentIndexChanged, this, &WriteJournalWindow::applyFilter);
    connect(byDate_, &QCheckBox::toggled, this, [this](bool on) {
        from_->setEnabled(on);
        to_->setEnabled(on);
        applyFilter();
    });
    connect(from_, &QDateEdit::dateChanged, this, &WriteJournalWindow::applyFilter);
    connect(to_, &QDateEdit::dateChanged, this, &WriteJournalWindow::applyFilter);
    connect(copy, &QPushButton::clicked, this, &WriteJournalWindow::copySelection);
    connect(save, &QPushButton::clicked, this, &WriteJournalWindow::chooseFileAndSave);
    connect(reloadButton, &QPushButton::clicked, this, &WriteJournalWindow::reload);
    connect(reports, &QPushButton::clicked, this, &WriteJournalWindow::openReportRequested);

    resize(1250, 480);
    reload();
}

void WriteJournalWindow::reload() {
    // Rows are rebuilt from the files; the device list is not cleared, and noteDevice() keeps it
    // free of duplicates.
    model_->removeRows(0, model_->rowCount());
    QString error;
    const QList<JournalEntry> entries = records::WriteJournal::ReadAll(directory_, &error);
    for (const JournalEntry& e : entries)
        addEntry(e);
    // A read error replaces the count that addEntry() last wrote; only the last file's error is
    // shown.
    if (!error.isEmpty())
        status_->setText(error);
    // ReadAll returns the oldest month first, so the newest lines end up at the bottom.
    table_->scrollToBottom();
}

void WriteJournalWindow::noteDevice(const QString& device) {
    // The items carry the device key; the filter never reads the shown text back.
    const QString key = device.isEmpty() ? QString::fromUtf8(kNoDevice) : device;
    if (device_->findData(key) < 0)
        device_->addItem(device.isEmpty() ? tr(kNoDevice) : device, key);
}

// The time is shown in the window's own format; the file keeps ISO with the offset.
void WriteJournalWindow::addEntry(const JournalEntry& e) {
    const QString cells[kColumnCount] = {
        QLocale().toString(e.time, QStringLiteral("dd.MM.yyyy hh:mm:ss")),
        e.port,
        e.settings,
        e.slave,
        e.device,
        e.registers,
        e.name,
        e.oldValue,
        e.newValue,
        e.outcome};
    QList<QStandardItem*> row;
    const bool confirmed = records::IsConfirmed(e.outcome);
    for (const QString& text : cells) {
        auto* item = new QStandardItem(text);
        // The full text goes into the tooltip because word wrap is off and a narrow column cuts
        // the text.
        item->setToolTip(text);
        // Every outcome but the confirmed text tints the whole row a translucent red.
        if (!confirmed)
            item->setBackground(QColor(255, 40, 40, 60));
        row << item;
    }
    row[0]->setData(e.device.isEmpty() ? QString::fromUtf8(kNoDevice) : e.device,
                    JournalFilter::DeviceRole);
    row[0]->setData(e.time.date(), JournalFilter::DateRole);
    row[0]->setData(confirmed, JournalFilter::ConfirmedRole);
    model_->appendRow(row);
    noteDevice(e.device);
    // The count shows visible rows against all rows, e.g. 12 of 40 with a filter on.
    status_->setText(
        tr("записей: %1 из %2")
            .arg(QLocale().toString(visibleRows()), QLocale().toString(model_->rowCount())));
}

int WriteJournalWindow::visibleRows() const {
    return filter_->rowCount();
}

void WriteJournalWindow::applyFilter() {
    // An item added without a key is its own key.
    const QVariant key = device_->currentData();
    // Index 0 (all devices) or -1 (empty box) clears the device test.
    filter_->setDevice(device_->currentIndex() <= 0 ? QString()
                       : key.isValid()              ? key.toString()
                                                    : device_->currentText());
    if (byDate_->isChecked())
        filter_->setDates(from_->date(), to_->date());
    else
        filter_->setDates({}, {});
    status_->setText(
        tr("записей: %1 из %2")
            .arg(QLocale().toString(visibleRows()), QLocale().toString(model_->rowCount())));
}

// Text is tab-separated with the window's captions as the first line and ends with a newline;
// cells are the displayed texts of the filtered rows, so the time appears as the table shows it.
QString WriteJournalWindow::rowsText(const QList<int>& proxyRows) const {
    QStringList lines;
    QStringList header;
    for (const char* h : kHeaders)
        header << tr(h);
    lines << header.join(u'\t');
    for (int r : proxyRows) {
        QStringList cells;
        for (int c = 0; c < kColumnCount; ++c)
            cells << filter_->index(r, c).data().toString();
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

QString WriteJournalWindow::selectedText() const {
    // selectedRows() reports only fully selected rows, by proxy row number.
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows << i.row();
    // With nothing selected every visible row is copied.
    if (rows.isEmpty()) {
        for (int r = 0; r < filter_->rowCount(); ++r)
            rows << r;
    }
    // Sorted so the text follows table order rather than the order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rowsText(rows);
}

void WriteJournalWindow::copySelection() {
    QApplication::clipboard()->setText(selectedText());
}

QString WriteJournalWindow::saveTo(const QString& path) const {
    // Saving takes all visible rows, whatever is selected.
    QList<int> rows;
    for (int r = 0; r < filter_->rowCount(); ++r)
        rows << r;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves an existing file untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rowsText(rows).toUtf8()) < 0 || !f.commit())
        return tr("Не удалось сохранить файл «%1»: %2")
            .arg(QDir::toNativeSeparators(path), f.errorString());
    // An empty string means the save succeeded; anything else is the message for the operator.
    return {};
}

void WriteJournalWindow::chooseFileAndSave() {
    tabletext::ChooseFileAndSave(this, tr("записи"), tr("Сохранить журнал записей"),
                                 [this](const QString& path) { return saveTo(path); });
}

bool WriteJournalWindow::eventFilter(QObject* watched, QEvent* event) {
    // When the helper takes the event as the table's copy key it is consumed here; every other
    // event goes on to the base class.
    if (tabletext::TakeCopyKey(watched, table_, event, [this] { copySelection(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

/*
 * Drives one settings dialog through its phases. begin() loads the chosen file (compare, restore)
 * and starts a read through the SettingsTransfer member. onFinished() then either saves the read
 * settings to a chosen file (backup) or builds the comparison rows and shows them. In restore
 * mode, the write button takes the items from those rows, asks for confirmation and starts the
 * transfer's restore; when that ends, onFinished reads the device once more in the Verifying phase
 * and compares again. phase_ tells which run the transfer's single finished signal belongs to, and
 * setBusy keeps the buttons off while a run is under way.
 */
#include "service/settingsfiledialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "link/engine.h"
#include "widgets/messagebox.h"

using namespace devicesettings;

namespace {

// Function-local statics hold the hooks set by setFileChooser and setConfirmer; while a hook is
// empty, the real Qt dialogs are used.
SettingsFileDialog::FileChooser& chooser() {
    static SettingsFileDialog::FileChooser c;
    return c;
}
SettingsFileDialog::Confirmer& confirmer() {
    static SettingsFileDialog::Confirmer c;
    return c;
}

// Without a chooser hook, the filter follows the suggested name: a name ending in .txt offers text
// files, and anything else, including the empty suggestion of an open, offers settings files. A
// save starts in the home directory with the suggested name filled in. An empty result means the
// operator cancelled.
QString choose(QWidget* parent, bool save, const QString& suggested) {
    if (chooser())
        return chooser()(parent, save, suggested);
    const QString filter =
        suggested.endsWith(QLatin1String(".txt"))
            ? QCoreApplication::translate("SettingsFileDialog", "Текст (*.txt)")
            : QCoreApplication::translate("SettingsFileDialog", "Настройки прибора (*.json)");
    return save ? QFileDialog::getSaveFileName(
                      parent, QCoreApplication::translate("SettingsFileDialog", "Сохранить"),
                      QDir::home().filePath(suggested), filter)
                : QFileDialog::getOpenFileName(
                      parent, QCoreApplication::translate("SettingsFileDialog", "Открыть"),
                      QDir::homePath(), filter);
}

bool confirm(QWidget* parent, const QString& question) {
    if (confirmer())
        return confirmer()(parent, question);
    // No is the default button, so pressing Enter declines.
    return QMessageBox::question(parent, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString title(SettingsFileDialog::Mode m) {
    switch (m) {
        case SettingsFileDialog::Mode::Backup:
            return QCoreApplication::translate("SettingsFileDialog", "Сохранить настройки прибора");
        case SettingsFileDialog::Mode::Compare:
            return QCoreApplication::translate("SettingsFileDialog", "Сравнить с файлом");
        case SettingsFileDialog::Mode::Restore:
            return QCoreApplication::translate("SettingsFileDialog", "Записать из файла");
    }
    // Reached only for a value outside the enumeration, giving an empty title.
    return {};
}

}  // namespace

// The hooks are static, so a hook set here serves every dialog created afterwards, not one
// instance.
void SettingsFileDialog::setFileChooser(FileChooser c) {
    chooser() = std::move(c);
}
void SettingsFileDialog::setConfirmer(Confirmer c) {
    confirmer() = std::move(c);
}

// A backup shows only the file label, the progress bar, the result line and Close. Compare and
// restore add the table with copy and save, and only restore shows the write button.
SettingsFileDialog::SettingsFileDialog(Mode mode, LinkEngine* engine, int address, QWidget* parent)
    : QDialog(parent), mode_(mode), transfer_(engine) {
    setObjectName(QStringLiteral("SettingsFileDialog"));
    setWindowTitle(title(mode));
    transfer_.setAddress(address);
    auto* column = new QVBoxLayout(this);
    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName(QStringLiteral("LabelSettingsFile"));
    fileLabel_->setWordWrap(true);
    column->addWidget(fileLabel_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBarSettings"));
    // Range 0..1 at value 0 until the first progress signal sets the real step count.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    column->addWidget(progress_);
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("TableSettings"));
    table_->setHorizontalHeaderLabels({tr("Параметр"), tr("В файле"), tr("В приборе")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setVisible(mode != Mode::Backup);
    column->addWidget(table_, 1);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("LabelSettingsResult"));
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(result_);

    auto* buttons = new QHBoxLayout;
    copy_ = new QPushButton(tr("Копировать"), this);
    copy_->setObjectName(QStringLiteral("ButtonSettingsCopy"));
    saveTable_ = new QPushButton(tr("Сохранить таблицу…"), this);
    saveTable_->setObjectName(QStringLiteral("ButtonSettingsSaveTable"));
    write_ = new QPushButton(tr("Записать отличия"), this);
    write_->setObjectName(QStringLiteral("ButtonSettingsWrite"));
    close_ = new QPushButton(tr("Закрыть"), this);
    close_->setObjectName(QStringLiteral("ButtonSettingsClose"));
    copy_->setVisible(mode != Mode::Backup);
    saveTable_->setVisible(mode != Mode::Backup);
    write_->setVisible(mode == Mode::Restore);
    buttons->addWidget(copy_);
    buttons->addWidget(saveTable_);
    buttons->addStretch(1);
    buttons->addWidget(write_);
    buttons->addWidget(close_);
    column->addLayout(buttons);

    connect(copy_, &QPushButton::clicked, this, &SettingsFileDialog::copyClicked);
    connect(saveTable_, &QPushButton::clicked, this, &SettingsFileDialog::saveTableClicked);
    connect(write_, &QPushButton::clicked, this, &SettingsFileDialog::writeClicked);
    connect(close_, &QPushButton::clicked, this, &SettingsFileDialog::reject);
    connect(&transfer_, &SettingsTransfer::finished, this, &SettingsFileDialog::onFinished);
    connect(&transfer_, &SettingsTransfer::linkSettingsChanged, this,
            &SettingsFileDialog::linkSettingsChanged);
    // Each step resizes the bar to the step count and names the step. phase_ chooses the writing
    // or reading wording, so a verifying read is worded as reading.
    connect(&transfer_, &SettingsTransfer::progress, this,
            [this](const QString& what, int done, int total) {
                progress_->setRange(0, total);
                progress_->setValue(done);
                result_->setText(
                    (phase_ == Phase::Writing ? tr("Запись: %1") : tr("Чтение: %1")).arg(what));
            });
    // rows_ is still empty here, so copy, save and write start disabled and Close enabled.
    setBusy(false);
    resize(mode == Mode::Backup ? 420 : 620, mode == Mode::Backup ? 160 : 560);
}

// For compare and restore, the file is chosen and loaded before anything goes on the line, so a
// cancelled or refused file returns false with no request sent. A backup goes straight to the
// read.
bool SettingsFileDialog::begin() {
    if (mode_ != Mode::Backup) {
        filePath_ = choose(this, false, {});
        if (filePath_.isEmpty())
            return false;
        QString error;
        file_ = LoadFile(filePath_, &error);
        if (!file_) {
            messagebox::Show(error, this);
            return false;
        }
        fileLabel_->setText(
            tr("Файл: %1 (прибор № %2, прочитан %3)")
                .arg(QDir::toNativeSeparators(filePath_))
                .arg(file_->deviceNumber())
                .arg(file_->readAt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    } else {
        fileLabel_->setText(
            tr("Чтение настроек прибора с логическим номером %1").arg(transfer_.address()));
    }
    // Set before read() so that onFinished treats the reply as a first read, not a verification.
    phase_ = Phase::Reading;
    setBusy(true);
    transfer_.read();
    return true;
}

// The phase is taken and reset first, because the verification started below sets phase_ anew, and
// the finished call for that read must see Verifying.
void SettingsFileDialog::onFinished(const SettingsTransfer::Result& r) {
    const Phase phase = phase_;
    phase_ = Phase::Idle;
    setBusy(false);
    progress_->setValue(progress_->maximum());
    // After a write, the message is shown whether it succeeded or not, and the device is read
    // again in both cases, so the table shows what a partial write left behind.
    if (phase == Phase::Writing) {
        result_->setText(r.message);
        messagebox::Show(r.message, this);
        // What the device holds now, against the file.
        phase_ = Phase::Verifying;
        setBusy(true);
        transfer_.read();
        return;
    }
    if (!r.ok) {
        result_->setText(r.message);
        messagebox::Show(r.message, this);
        return;
    }
    // device_ is replaced only by a successful read.
    device_ = r.settings;
    if (mode_ == Mode::Backup) {
        // The suggested name carries the device number and the read time to the minute; device
        // number 57 gives "-57-" after the prefix, followed by the date and time.
        const QString suggested =
            QStringLiteral("tervex-%1-%2.json")
                .arg(device_.deviceNumber())
                .arg(device_.readAt.toString(QStringLiteral("yyyyMMdd-HHmm")));
        const QString path = choose(this, true, suggested);
        if (path.isEmpty()) {
            result_->setText(
                tr("Настройки прочитаны, файл не выбран: ничего не "
                   "сохранено"));
            return;
        }
        QString error;
        if (!SaveFile(device_, path, &error)) {
            result_->setText(error);
            messagebox::Show(error, this);
            return;
        }
        fileLabel_->setText(tr("Файл: %1").arg(QDir::toNativeSeparators(path)));
        result_->setText(tr("Настройки прибора № %1 сохранены%2")
                             .arg(device_.deviceNumber())
                             .arg(device_.remote ? tr(", с выносным индикатором") : QString()));
        return;
    }
    // file_ is always loaded here: only Backup skips the file in begin(), and Backup returned
    // above.
    rows_ = Compare(*file_, device_);
    showRows();
    // A bool adds as 0 or 1, so this counts every marked row, including rows whose item is None,
    // which no restore writes.
    int differing = 0;
    for (const Row& row : rows_)
        differing += row.differs;
    // Whole sentences, so that a language may word the one after a write its own way.
    QString text;
    if (phase == Phase::Verifying)
        text = differing == 0 ? tr("После записи: прибор совпадает с файлом")
                              : tr("После записи: отличается параметров: %1").arg(differing);
    else
        text = differing == 0 ? tr("Прибор совпадает с файлом")
                              : tr("Отличается параметров: %1").arg(differing);
    result_->setText(text);
}

// Rebuilds every cell from rows_. The field name becomes each cell's tooltip, and a differing row
// is bold on a light background in all three columns. The closing setBusy re-evaluates the buttons
// now that rows_ is filled, since onFinished called it while the rows were still old or empty.
void SettingsFileDialog::showRows() {
    table_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const QString cells[3] = {r.label, r.fileValue, r.deviceValue};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(r.field);
            if (r.differs) {
                item->setBackground(QColor(255, 220, 200));
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            table_->setItem(i, c, item);
        }
    }
    table_->resizeColumnToContents(1);
    table_->resizeColumnToContents(2);
    setBusy(false);
}

void SettingsFileDialog::writeClicked() {
    if (!file_)
        return;
    // Each item appears once, in restore order, and the question lists the names in that same
    // order.
    const QList<Item> items = ItemsToWrite(rows_);
    if (items.isEmpty()) {
        messagebox::Show(tr("Записывать нечего: прибор совпадает с файлом"), this);
        return;
    }
    QStringList names;
    for (Item i : items)
        names << ItemName(i);
    QString question = tr("Записать в прибор: %1?").arg(names.join(QStringLiteral(", ")));
    // A file taken from another device number only adds a warning line before the question; it
    // does not refuse the write.
    if (file_->deviceNumber() != device_.deviceNumber())
        question = tr("Файл снят с прибора № %1, а подключён прибор № %2.\n")
                       .arg(file_->deviceNumber())
                       .arg(device_.deviceNumber()) +
                   question;
    // The link settings are written last, and their after-actions move the port and address, which
    // the verifying read then uses.
    if (items.contains(Item::Speed) || items.contains(Item::Parity) ||
        items.contains(Item::LogicalNumber))
        question +=
            tr("\nСкорость, паритет и логический номер записываются "
               "последними; окно перейдёт на новые значения.");
    if (!confirm(this, question))
        return;
    // Set before restore() because a refused file makes restore emit finished at once, and
    // onFinished must see Writing to start the verifying read.
    phase_ = Phase::Writing;
    setBusy(true);
    transfer_.restore(*file_, items);
}

void SettingsFileDialog::copyClicked() {
    QApplication::clipboard()->setText(RowsAsText(rows_));
}

void SettingsFileDialog::saveTableClicked() {
    const QString path = choose(this, true, tr("сравнение-настроек.txt"));
    if (path.isEmpty())
        return;
    QFile f(path);
    const QByteArray text = RowsAsText(rows_).toUtf8();
    // A failed open or a short write both report the file's error string.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        messagebox::Show(tr("Не удалось записать файл %1: %2").arg(path, f.errorString()), this);
}

// The table buttons need rows and no run. Write also needs at least one differing row that a
// restore can write (item other than None), so a difference in a shown-only field leaves it
// disabled. Close stays off for the whole run, the same rule reject() applies.
void SettingsFileDialog::setBusy(bool on) {
    const bool table = !rows_.isEmpty() && !on;
    copy_->setEnabled(table);
    saveTable_->setEnabled(table);
    bool differs = false;
    for (const Row& r : rows_)
        differs |= r.differs && r.item != Item::None;
    write_->setEnabled(table && differs);
    close_->setEnabled(!on);
}

void SettingsFileDialog::reject() {
    // A transfer under way ends first: a write must not be left half done unseen.
    if (transfer_.busy())
        return;
    QDialog::reject();
}

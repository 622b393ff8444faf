#pragma once
#include <QDate>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QWidget>

#include "records/writejournal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

// The journal's lines as a table, filtered by device number and by a range of days.
class JournalFilter : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    static constexpr int DeviceRole = Qt::UserRole + 1;
    static constexpr int DateRole = Qt::UserRole + 2;
    static constexpr int ConfirmedRole = Qt::UserRole + 3;

    using QSortFilterProxyModel::QSortFilterProxyModel;
    // An empty device shows every line; a range without both ends shows every day.
    void setDevice(const QString& device);
    void setDates(const QDate& from, const QDate& to);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    QString device_;
    QDate from_;
    QDate to_;
};

// "Журнал записей": every write sent to a device, from the journal's files and as it happens.
// A window of its own, like the traffic monitor, so that it stays usable while the main window
// waits on a dialog.
class WriteJournalWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kColumnCount = 10;
    // The device filter's key for lines without a known device number; its item shows it
    // translated.
    static inline const char* const kNoDevice =
        QT_TRANSLATE_NOOP("WriteJournalWindow", "не известен");

    explicit WriteJournalWindow(QString directory, QWidget* parent = nullptr);

    // Reads every month file again.
    void reload();
    void addEntry(const records::JournalEntry& entry);

    QTableView* table() const { return table_; }
    JournalFilter* filter() const { return filter_; }
    QComboBox* deviceSelector() const { return device_; }
    int visibleRows() const;

    // The selected rows (all shown rows when none is selected), tab-separated, header first.
    QString selectedText() const;
    void copySelection();
    // The shown rows into a UTF-8 text file; the operator's message on failure, else empty.
    QString saveTo(const QString& path) const;

  signals:
    // The operator asked to open a kept calibration report.
    void openReportRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyFilter();
    void noteDevice(const QString& device);
    QString rowsText(const QList<int>& proxyRows) const;
    void chooseFileAndSave();

    QString directory_;
    QStandardItemModel* model_;
    JournalFilter* filter_;
    QTableView* table_;
    QComboBox* device_;
    QCheckBox* byDate_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLabel* status_;
};

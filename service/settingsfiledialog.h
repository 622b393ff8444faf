#pragma once
#include <QDialog>
#include <functional>

#include "service/devicesettings.h"
#include "service/settingstransfer.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class LinkEngine;

// The dialogs of "Сохранить настройки прибора…", "Сравнить с файлом…" and "Записать из
// файла…": the device is read with progress; a backup then goes to a chosen file, a
// comparison shows the table (setting, file value, device value, differing rows marked) with
// copy and save, and a restore offers to write the differing settings after a confirmation,
// then reads the device again to show what it holds.
class SettingsFileDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Backup, Compare, Restore };

    // File choice and confirmation go through these, so that tests never block. The chooser
    // returns an empty path for a cancelled choice.
    using FileChooser =
        std::function<QString(QWidget* parent, bool save, const QString& suggestedName)>;
    using Confirmer = std::function<bool(QWidget* parent, const QString& question)>;
    static void setFileChooser(FileChooser chooser);
    static void setConfirmer(Confirmer confirmer);

    SettingsFileDialog(Mode mode, LinkEngine* engine, int address, QWidget* parent = nullptr);

    // Asks for the file (compare, restore) and reads the device. False when the operator
    // cancelled the choice or the file was refused (the reason has been shown).
    bool begin();
    SettingsTransfer* transfer() { return &transfer_; }
    const QList<devicesettings::Row>& rows() const { return rows_; }

  signals:
    void linkSettingsChanged(int baud, int parity, int address);

  protected:
    void reject() override;

  private:
    void onFinished(const SettingsTransfer::Result& r);
    void showRows();
    void writeClicked();
    void copyClicked();
    void saveTableClicked();
    void setBusy(bool on);

    Mode mode_;
    SettingsTransfer transfer_;
    enum class Phase { Reading, Writing, Verifying, Idle } phase_ = Phase::Idle;
    std::optional<devicesettings::Settings> file_;
    QString filePath_;
    devicesettings::Settings device_;
    QList<devicesettings::Row> rows_;
    QLabel* fileLabel_;
    QProgressBar* progress_;
    QTableWidget* table_;
    QLabel* result_;
    QPushButton* copy_;
    QPushButton* saveTable_;
    QPushButton* write_;
    QPushButton* close_;
};

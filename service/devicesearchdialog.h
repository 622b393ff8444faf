#pragma once
#include <QDialog>
#include <functional>

#include "service/devicescanner.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class Clock;
class SerialPort;

// "Поиск прибора": the speeds, parities and address range to try, "Найти все", the progress
// with what is tried and the time left, the devices found, and the offer to take a found
// device's speed, parity and logical number into the window.
class DeviceSearchDialog : public QDialog {
    Q_OBJECT
  public:
    // `busyReason` is asked at "Начать поиск": a non-empty text (polling runs, a procedure
    // runs, a reply is awaited) is shown and nothing starts.
    DeviceSearchDialog(SerialPort* port, Clock* clock, std::function<QString()> busyReason,
                       QWidget* parent = nullptr);

    scan::Options options() const;
    DeviceScanner* scanner() { return &scanner_; }
    // Time to the device's first reply byte beyond the frame silence (tests on a busy host).
    void setTurnaroundMs(int ms) { turnaroundMs_ = ms; }

  signals:
    // "Применить": the window takes these.
    void applyRequested(int baud, int parity, int address);

  protected:
    void reject() override;

  private:
    void startClicked();
    void onProgress(int done, int total, int baud, int parity, int address, qint64 msLeft);
    void onFound(const scan::Hit& hit);
    void onSkipped(const scan::Skipped& s);
    void onFinished(const scan::Outcome& outcome);
    void setRunning(bool on);
    void updateApply();

    DeviceScanner scanner_;
    std::function<QString()> busyReason_;
    int turnaroundMs_ = 0;
    QList<QCheckBox*> speedBoxes_;
    QList<QCheckBox*> parityBoxes_;
    QSpinBox* from_;
    QSpinBox* to_;
    QCheckBox* findAll_;
    QProgressBar* progress_;
    QLabel* trying_;
    QLabel* timeLeft_;
    QListWidget* found_;
    QLabel* result_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* apply_;
    QPushButton* close_;
    QList<scan::Hit> replies_;  // valid replies, in the list's order among its items
};

#pragma once
#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/inifile.h"
#include "app/pollinggroup.h"
#include "app/portsettings.h"
#include "link/engine.h"
#include "link/pagecontext.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class Clock;
class LinkGroup;
class LinkTimer;
class IndicatorView;
class MeasuredValuesPage;
class CurrentOutputPage;
class TForm2;
class TrafficLogModel;
class TrafficMonitorWindow;
class TrendWindow;
class MainParameterPage;
class InfoChannelView;
class ClockPage;
class MetrologyPage;
class RatioGroup;
class RecordsGroup;
class RemoteIndicatorPage;
class CurrentConverterPage;
class SerialPort;
class StatusLamp;

// The main window: owns the port, the timers, the link and every page, and wires them.
class TForm1 : public QMainWindow, public LinkHooks, public PollingHost {
    Q_OBJECT
  public:
    // `port` and `clock` are the window's for its whole life; the program passes the real
    // serial port and the system clock, tests a fake port and a manual clock.
    TForm1(SerialPort* port, Clock* clock, QWidget* parent = nullptr);
    ~TForm1() override;

    LinkEngine& engine() { return *engine_; }
    PortSettings& portSettings() { return *portSettings_; }
    PollingGroup* pollingGroup() const { return pollingGroup_; }

    // The first page is built with the window, the others when their tab is first shown.
    // Tests that look up controls of every page build them all at once, and the traffic
    // monitor's window, which is otherwise built when first opened.
    void ensureAllPagesBuilt();

    // Page switches.
    void PageControl1Change();
    void PageControl_TervexChange();
    void PageControlSetAllParamChange();

    // Status line.
    void ShowStatus(const QString& text);
    void TimerMessTimer();

    // Logical number fields.
    void Edit1Change();
    void Edit2Change();

    // SIGTERM and the like: the window closes as by its close box, without waiting for an
    // operator to answer a message.
    void terminate();
    // The close is held while the mode-off write of a stopped procedure is out.
    bool closeWaiting() const { return closeWaiting_; }

    void sBitBtn1Click();
    void sComboBoxSkinChange();
    // "Язык / Language": stores the choice for the next start.
    void languageChosen(int item);

    // LinkHooks
    std::optional<int> setupAddress() override;
    QString setupAddressText() override;

    void reportError(const QString& text);
    void showMessage(const QString& text);
    void setRatioGroupEnabled(bool on);

    SharedState& state() { return state_; }
    PageContext context();

    // PollingHost
    std::optional<int> pollingAddress() override;
    void setPollingAddressEnabled(bool on) override;
    bool pollingAddressEnabled() const override;
    void setExitEnabled(bool on) override;
    Target pollTarget() override;

  signals:
    // The window has closed for good: the program ends.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void finishClosing();
    void followAfterMessage(std::function<void()> action);
    void runFollow();
    QWidget* buildTitleStrip();
    QWidget* buildTervexPage();
    QWidget* buildTuningPage();
    QWidget* buildExtDevPage();
    QWidget* buildInfoChannelPage();
    void ensurePageBuilt(QWidget* page);
    void fillTuningPage();
    void fillExtDevPage();
    void fillInfoChannelPage();
    void wireLinkGroup(int selector);
    void wireLinkGroups();
    void wireEngine();
    void wireCalibration();
    void wireMainParameters();
    void wireTools();
    void wireService(LinkGroup* group);
    void wireRecords();
    static void showTool(QWidget* window);
    TrendWindow* trendWindow();
    TrafficMonitorWindow* trafficMonitor();
    void stopProcedures();
    void showPortSettings();
    void ControlInfoEdit(QLineEdit* field);

    SerialPort* port_;
    Clock* clock_;
    std::unique_ptr<IniFile> ini_;
    std::unique_ptr<PortSettings> portSettings_;
    SharedState state_;
    LinkEngine* engine_;
    LinkTimer* TimerMess;
    LinkTimer* TimerAuto;
    LinkTimer* TimerChanInfo;
    LinkTimer* TimerClock;

    QLabel* LabelMaker = nullptr;
    QComboBox* sComboBoxSkin = nullptr;
    QComboBox* languageSelector_ = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* BitBtnExit = nullptr;
    QPushButton* BitBtnMonitor = nullptr;
    QPushButton* BitBtnTrends = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TS_Tervex = nullptr;
    QWidget* TStuning = nullptr;
    QWidget* TS_ExtDev = nullptr;
    QWidget* sTabSheet4 = nullptr;
    QTabWidget* PageControl_Tervex = nullptr;
    QWidget* TS_FullInfo = nullptr;
    QWidget* TS_Ind = nullptr;
    QTabWidget* PageControlSetAllParam = nullptr;
    QWidget* TSSetTime = nullptr;
    QWidget* GroupBoxNetSchKp = nullptr;
    QTabWidget* PageControl3 = nullptr;
    QLabel* statusPanel1 = nullptr;
    QLabel* statusPanel2 = nullptr;
    LinkGroup* linkGroups_[4] = {};  // by port selector: ComboBoxPort1 .. ComboBoxPort4
    // The settings page's link group and what sits beside it.
    QHBoxLayout* tuningTopRow_ = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    MeasuredValuesPage* measuredPage_ = nullptr;
    IndicatorView* indicatorView_ = nullptr;
    CurrentOutputPage* currentOutputPage_ = nullptr;
    // Parentless: a child of the main window would be disabled with it.
    std::unique_ptr<TForm2> valueDialog_;
    MainParameterPage* mainParameterPage_ = nullptr;
    InfoChannelView* infoChannelView_ = nullptr;
    ClockPage* clockPage_ = nullptr;
    RatioGroup* ratioGroup_ = nullptr;
    MetrologyPage* metrologyPage_ = nullptr;
    RemoteIndicatorPage* remoteIndicatorPage_ = nullptr;
    CurrentConverterPage* currentConverterPage_ = nullptr;
    PollingGroup* pollingGroup_ = nullptr;
    RecordsGroup* records_ = nullptr;
    // Tool windows, parentless like the value dialog; declared last so that they go before
    // the engine they listen to. The log of the traffic gathers from the start; its window is
    // built when first opened.
    std::unique_ptr<TrafficLogModel> trafficLog_;
    std::unique_ptr<TrafficMonitorWindow> trafficMonitor_;
    // Built with the first measured block (or the first click), so that the last hour is there
    // when the operator opens it.
    std::unique_ptr<TrendWindow> trendWindow_;
    QString skinInUse_;
    bool syncing_ = false;  // mirroring one control into another, not an operator change
    // What the window does once the operator has read the confirmation of a write.
    std::function<void()> follow_;
    // Inside showMessage's box: a write's confirmation is open, the window follows after it.
    int messagesShowing_ = 0;
    bool closeWaiting_ = false;
    bool terminating_ = false;
    bool closeForced_ = false;
    // Bounds the wait of a close for the mode-off reply, should the link never end it.
    LinkTimer* closeGuard_ = nullptr;
};

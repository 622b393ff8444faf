#include "app/tform1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/linkgroup.h"
#include "app/skins.h"
#include "app/trafficmonitorwindow.h"
#include "calibration/currentoutputpage.h"
#include "calibration/metrologypage.h"
#include "calibration/valueentrydialog.h"
#include "link/serialport.h"
#include "link/timer.h"
#include "link/trafficlog.h"
#include "measure/indicatorview.h"
#include "measure/infochannelview.h"
#include "measure/measuredvaluespage.h"
#include "measure/trendwindow.h"
#include "records/recordsgroup.h"
#include "service/devicesearchdialog.h"
#include "service/settingsfiledialog.h"
#include "settings/clockpage.h"
#include "settings/currentconverterpage.h"
#include "settings/mainparameterpage.h"
#include "settings/ratiogroup.h"
#include "settings/remoteindicatorpage.h"
#include "widgets/caption.h"
#include "widgets/messagebox.h"
#include "widgets/statuslamp.h"

Q_LOGGING_CATEGORY(lcApp, "tervex.app")

namespace {

// The status bar panel the link writes to at every exchange. It keeps the size the bar gave it:
// a label free to ask for a size of its own has the whole status bar laid out and repainted at
// every new text, and the window never changes size. A new style or font frees it until the bar
// has given it its place again. It fills its own background with the window's colour, so that a
// new text repaints the panel alone, not the bar and the window under it.
class StatusPanel : public QLabel {
  public:
    explicit StatusPanel(QWidget* parent) : QLabel(parent) { setAutoFillBackground(true); }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        setFixedSize(size());
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        QLabel::changeEvent(e);
    }
};

constexpr int kWindowWidth = 1010;
constexpr int kWindowHeight = 700;

QWidget* namedPage(const char* name, QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QTabWidget* namedTabs(const char* name, QWidget* parent) {
    auto* t = new QTabWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

LinkTimer* namedTimer(Clock* clock, QObject* parent, const char* name, int interval, bool on) {
    LinkTimer* t = clock->createTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setEnabled(on);
    return t;
}

// Pages 0 and 1 run at the stored speed and parity; the other two at 9600 without parity.
bool runsAtStoredSettings(int page) {
    return page == 0 || page == 1;
}

}  // namespace

TForm1::TForm1(SerialPort* port, Clock* clock, QWidget* parent)
    : QMainWindow(parent), port_(port), clock_(clock) {
    setObjectName(QStringLiteral("TForm1"));
    port_->setParent(this);
    ini_ = std::make_unique<IniFile>();
    portSettings_ = std::make_unique<PortSettings>(port_, ini_.get());
    portSettings_->setMessageSink([this](const QString& t) { messagebox::Show(t, this); });
    portSettings_->setErrorSink([this](const QString& t) { messagebox::ShowError(t, this); });

    engine_ = new LinkEngine(port_, clock_, this, &state_.procedures, this);
    engine_->timerWaitAnsw()->setObjectName(QStringLiteral("TimerWaitAnsw"));
    engine_->timerSetAuto()->setObjectName(QStringLiteral("TimerSetAuto"));
    TimerMess = namedTimer(clock_, this, "TimerMess", 3000, false);
    TimerAuto = namedTimer(clock_, this, "TimerAuto", 100, false);
    TimerChanInfo = namedTimer(clock_, this, "TimerChanInfo", 1000, true);
    TimerClock = namedTimer(clock_, this, "TimerClock", 1000, true);
    connect(TimerMess, &LinkTimer::timeout, this, &TForm1::TimerMessTimer);
    // The link's own time-out ends the wait first; this only backs it up.
    closeGuard_ = namedTimer(clock_, this, "TimerCloseGuard",
                             LinkEngine::kLongReplyTimeoutMs + LinkEngine::kReplyTimeoutMs, false);
    connect(closeGuard_, &LinkTimer::timeout, this, [this] {
        closeGuard_->setEnabled(false);
        closeForced_ = true;
        finishClosing();
    });

    // A skin name the program does not know gives the default look rather than none. Applied
    // before any widget exists: a style installed later polishes every widget again.
    skinInUse_ = portSettings_->skinName();
    if (!ApplySkin(skinInUse_)) {
        skinInUse_ = QStringLiteral("Neutral (internal)");
        ApplySkin(skinInUse_);
    }

    // Construction, in the order the pages depend on each other. The pages other than the
    // first are empty until their tab is first shown (ensurePageBuilt).
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 0);
    column->addWidget(buildTitleStrip());
    PageControl1 = namedTabs("PageControl1", central);
    PageControl1->addTab(buildTervexPage(), tr("   Прибор    "));
    PageControl1->addTab(buildTuningPage(), tr("Настройка"));
    PageControl1->addTab(buildExtDevPage(), tr("Внешние устройства"));
    PageControl1->addTab(buildInfoChannelPage(), tr("Информационный канал"));
    column->addWidget(PageControl1, 1);
    setCentralWidget(central);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    statusPanel1 = new QLabel(bar);
    statusPanel1->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel1->setMinimumWidth(150);
    statusPanel2 = new StatusPanel(bar);
    statusPanel2->setObjectName(QStringLiteral("StatusPanel1"));
    bar->addWidget(statusPanel1);
    bar->addWidget(statusPanel2, 1);
    setStatusBar(bar);

    move(100, 50);
    setWindowTitle(QStringLiteral("Tervex v2.01"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWindowWidth, kWindowHeight);
    wireLinkGroups();
    PageControl1->setCurrentIndex(0);
    PageControl1Change();
    engine_->lamp1().setVisible(false);
    engine_->lamp2().setVisible(false);
    engine_->lamp3().setLit(false);

    wireEngine();
    wireTools();
    wireService(linkGroups_[0]);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(PageControl_Tervex, &QTabWidget::currentChanged, this,
            &TForm1::PageControl_TervexChange);
    wireRecords();
}

TForm1::~TForm1() = default;

// The tool windows listen to the link and to the pages; the link does not know them.
void TForm1::wireTools() {
    trafficLog_ = std::make_unique<TrafficLogModel>(clock_);
    trafficLog_->attach(engine_);
    connect(BitBtnMonitor, &QPushButton::clicked, this, [this] { showTool(trafficMonitor()); });
    // The trend window keeps every block from the first on; its chart is built with the first
    // block or the first click, whichever comes first, not at start-up.
    connect(measuredPage_, &MeasuredValuesPage::measuredBlockShown, this,
            [this](const QByteArray& block) { trendWindow()->addMeasuredBlock(block); });
    connect(BitBtnTrends, &QPushButton::clicked, this, [this] { showTool(trendWindow()); });
}

TrafficMonitorWindow* TForm1::trafficMonitor() {
    if (!trafficMonitor_)
        trafficMonitor_ = std::make_unique<TrafficMonitorWindow>(trafficLog_.get());
    return trafficMonitor_.get();
}

TrendWindow* TForm1::trendWindow() {
    if (!trendWindow_)
        trendWindow_ = std::make_unique<TrendWindow>(clock_);
    return trendWindow_.get();
}

// The journal of writes and the calibration reports listen to the link and to the controls
// that stop a procedure; the pages do not know them.
void TForm1::wireRecords() {
    auto* records = new RecordsGroup(engine_, &state_.procedures, ini_.get(), this);
    records_ = records;
    records->addButton(BitBtnTrends);
    records->watchStops(this);
}

void TForm1::showTool(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

QWidget* TForm1::buildTitleStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PanelTitle"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    LabelMaker = new QLabel(QStringLiteral("Lumeron"), strip);
    LabelMaker->setObjectName(QStringLiteral("LabelMaker"));
    QFont f = LabelMaker->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    f.setItalic(true);
    LabelMaker->setFont(f);
    sComboBoxSkin = new QComboBox(strip);
    sComboBoxSkin->setObjectName(QStringLiteral("sComboBoxSkin"));
    sComboBoxSkin->addItems(SkinNames());
    sComboBoxSkin->setVisible(false);
    sBitBtn1 = new QPushButton(tr("Скины"), strip);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    BitBtnMonitor = new QPushButton(tr("Монитор обмена"), strip);
    BitBtnMonitor->setObjectName(QStringLiteral("BitBtnMonitor"));
    BitBtnTrends = new QPushButton(tr("Тренды"), strip);
    BitBtnTrends->setObjectName(QStringLiteral("BitBtnTrends"));
    BitBtnExit = new QPushButton(tr("Выход"), strip);
    BitBtnExit->setObjectName(QStringLiteral("BitBtnExit"));
    row->addWidget(LabelMaker);
    row->addStretch(1);
    row->addWidget(sComboBoxSkin);
    // The language's names are in their own language, so that anyone finds theirs.
    languageSelector_ = new QComboBox(strip);
    languageSelector_->setObjectName(QStringLiteral("ComboBoxLanguage"));
    languageSelector_->addItem(QStringLiteral("Русский"), int(Language::Russian));
    languageSelector_->addItem(QStringLiteral("English"), int(Language::English));
    languageSelector_->setCurrentIndex(languageSelector_->findData(int(language::current())));
    QLabel* languageCaption =
        CaptionFor(QStringLiteral("Язык / Language"), languageSelector_, strip);
    languageCaption->setObjectName(QStringLiteral("LabelLanguage"));
    row->addWidget(languageCaption);
    row->addWidget(languageSelector_);
    row->addWidget(BitBtnMonitor);
    row->addWidget(BitBtnTrends);
    row->addWidget(sBitBtn1);
    row->addWidget(BitBtnExit);
    connect(sBitBtn1, &QPushButton::clicked, this, &TForm1::sBitBtn1Click);
    connect(sComboBoxSkin, &QComboBox::activated, this, &TForm1::sComboBoxSkinChange);
    connect(BitBtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(languageSelector_, &QComboBox::activated, this, &TForm1::languageChosen);
    return strip;
}

QWidget* TForm1::buildTervexPage() {
    TS_Tervex = namedPage("TS_Tervex");
    auto* row = new QHBoxLayout(TS_Tervex);
    auto* side = new QVBoxLayout;

    LinkGroup::Names names;
    names.group = "GroupBoxLink1";
    names.port = "ComboBoxPort1";
    names.baud = "ComboBoxBaud1";
    names.parity = "ComboBoxPar1";
    names.address = "Edit1";
    linkGroups_[0] = new LinkGroup(names, TS_Tervex);
    Edit1 = linkGroups_[0]->address();
    side->addWidget(linkGroups_[0]);

    pollingGroup_ = new PollingGroup(engine_, TimerAuto, this, TS_Tervex);
    side->addWidget(pollingGroup_);
    side->addStretch(1);
    row->addLayout(side);

    PageControl_Tervex = namedTabs("PageControl_Tervex", TS_Tervex);
    measuredPage_ = new MeasuredValuesPage;
    TS_FullInfo = measuredPage_;
    TS_FullInfo->setObjectName(QStringLiteral("TS_FullInfo"));
    PageControl_Tervex->addTab(TS_FullInfo, tr("Измеряемая информация"));
    indicatorView_ =
        new IndicatorView(context(), TimerClock, nullptr, IndicatorView::Lettering::AtFirstShow);
    TS_Ind = indicatorView_;
    PageControl_Tervex->addTab(TS_Ind, IndicatorView::caption());
    row->addWidget(PageControl_Tervex, 1);
    return TS_Tervex;
}

QWidget* TForm1::buildTuningPage() {
    TStuning = namedPage("TStuning");
    return TStuning;
}

// Built on first show, or before the first read whose reply the main parameter page takes.
void TForm1::fillTuningPage() {
    if (PageControlSetAllParam)
        return;
    valueDialog_ = std::make_unique<TForm2>();
    auto* column = new QVBoxLayout(TStuning);

    LinkGroup::Names names;
    names.group = "GroupBox51";
    names.port = "ComboBoxPort3";
    names.baud = "ComboBoxBaud2";
    names.parity = "ComboBoxPar2";
    names.address = "Edit2";
    linkGroups_[2] = new LinkGroup(names, TStuning);
    Edit2 = linkGroups_[2]->address();
    // The settings-file button goes beside the group (wireService): below it the sub-pages
    // need every pixel of the window's fixed height.
    tuningTopRow_ = new QHBoxLayout;
    tuningTopRow_->addWidget(linkGroups_[2]);
    tuningTopRow_->addStretch();
    column->addLayout(tuningTopRow_);

    PageControlSetAllParam = namedTabs("PageControlSetAllParam", TStuning);
    mainParameterPage_ = new MainParameterPage(context());
    PageControlSetAllParam->addTab(mainParameterPage_, tr("Насторойка основных параметров"));

    ratioGroup_ = new RatioGroup(context());
    GroupBoxNetSchKp = ratioGroup_;
    metrologyPage_ = new MetrologyPage(context());
    metrologyPage_->placeRatioGroup(ratioGroup_);
    PageControlSetAllParam->addTab(metrologyPage_, tr("Настройка метрологии"));

    currentOutputPage_ = new CurrentOutputPage(context());
    PageControlSetAllParam->addTab(currentOutputPage_, tr("Настройка токовых выходов"));

    clockPage_ = new ClockPage(context(), TimerClock);
    TSSetTime = clockPage_;
    PageControlSetAllParam->addTab(TSSetTime, tr("Настройка времени"));
    PageControlSetAllParam->setTabVisible(PageControlSetAllParam->indexOf(TSSetTime), false);
    column->addWidget(PageControlSetAllParam, 1);

    wireLinkGroup(3);
    Edit2->setText(Edit1->text());
    showPortSettings();
    setRatioGroupEnabled(true);
    clockPage_->TimerClockTimer();
    wireCalibration();
    wireMainParameters();
    wireService(linkGroups_[2]);
    connect(PageControlSetAllParam, &QTabWidget::currentChanged, this,
            &TForm1::PageControlSetAllParamChange);
    // The journal, the calibration recorder and the traffic monitor hear the link after these
    // pages, as they would had the pages been built with the window: a page that sends from a
    // time-out has done so before they close the exchange.
    trafficLog_->reattach(engine_);
    records_->reattach(engine_);
    records_->watchPage(TStuning);
}

QWidget* TForm1::buildExtDevPage() {
    TS_ExtDev = namedPage("TS_ExtDev");
    return TS_ExtDev;
}

void TForm1::fillExtDevPage() {
    if (PageControl3)
        return;
    auto* column = new QVBoxLayout(TS_ExtDev);
    LinkGroup::Names names;
    names.group = "GroupBoxLink3";
    names.port = "ComboBoxPort2";
    names.fixedBaudName = "StaticText9";
    names.fixedBaud = "9600";
    names.fixedParityName = "StaticText10";
    names.fixedParity = QT_TRANSLATE_NOOP("LinkGroup", "отключен");
    linkGroups_[1] = new LinkGroup(names, TS_ExtDev);
    column->addWidget(linkGroups_[1]);
    PageControl3 = namedTabs("PageControl3", TS_ExtDev);
    remoteIndicatorPage_ = new RemoteIndicatorPage(context(), TS_ExtDev);
    currentConverterPage_ = new CurrentConverterPage(context(), TS_ExtDev);
    // The indicator's read and write buttons sit in the page's link group.
    linkGroups_[1]->layout()->addWidget(remoteIndicatorPage_->buttonRow());
    PageControl3->addTab(remoteIndicatorPage_, tr("Индикатор"));
    PageControl3->addTab(currentConverterPage_, tr("Токовый преобразователь"));
    column->addWidget(PageControl3, 1);

    wireLinkGroup(2);
    showPortSettings();
    connect(PageControl3, &QTabWidget::currentChanged, this, &TForm1::PageControl_TervexChange);
}

QWidget* TForm1::buildInfoChannelPage() {
    sTabSheet4 = namedPage("sTabSheet4");
    return sTabSheet4;
}

void TForm1::fillInfoChannelPage() {
    if (infoChannelView_)
        return;
    auto* column = new QVBoxLayout(sTabSheet4);
    LinkGroup::Names names;
    names.group = "GroupBoxLink4";
    names.port = "ComboBoxPort4";
    names.fixedBaudName = "sEdit1";
    names.fixedBaud = "       9600";
    names.fixedParityName = "sEdit2";
    names.fixedParity = QT_TRANSLATE_NOOP("LinkGroup", "        нет");
    names.fixedAsEdits = true;
    linkGroups_[3] = new LinkGroup(names, sTabSheet4);
    auto* top = new QHBoxLayout;
    top->addWidget(linkGroups_[3]);
    top->addStretch(1);
    column->addLayout(top);
    infoChannelView_ = new InfoChannelView(context(), TimerChanInfo, sTabSheet4);
    connect(infoChannelView_, &InfoChannelView::statusText, this, &TForm1::ShowStatus);
    column->addWidget(infoChannelView_, 1);

    wireLinkGroup(4);
    showPortSettings();
    TrafficMonitorWindow::logChannelWindows(trafficLog_.get(), infoChannelView_);
}

void TForm1::ensurePageBuilt(QWidget* page) {
    if (page == TStuning)
        fillTuningPage();
    else if (page == TS_ExtDev)
        fillExtDevPage();
    else if (page == sTabSheet4)
        fillInfoChannelPage();
    else
        return;
    // Built while shown: the new controls are shown now, not at the next pass of the event
    // loop, so that whoever switched the tab finds them visible.
    if (!page->isVisible())
        return;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    }
}

void TForm1::ensureAllPagesBuilt() {
    for (QWidget* page : {TStuning, TS_ExtDev, sTabSheet4})
        ensurePageBuilt(page);
    indicatorView_->ensureLettered();
    trafficMonitor();
}

// ---- Port settings and logical number ------------------------------------------------

void TForm1::wireLinkGroups() {
    wireLinkGroup(1);
}

// The selectors of one link group, by its port selector's number; the groups of the other
// pages are wired when their page is built.
void TForm1::wireLinkGroup(int selector) {
    LinkGroup* g = linkGroups_[selector - 1];
    {
        QComboBox* box = g->port();
        connect(box, &QComboBox::currentIndexChanged, this, [this, selector](int item) {
            if (syncing_ || item < 0)
                return;
            // A refused port leaves the other selectors as they were; the one the operator
            // changed keeps the new item.
            if (portSettings_->ComboBoxPortChange(selector, item))
                showPortSettings();
        });
    }
    if (g->baud()) {
        connect(g->baud(), &QComboBox::currentIndexChanged, this, [this, g](int) {
            if (syncing_)
                return;
            portSettings_->ComboBoxBaudChange(g->baud()->currentText());
            showPortSettings();
        });
        connect(g->parity(), &QComboBox::currentIndexChanged, this, [this](int item) {
            if (syncing_ || item < 0)
                return;
            portSettings_->ComboBoxParChange(item);
            showPortSettings();
        });
    }
    if (g->address() == Edit1)
        connect(Edit1, &QLineEdit::textEdited, this, &TForm1::Edit1Change);
    if (g->address() == Edit2)
        connect(Edit2, &QLineEdit::textEdited, this, &TForm1::Edit2Change);
}

void TForm1::showPortSettings() {
    syncing_ = true;
    for (LinkGroup* g : linkGroups_) {
        if (!g)
            continue;  // its page is not built yet
        g->port()->setCurrentIndex(portSettings_->portIndex());
        if (g->baud())
            g->baud()->setCurrentIndex(portSettings_->baudItemIndex());
        if (g->parity())
            g->parity()->setCurrentIndex(portSettings_->parityIndex());
    }
    syncing_ = false;
}

void TForm1::ControlInfoEdit(QLineEdit* field) {
    const LogicalNumberCheck check = CheckLogicalNumber(field->text());
    if (check == LogicalNumberCheck::Accept)
        return;
    if (check == LogicalNumberCheck::OutOfRange) {
        field->clear();
        messagebox::Show(QCoreApplication::translate("PortSettings", kLogicalNumberRangeMessage),
                         this);
        field->setFocus();
        return;
    }
    field->clear();
}

void TForm1::Edit1Change() {
    ControlInfoEdit(Edit1);
    if (Edit2)
        Edit2->setText(Edit1->text());
}

void TForm1::Edit2Change() {
    ControlInfoEdit(Edit2);
    Edit1->setText(Edit2->text());
}

void TForm1::sBitBtn1Click() {
    if (sComboBoxSkin->isVisible()) {
        sComboBoxSkin->setVisible(false);
        return;
    }
    // The skin in use, which is the default when the stored name was unknown.
    sComboBoxSkin->setCurrentText(skinInUse_);
    sComboBoxSkin->setVisible(true);
}

void TForm1::sComboBoxSkinChange() {
    sComboBoxSkin->setVisible(false);
    const QString name = sComboBoxSkin->currentText();
    if (name.isEmpty() || !ApplySkin(name)) {
        messagebox::Show(tr("Ошибка при изменении внешнего вида"), this);
        return;
    }
    skinInUse_ = name;
    portSettings_->storeSkinName(name);
}

// The texts are translated once, as the window is built: the choice counts from the next start.
void TForm1::languageChosen(int item) {
    const auto chosen = Language(languageSelector_->itemData(item).toInt());
    if (!language::store(*ini_, chosen)) {
        messagebox::Show(ini_->error(), this);
        return;
    }
    if (chosen != language::current())
        messagebox::Show(QStringLiteral("Язык сменится при следующем запуске программы.\n"
                                        "The language changes the next time the program "
                                        "starts."),
                         this);
}

// ---- Page switches --------------------------------------------------------------------

void TForm1::PageControl1Change() {
    ensurePageBuilt(PageControl1->currentWidget());
    // A procedure leaving the page must end at the speed it ran at, before the port changes.
    stopProcedures();
    engine_->setChannelMode(false);
    const int page = PageControl1->currentIndex();
    if (runsAtStoredSettings(page)) {
        portSettings_->applyStored();
    } else {
        portSettings_->applyFixed9600();
    }
    showPortSettings();
    if (PageControl1->currentWidget() == TS_ExtDev)
        remoteIndicatorPage_->pageEntered();
    if (PageControl1->currentWidget() == sTabSheet4)
        infoChannelView_->EnterChannelMode();
    PageControl_TervexChange();
    if (!Edit1->isEnabled())
        pollingGroup_->BitBtnStartClick();
    PageControlSetAllParamChange();
}

void TForm1::PageControl_TervexChange() {
    if (PageControl_Tervex->currentIndex() != 0)
        pollingGroup_->DropPollingFlag();
}

void TForm1::PageControlSetAllParamChange() {
    stopProcedures();
}

// Metrology first, then the current outputs, as their own Стоп buttons would.
void TForm1::stopProcedures() {
    // Nothing runs before the settings page is built: only its controls start procedures and
    // the sequencing timer.
    if (!metrologyPage_)
        return;
    metrologyPage_->StopMetrology();
    currentOutputPage_->StopCurrentOutput();
    // An unanswered follow-up read of a settings page repeats until answered; it must not go on
    // at another page's line settings.
    engine_->timerSetAuto()->stop();
}

// ---- Closing --------------------------------------------------------------------------

// Whatever ends the window (the close box, Alt+F4, "Выход", the session ending, a signal)
// comes here. A running procedure stops exactly as its Стоп button stops it; the window stays
// until the current outputs' mode-off write is answered or has timed out, and the event loop
// keeps running meanwhile, so that the reply can be read.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!closeForced_) {
        stopProcedures();
        if (currentOutputPage_ && currentOutputPage_->modeOffPending()) {
            event->ignore();
            if (!closeWaiting_) {
                closeWaiting_ = true;
                currentOutputPage_->setClosing(terminating_);
                // Nothing may start a procedure again while the window waits to go.
                centralWidget()->setEnabled(false);
                closeGuard_->setEnabled(true);
            }
            return;
        }
    }
    closeGuard_->setEnabled(false);
    closeWaiting_ = false;
    event->accept();
    emit closed();
}

void TForm1::finishClosing() {
    if (!closeWaiting_)
        return;
    closeWaiting_ = false;
    // After the event that ended the wait: its handler must not run on a closing window.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::terminate() {
    terminating_ = true;
    if (currentOutputPage_)
        currentOutputPage_->setClosing(true);
    if (!closeWaiting_)
        close();
}

// ---- Status line ----------------------------------------------------------------------

void TForm1::ShowStatus(const QString& text) {
    statusPanel2->setText(text);
    TimerMess->setEnabled(true);
}

void TForm1::TimerMessTimer() {
    TimerMess->setEnabled(false);
    statusPanel2->clear();
}

// ---- Link hooks -----------------------------------------------------------------------

std::optional<int> TForm1::setupAddress() {
    bool ok = false;
    const int n = setupAddressText().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString TForm1::setupAddressText() {
    // Before the settings page is built its field would hold what the first page's holds.
    return Edit2 ? Edit2->text() : Edit1->text();
}

void TForm1::reportError(const QString& text) {
    messagebox::ShowError(text, this);
}

void TForm1::showMessage(const QString& text) {
    ++messagesShowing_;
    messagebox::Show(text, this);
    --messagesShowing_;
    runFollow();
}

void TForm1::followAfterMessage(std::function<void()> action) {
    follow_ = std::move(action);
    // Should no message come (a box of that text already open), the window still follows. The
    // box is known by its being open, not by its text, which depends on the language.
    QTimer::singleShot(0, this, [this] {
        if (messagesShowing_ == 0)
            runFollow();
    });
}

void TForm1::runFollow() {
    if (auto action = std::exchange(follow_, {}))
        action();
}

void TForm1::setRatioGroupEnabled(bool on) {
    if (ratioGroup_)  // built enabled
        ratioGroup_->SetRatioGroupEnabled(on);
}

PageContext TForm1::context() {
    PageContext c;
    c.engine = engine_;
    c.state = &state_;
    c.portSettings = portSettings_.get();
    c.clock = clock_;
    return c;
}

// The effects of the link on the window as a whole; each page subscribes to its own.
void TForm1::wireEngine() {
    connect(engine_, &LinkEngine::statusText, this, &TForm1::ShowStatus);
    connect(engine_, &LinkEngine::message, this, &TForm1::showMessage);
    connect(engine_, &LinkEngine::errorReport, this, &TForm1::reportError);
    measuredPage_->attach(engine_);
    // A procedure whose next request cannot go out (the logical number emptied, the port gone)
    // would be refused again at every tick: the first refusal ends it, by its own stop.
    connect(engine_->timerSetAuto(), &LinkTimer::timeout, this, [this] {
        if (!state_.procedures.anyActive() || engine_->held())
            return;
        const std::optional<int> address = setupAddress();
        if (!address || (*address & 0xFF) == 0)
            stopProcedures();
    });
}

// The calibration procedures and the pages they hold while they run.
void TForm1::wireCalibration() {
    // A failed or refused exchange gives the ratio group back, unless metrology holds it.
    connect(engine_, &LinkEngine::exceptionReply, this, [this] { setRatioGroupEnabled(true); });
    connect(engine_, &LinkEngine::timedOut, this, [this] {
        if (!state_.procedures.MetrologyActive)
            setRatioGroupEnabled(true);
    });
    connect(ratioGroup_, &RatioGroup::statusMessage, this, &TForm1::ShowStatus);
    // While metrology runs the main parameter sub-page, the device and external-devices pages
    // and "Выход" are held.
    connect(metrologyPage_, &MetrologyPage::metrologyRunning, this, [this](bool on) {
        PageControlSetAllParam->widget(0)->setEnabled(!on);
        TS_Tervex->setEnabled(!on);
        TS_ExtDev->setEnabled(!on);
        BitBtnExit->setEnabled(!on);
        if (!on)
            valueDialog_->close();
    });
    // A double click on a reading opens the value-entry dialog at the row's place; the main
    // window waits until it is closed.
    connect(metrologyPage_, &MetrologyPage::readingDoubleClicked, this,
            [this](int row, QPoint offset) {
                setEnabled(false);
                valueDialog_->openAt(pos() + offset, metrologyPage_->entryText(row));
            });
    connect(valueDialog_.get(), &TForm2::valueEntered, metrologyPage_,
            &MetrologyPage::AcceptEnteredValue);
    connect(valueDialog_.get(), &TForm2::closed, this, [this] { setEnabled(true); });
    connect(currentOutputPage_, &CurrentOutputPage::currentOutputRunning, this, [this](bool on) {
        BitBtnExit->setEnabled(!on);
        if (!on)
            valueDialog_->close();
    });
    connect(currentOutputPage_, &CurrentOutputPage::schemeApplyRequested, ratioGroup_,
            &RatioGroup::ApplyScheme);
    // The variant write is one of the single-register writes: its reply hides the progress bar.
    connect(currentOutputPage_, &CurrentOutputPage::variantWritten, ratioGroup_,
            &RatioGroup::hideProgressBar);
    // A close waiting for the mode-off reply goes on once it is answered or given up.
    connect(currentOutputPage_, &CurrentOutputPage::modeOffSettled, this,
            [this](bool) { finishClosing(); });
    // The scheme reply of the start takes the group; the stop gives it back.
    connect(metrologyPage_, &MetrologyPage::ratioGroupEnabled, this, [this](bool on) {
        ratioGroup_->SetRatioGroupEnabled(on);
        if (on)
            ratioGroup_->hideProgressBar();
    });
    // The procedure's own scheme and ratio reads fill the group as its own reads do.
    connect(metrologyPage_, &MetrologyPage::schemeRead, this, [this](quint16 word) {
        ratioGroup_->SelectScheme(word);
        ratioGroup_->ApplyScheme();
    });
    connect(metrologyPage_, &MetrologyPage::ratioBlockRead, this, [this](const QByteArray& b) {
        ratioGroup_->ShowRatioBlock(reinterpret_cast<const quint8*>(b.constData()), int(b.size()));
        ratioGroup_->ApplyScheme();
    });
    connect(ratioGroup_, &RatioGroup::schemeApplied, metrologyPage_,
            &MetrologyPage::ShowSchemeSheet);
    connect(ratioGroup_, &RatioGroup::ratedValuesChanged, metrologyPage_,
            &MetrologyPage::refreshReferences);
    // While the ratio write chain runs nothing else may send: its replies would be taken for
    // the chain's, and a procedure started meanwhile would never get its own.
    connect(ratioGroup_, &RatioGroup::writingChanged, this, [this](bool on) {
        metrologyPage_->setStartEnabled(!on);
        PageControl1->tabBar()->setEnabled(!on);
        PageControlSetAllParam->tabBar()->setEnabled(!on);
    });
    // A confirmed block write gives the calibration inputs back.
    connect(mainParameterPage_, &MainParameterPage::setupBlockWritten, this,
            [this] { metrologyPage_->SetCalibrationInputsEnabled(true); });
    connect(clockPage_, &ClockPage::blockWriteConfirmed, this,
            [this] { metrologyPage_->SetCalibrationInputsEnabled(true); });
}

// The main parameters: the window follows what the device was told, and the indicator view
// takes the names, units and exponents of its lines from the set-up block.
void TForm1::wireMainParameters() {
    // A confirmed single write hides the scheme progress bar.
    connect(mainParameterPage_, &MainParameterPage::writeConfirmed, this,
            [this](quint16) { ratioGroup_->hideProgressBar(); });
    // Setting a selector to the item it already shows emits nothing, and the logical-number
    // fields react only to typing, so the changes are made directly.
    // The window follows once the operator has closed "Информация записана ", which the link
    // shows when it has finished the exchange.
    connect(mainParameterPage_, &MainParameterPage::logicalNumberWritten, this, [this](int n) {
        followAfterMessage([this, n] {
            Edit1->setText(QString::number(n));
            Edit1Change();
        });
    });
    connect(mainParameterPage_, &MainParameterPage::speedWritten, this, [this](int baud) {
        followAfterMessage([this, baud] {
            portSettings_->ComboBoxBaudChange(QString::number(baud));
            showPortSettings();
        });
    });
    connect(mainParameterPage_, &MainParameterPage::parityWritten, this, [this](int parity) {
        followAfterMessage([this, parity] {
            portSettings_->ComboBoxParChange(parity);
            showPortSettings();
        });
    });
    connect(mainParameterPage_, &MainParameterPage::indicatorSetupRead, this,
            [this](const IndicatorSetup& setup) {
                for (int i = 0; i < kIndicatorLines; ++i) {
                    const IndicatorLineSetup& line = setup[size_t(i)];
                    indicatorView_->setLineSetup(i, line.name, line.unit, line.exponent);
                }
            });
}

// ---- Polling host ---------------------------------------------------------------------

std::optional<int> TForm1::pollingAddress() {
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        reportError(linktext::NotANumber(Edit1->text()));
        return std::nullopt;
    }
    return n;
}

void TForm1::setPollingAddressEnabled(bool on) {
    Edit1->setEnabled(on);
}

bool TForm1::pollingAddressEnabled() const {
    return Edit1->isEnabled();
}

void TForm1::setExitEnabled(bool on) {
    BitBtnExit->setEnabled(on);
}

PollingHost::Target TForm1::pollTarget() {
    if (PageControl_Tervex->currentWidget() == TS_FullInfo)
        return Target::MeasuredValues;
    // The set-up read is answered to the main parameter page, which gives the indicator view
    // its lines: that page must exist before the read goes out.
    if (state_.indicator.IndParamPending)
        ensurePageBuilt(TStuning);
    return state_.indicator.IndParamPending ? Target::IndicatorSetup : Target::IndicatorValues;
}

// The device search of a link group with a logical number, and the settings file actions
// of the setup page's link group; each group is wired when its page is built. Both keep the
// window's own exchanges off while they run: they start only while nothing polls or runs, and their
// dialogs are modal.
void TForm1::wireService(LinkGroup* group) {
    auto busyReason = [this]() -> QString {
        if (pollingGroup_->polling())
            return tr("Остановите опрос прибора");
        if (state_.procedures.MetrologyActive || state_.procedures.CurrentOutputActive ||
            engine_->timerSetAuto()->isEnabled())
            return tr("Дождитесь окончания процедуры");
        if (engine_->awaitingReply())
            return tr("Дождитесь окончания обмена с прибором");
        return {};
    };
    auto follow = [this](int baud, int parity, int address) {
        portSettings_->ComboBoxBaudChange(QString::number(baud));
        portSettings_->ComboBoxParChange(parity);
        showPortSettings();
        Edit1->setText(QString::number(address));
        Edit1Change();
    };
    if (group->searchButton()) {
        connect(group->searchButton(), &QPushButton::clicked, this, [this, busyReason, follow] {
            auto* dialog = new DeviceSearchDialog(port_, clock_, busyReason, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowModality(Qt::WindowModal);
            connect(dialog, &DeviceSearchDialog::applyRequested, this, follow);
            dialog->show();
        });
    }
    // The settings-file actions sit beside the settings page's link group.
    if (group != linkGroups_[2])
        return;
    auto* button = new QPushButton(tr("Настройки прибора и файл"), TStuning);
    button->setObjectName(QStringLiteral("BitBtnSettingsFile"));
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    const std::pair<const char*, SettingsFileDialog::Mode> actions[] = {
        {QT_TR_NOOP("Сохранить настройки прибора…"), SettingsFileDialog::Mode::Backup},
        {QT_TR_NOOP("Сравнить с файлом…"), SettingsFileDialog::Mode::Compare},
        {QT_TR_NOOP("Записать из файла…"), SettingsFileDialog::Mode::Restore},
    };
    const char* const names[] = {"ActionSaveSettings", "ActionCompareSettings",
                                 "ActionRestoreSettings"};
    for (size_t i = 0; i < std::size(actions); ++i) {
        QAction* action = menu->addAction(tr(actions[i].first));
        action->setObjectName(QString::fromLatin1(names[i]));
        const SettingsFileDialog::Mode mode = actions[i].second;
        connect(action, &QAction::triggered, this, [this, mode, busyReason, follow] {
            const QString busy = busyReason();
            if (!busy.isEmpty())
                return showMessage(busy);
            const std::optional<int> address = pollingAddress();
            if (!address)
                return;
            auto* dialog = new SettingsFileDialog(mode, engine_, *address, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowModality(Qt::WindowModal);
            connect(dialog, &SettingsFileDialog::linkSettingsChanged, this, follow);
            dialog->show();
            if (!dialog->begin())
                dialog->close();
        });
    }
    tuningTopRow_->insertWidget(1, button, 0, Qt::AlignBottom);
}

/*
 * Builds the current-output calibration page and runs its procedure over the link engine. A start
 * sends the variant read, and its reply queues the mode-on write and starts the sequencing timer,
 * whose ticks send the engine's current request: the mode write, the status read, or an operator's
 * write. Replies, sends, timeouts and exception replies come in as engine handlers and signals.
 * Each is judged against state_, so a late event for an ended phase does nothing. step() is the
 * only place state_ changes, and every change of state is followed by refreshControls. A stop
 * sends the mode-off write up to kModeOffTries times and emits whether it was confirmed; run_ is
 * bumped so a pending settle callback of the ended run does nothing.
 */
#include "calibration/currentoutputpage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "calibration/valueentry.h"
#include "link/engine.h"
#include "link/timer.h"
#include "measure/catalogue.h"
#include "widgets/caption.h"
#include "widgets/messagebox.h"
#include "widgets/statuslamp.h"

// Used for the state changes logged by step() and for the warning about an unanswered mode-off
// write.
Q_LOGGING_CATEGORY(lcCurrentOutput, "tervex.calibration.current")

using namespace currentoutput;

namespace {

// Lime digits on black, as on the metrology page.
const char* const kLcdStyle =
    "QDoubleSpinBox { background-color: black; color: lime; border: 1px solid #404040;"
    " font-family: 'DejaVu Sans Mono', monospace; font-size: 20px; font-weight: bold; }";

// The measured current in mA: wide enough for every variant's range with room to spare, and
// explicit, as the default minimum of 0 would clamp the -5 mA of the lower limit.
constexpr double kMeasuredMin = -99.999;
constexpr double kMeasuredMax = 99.999;
constexpr int kMeasuredDecimals = 3;
constexpr double kMeasuredStep = 0.001;

constexpr int kArrowWidth = 22;
constexpr int kArrowHeight = 18;

// The row of a size in kStepControls, which is also the first index of steps_; a size not found
// falls back to row 0.
int stepRow(StepSize size) {
    for (size_t i = 0; i < kStepControls.size(); ++i) {
        if (kStepControls[i].size == size)
            return int(i);
    }
    return 0;
}

}  // namespace

// Two arrow buttons stacked with no margin or spacing; each click moves position_ by one and emits
// clicked with the direction.
OutputUpDown::OutputUpDown(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("Up"));
    up_->setArrowType(Qt::UpArrow);
    up_->setAccessibleName(tr("вверх"));
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    down_->setAccessibleName(tr("вниз"));
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(kArrowWidth, kArrowHeight);
        column->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { arrow(true); });
    connect(down_, &QToolButton::clicked, this, [this] { arrow(false); });
}

void OutputUpDown::setPosition(int position) {
    // Clamped to 0..100. The page resets the position to 50 after every click, so it stays near
    // the middle.
    position_ = std::clamp(position, kStepPositionMin, kStepPositionMax);
}

void OutputUpDown::arrow(bool up) {
    // The position moves before clicked is emitted, so the page's reset to the rest position, made
    // inside the handler, is the one that stays.
    setPosition(position_ + (up ? 1 : -1));
    emit clicked(up);
}

// ---- Construction -------------------------------------------------------------------------

CurrentOutputPage::CurrentOutputPage(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TSSetCurrent"));
    // Both reads are built once and kept as members, because the engine is given a pointer to its
    // current request; Sender marks them as this page's.
    variantRead_ = VariantRead();
    statusRead_ = StatusRead();
    for (RequestRecord* r : {&variantRead_, &statusRead_})
        r->Sender = this;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(buildTopPanel());
    auto* body = new QHBoxLayout;
    body->addWidget(buildLimitsAndVariant(), 0, Qt::AlignTop);
    auto* outputs = new QVBoxLayout;
    for (int n = 0; n < kOutputCount; ++n)
        outputs->addWidget(buildOutput(n));
    outputs->addStretch(1);
    body->addLayout(outputs);
    body->addStretch(1);
    column->addLayout(body, 1);

    // The controls start in the idle layout, where only the variant selector and its write button
    // are enabled.
    refreshControls();
    registerHandlers();
}

QWidget* CurrentOutputPage::buildTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanelSetCurr"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    ApdStatusLight2 = new StatusLamp(panel);
    ApdStatusLight2->setObjectName(QStringLiteral("ApdStatusLight2"));
    // The lamp keeps its space while hidden, so the start button does not shift when a stop hides
    // it.
    QSizePolicy keep = ApdStatusLight2->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ApdStatusLight2->setSizePolicy(keep);
    // The lamp follows the engine's lamp2, which StopCurrentOutput hides.
    ApdStatusLight2->bind(&ctx_.engine->lamp2());

    sBitBtnSetCurr = new QPushButton(Shown(kStartCaption), panel);
    sBitBtnSetCurr->setObjectName(QStringLiteral("sBitBtnSetCurr"));
    sBitBtnSetCurr->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    sBitBtnSetCurr->setMinimumWidth(110);

    BitBtnSeveHwCurrInfo = new QPushButton(panel);
    BitBtnSeveHwCurrInfo->setObjectName(QStringLiteral("BitBtnSeveHwCurrInfo"));
    BitBtnSeveHwCurrInfo->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto* linkLabel = CaptionFor(tr("Установить связь:"), sBitBtnSetCurr, panel);
    linkLabel->setObjectName(QStringLiteral("sLabelSetCurr"));
    auto* saveLabel = CaptionFor(tr("Сохранить изменения:"), BitBtnSeveHwCurrInfo, panel);
    saveLabel->setObjectName(QStringLiteral("sLabelSeveHwCurrInfo"));

    row->addWidget(linkLabel);
    row->addWidget(ApdStatusLight2);
    row->addWidget(sBitBtnSetCurr);
    row->addSpacing(40);
    row->addWidget(saveLabel);
    row->addWidget(BitBtnSeveHwCurrInfo);
    row->addStretch(1);

    connect(sBitBtnSetCurr, &QPushButton::clicked, this, &CurrentOutputPage::sBitBtnSetCurrClick);
    connect(BitBtnSeveHwCurrInfo, &QPushButton::clicked, this,
            &CurrentOutputPage::BitBtnSeveHwCurrInfoClick);
    return panel;
}

QWidget* CurrentOutputPage::buildLimitsAndVariant() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanelHwCurr"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    sRadioGroupHwCurr = new QGroupBox(tr("Пределы"), panel);
    sRadioGroupHwCurr->setObjectName(QStringLiteral("sRadioGroupHwCurr"));
    auto* items = new QVBoxLayout(sRadioGroupHwCurr);
    limitButtons_ = new QButtonGroup(this);
    for (int i = 0; i < kLimitCount; ++i) {
        auto* item = new QRadioButton(Shown(kLimitItems[size_t(i)]), sRadioGroupHwCurr);
        item->setObjectName(QStringLiteral("sRadioGroupHwCurrItem%1").arg(i));
        limitButtons_->addButton(item, i);
        items->addWidget(item);
    }
    // Button ids equal limit items, so limit_ must already hold a valid item here.
    limitButtons_->button(limit_)->setChecked(true);
    connect(limitButtons_, &QButtonGroup::idClicked, this,
            &CurrentOutputPage::sRadioGroupHwCurrClick);
    column->addWidget(sRadioGroupHwCurr);

    auto* variant = new QGroupBox(tr("Аппаратная реализация"), panel);
    variant->setObjectName(QStringLiteral("sGroupBoxHwCurr"));
    auto* variantColumn = new QVBoxLayout(variant);
    sComboBoxSelHwCurr = new QComboBox(variant);
    sComboBoxSelHwCurr->setObjectName(QStringLiteral("sComboBoxSelHwCurr"));
    for (const char* item : kVariantItems)
        sComboBoxSelHwCurr->addItem(QString::fromUtf8(item));
    // No variant is shown until the variant read's reply selects the item that matches the
    // transducer's word.
    sComboBoxSelHwCurr->setCurrentIndex(-1);
    sComboBoxSelHwCurr->setAccessibleName(tr("Аппаратная реализация"));
    sBitBtnSaveSelHwCurr = new QPushButton(tr("Запись"), variant);
    sBitBtnSaveSelHwCurr->setObjectName(QStringLiteral("sBitBtnSaveSelHwCurr"));
    variantColumn->addWidget(sComboBoxSelHwCurr);
    variantColumn->addWidget(sBitBtnSaveSelHwCurr, 0, Qt::AlignLeft);
    connect(sBitBtnSaveSelHwCurr, &QPushButton::clicked, this,
            &CurrentOutputPage::sBitBtnSaveSelHwCurrClick);
    column->addWidget(variant);
    column->addStretch(1);
    return panel;
}

QWidget* CurrentOutputPage::buildOutput(int n) {
    auto* box = new QGroupBox(tr("Токовый выход %1").arg(n + 1), this);
    box->setObjectName(QStringLiteral("sGroupBoxCurr%1").arg(n + 1));
    auto* row = new QHBoxLayout(box);

    auto* measured = new QGroupBox(tr("Измеренное значение"), box);
    measured->setObjectName(QStringLiteral("sGroupBoxMeasCurr%1").arg(n + 1));
    auto* measuredRow = new QHBoxLayout(measured);
    auto* spin = new QDoubleSpinBox(measured);
    spin->setObjectName(QStringLiteral("sDecimalSpinEditCurr%1").arg(n + 1));
    spin->setRange(kMeasuredMin, kMeasuredMax);
    spin->setDecimals(kMeasuredDecimals);
    spin->setSingleStep(kMeasuredStep);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spin->setStyleSheet(QString::fromLatin1(kLcdStyle));
    spin->setMinimumWidth(130);
    spin->setAccessibleName(tr("Измеренное значение, выход %1").arg(n + 1));
    auto* enter = new QPushButton(tr("Ввод"), measured);
    enter->setObjectName(QStringLiteral("sBitBtnEnterCurr%1").arg(n + 1));
    // A mouse click leaves the focus in the field: the field would otherwise put its last
    // value back on losing it, and an emptied field would write a value the operator deleted.
    enter->setFocusPolicy(Qt::TabFocus);
    measuredRow->addWidget(spin);
    measuredRow->addWidget(enter);
    // n is captured by value, so each Enter button writes its own output.
    connect(enter, &QPushButton::clicked, this, [this, n] { sBitBtnEnterCurr1Click(n); });
    spins_[size_t(n)] = spin;
    enters_[size_t(n)] = enter;
    row->addWidget(measured);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(2);
    for (size_t s = 0; s < kStepControls.size(); ++s) {
        const StepControl& c = kStepControls[s];
        auto* control = new OutputUpDown(box);
        control->setObjectName(QString::fromLatin1(c.names[size_t(n)]));
        auto* label = CaptionFor(QString::fromUtf8(c.label), control, box);
        // For example, the name sUpDownCurr1 gives the label name sLabelUpDownCurr1.
        label->setObjectName(QStringLiteral("sLabel") +
                             QString::fromLatin1(c.names[size_t(n)]).mid(1));
        control->setAccessibleName(tr("%1, выход %2").arg(QString::fromUtf8(c.label)).arg(n + 1));
        grid->addWidget(label, 0, int(s), Qt::AlignHCenter);
        grid->addWidget(control, 1, int(s), Qt::AlignHCenter);
        const StepSize size = c.size;
        // All three sizes end in stepClick with their own StepSize.
        connect(control, &OutputUpDown::clicked, this, [this, size, n](bool up) {
            switch (size) {
                case StepSize::X1:
                    sUpDownCurr1Click(n, up);
                    break;
                case StepSize::X10:
                    sUpDownFast2Click(n, up);
                    break;
                case StepSize::X100:
                    sUpDownSFast2Click(n, up);
                    break;
            }
        });
        // Indexed by row in kStepControls and then by output, the same order stepControl uses.
        steps_[s][size_t(n)] = control;
    }
    row->addSpacing(16);
    row->addLayout(grid);
    row->addStretch(1);
    return box;
}

OutputUpDown* CurrentOutputPage::stepControl(StepSize size, int n) const {
    return steps_[size_t(stepRow(size))][size_t(n)];
}

// Handlers are keyed by this page and the request code. The limit change and the measured-value
// write share onWriteReply, and the bool tells them apart so that only a limit change presets the
// fields again.
void CurrentOutputPage::registerHandlers() {
    LinkEngine* engine = ctx_.engine;
    engine->setReplyHandler(this, RequestCode::OutputVariantRead,
                            [this](const quint8* r, int n) { onVariantRead(r, n); });
    engine->setReplyHandler(this, RequestCode::OutputStatusRead,
                            [this](const quint8* r, int n) { onStatusRead(r, n); });
    engine->setReplyHandler(this, RequestCode::OutputVariantWrite,
                            [this](const quint8*, int) { onWriteReply(true); });
    engine->setReplyHandler(this, RequestCode::OutputMeasuredValue,
                            [this](const quint8*, int) { onWriteReply(false); });
    engine->setReplyHandler(this, RequestCode::OutputCommand,
                            [this](const quint8*, int) { onCommandReply(); });
    // The variant write is not a step of the procedure: its reply only emits the signal and shows
    // the confirmation.
    engine->setReplyHandler(this, RequestCode::MainParameterWrite, [this](const quint8*, int) {
        emit variantWritten();
        ctx_.engine->notify(Shown(kWritten));
    });
    connect(engine, &LinkEngine::requestSent, this, &CurrentOutputPage::onRequestSent);
    connect(engine, &LinkEngine::timedOut, this, &CurrentOutputPage::onTimedOut);
    connect(engine, &LinkEngine::exceptionReply, this,
            [this](quint8, const QString&) { onExceptionReply(); });
    // When the engine reaches its failure limit, the procedure ends as it does on the operator's
    // stop.
    connect(engine, &LinkEngine::procedureFailureLimit, this,
            &CurrentOutputPage::StopCurrentOutput);
}

// ---- Start and stop -----------------------------------------------------------------------

void CurrentOutputPage::sBitBtnSetCurrClick() {
    // CurrentOutputActive is set only once the variant read is answered. A second click while
    // Starting therefore starts again instead of stopping.
    if (ctx_.state->procedures.CurrentOutputActive) {
        StopCurrentOutput();
        return;
    }
    startCurrentOutput();
}

// The sequencing timer's interval is left as it is: the variant read goes out now, and the
// timer is started only once it is answered.
void CurrentOutputPage::startCurrentOutput() {
    LinkEngine* engine = ctx_.engine;
    // Where the variant read goes; the mode-on write narrows it to the device it switched.
    procedureSlave_ = quint16(engine->setupAddress().value_or(0));
    // A new start switches the mode itself: the last stop's write no longer matters.
    modeOffOutstanding_ = false;
    // The variant read becomes current before it is sent, so a failed send can clear it again in
    // undoStart.
    engine->setCurrentRequest(&variantRead_);
    // A repeated start while Starting stays in Starting and does not emit
    // currentOutputRunning(true) a second time.
    const bool wasIdle = state_ == State::Idle;
    step(Event::StartClick);
    refreshControls();
    if (wasIdle)
        emit currentOutputRunning(true);
    if (!engine->SendInquiryTuning(variantRead_))
        undoStart();
}

// A start whose variant read was not answered has not begun: nothing of it may stay behind,
// "Выход" included.
void CurrentOutputPage::undoStart() {
    // Starting moves to Idle; StartFailed is listed for no other state.
    step(Event::StartFailed);
    ctx_.engine->setCurrentRequest(nullptr);
    refreshControls();
    emit currentOutputRunning(false);
}

void CurrentOutputPage::StopCurrentOutput() {
    // Once the page is idle, a further stop does nothing and starts no second mode-off sequence.
    if (state_ == State::Idle)
        return;
    LinkEngine* engine = ctx_.engine;
    ProcedureState& procedures = ctx_.state->procedures;
    sBitBtnSetCurr->setText(Shown(kStartCaption));
    sBitBtnSetCurr->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    engine->lamp2().setVisible(false);
    engine->timerSetAuto()->stop();
    procedures.ProcedureFailures = 0;
    procedures.CurrentOutputActive = false;
    engine->setCurrentRequest(nullptr);
    step(Event::Stop);
    // A settle callback still pending compares its captured run with run_ and returns.
    ++run_;
    writeSent_ = false;
    emit currentOutputRunning(false);
    refreshControls();
    // To the device the procedure switched, whatever the logical-number field holds now.
    modeOff_ = ModeWrite(kModeOff, procedureSlave_);
    modeOff_.Sender = this;
    // sendModeOff counts before each send, so after the third send modeOffTries_ is 3 and
    // onTimedOut gives up.
    modeOffTries_ = 0;
    sendModeOff();
}

// closing_ stops the mode-off retries in onTimedOut. quiet only suppresses the message box; the
// warning and modeOffSettled still follow.
void CurrentOutputPage::setClosing(bool quiet) {
    closing_ = true;
    closingQuietly_ = quiet;
}

void CurrentOutputPage::sendModeOff() {
    ++modeOffTries_;
    modeOffOutstanding_ = true;
    // A send that cannot go out ends the mode-off sequence at once as unconfirmed.
    if (!ctx_.engine->SendInquiryWrite06(modeOff_))
        modeOffEnded(false);
}

// The operator must know when the device may still be in correction mode: its outputs then
// follow the calibration steps, not the measurement.
void CurrentOutputPage::modeOffEnded(bool confirmed) {
    modeOffOutstanding_ = false;
    if (!confirmed) {
        qCWarning(lcCurrentOutput) << "mode-off write unanswered after" << modeOffTries_ << "tries";
        if (!closingQuietly_)
            ctx_.engine->notify(Shown(kModeOffUnanswered));
    }
    // Emitted for both outcomes, so a listener learns when the mode-off sequence has ended.
    emit modeOffSettled(confirmed);
}

// ---- Replies ------------------------------------------------------------------------------

void CurrentOutputPage::onVariantRead(const quint8* reply, int n) {
    // A reply is used only while Starting and only if it holds at least 5 + 2 bytes; its first
    // word, at offset 3, is the variant.
    if (state_ != State::Starting || n < 5 + 2)
        return;
    // The number was emptied while the read was out: the mode write could not go anywhere.
    const std::optional<quint16> slave = commandSlave();
    if (!slave) {
        undoStart();
        return;
    }
    // From here the stop's mode-off write goes to this address, even if the field changes later.
    procedureSlave_ = *slave;
    LinkEngine* engine = ctx_.engine;
    sBitBtnSetCurr->setText(Shown(kStopCaption));
    sBitBtnSetCurr->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ctx_.state->procedures.CurrentOutputActive = true;
    const quint16 variant = WordAt(reply + 3, 0);
    sComboBoxSelHwCurr->setCurrentIndex(VariantItem(variant));
    PresetOutputValues(variant);
    // The mode-on write sets limit_ + 1, the same value LimitChange writes, so the device enters
    // the correction point the selector shows.
    modeWrite_ = ModeWrite(quint16(limit_ + 1), *slave);
    modeWrite_.Sender = this;
    engine->setCurrentRequest(&modeWrite_);
    // The timer starts only now; until the mode write is confirmed, each tick repeats it.
    engine->timerSetAuto()->start();
    step(Event::VariantReply);
    refreshControls();
    emit schemeApplyRequested();
}

void CurrentOutputPage::onCommandReply() {
    // The mode-on write or a once-only step or store has been confirmed. The state goes to
    // Settling and the link pauses, and settle later resumes with the status read.
    if (state_ == State::EnteringMode || state_ == State::WriteSent) {
        step(Event::CommandReply);
        refreshControls();
        settle(true);
        return;
    }
    // A code-28 reply while idle with the mode-off write outstanding is its confirmation.
    // settle(false) pauses the link but does not restart the timer.
    if (state_ == State::Idle && modeOffOutstanding_) {
        settle(false);
        modeOffEnded(true);
    }
}

// The transducer needs time after switching its mode, moving an output or storing: the link
// sends nothing for a second, and then waits up to 5 s for the next reply. The status read
// follows two seconds later.
void CurrentOutputPage::settle(bool resume) {
    // run is captured so that a callback firing after a stop, or after a stop and a new start, can
    // tell that its run is over.
    const int run = run_;
    ctx_.engine->pause(kSettleMs, [this, run, resume] {
        LinkEngine* engine = ctx_.engine;
        // The next reply after a settle may take up to 5 s, so the reply timeout is lengthened for
        // every caller.
        engine->timerWaitAnsw()->setInterval(LinkEngine::kLongReplyTimeoutMs);
        // The mode-off confirmation sets up the status read like every other one, but the
        // sequencing timer stays stopped: nothing is sent for a procedure that has ended.
        if (!resume && state_ == State::Idle && !engine->timerSetAuto()->isEnabled()) {
            engine->timerSetAuto()->setInterval(kSettledPollIntervalMs);
            engine->setCurrentRequest(&statusRead_);
            return;
        }
        // The callback does nothing more if the run has ended or the state has already left
        // Settling.
        if (!resume || run != run_ || state_ != State::Settling)
            return;
        engine->timerSetAuto()->setInterval(kSettledPollIntervalMs);
        engine->setCurrentRequest(&statusRead_);
        engine->timerSetAuto()->start();
        // Settling moves to Monitoring, and the controls that write are offered again.
        step(Event::Settled);
        refreshControls();
    });
}

void CurrentOutputPage::onStatusRead(const quint8* reply, int n) {
    // Status replies are judged only in Monitoring or WriteQueued and only if they hold at least 5
    // + 2 bytes. A reply arriving while Settling or while a step is out is ignored.
    if ((state_ != State::Monitoring && state_ != State::WriteQueued) || n < 5 + 2)
        return;
    if (CorrectionModeOn(WordAt(reply + 3, 0)))
        return;
    // The device has left the correction mode on its own. The procedure stops, which also sends
    // the mode-off write, and then the operator is told.
    StopCurrentOutput();
    ctx_.engine->notify(Shown(kNoCorrectionMode));
}

void CurrentOutputPage::onWriteReply(bool limitChange) {
    if (state_ != State::WriteQueued)
        return;
    // After a limit change the fields show the new limit's nominal value. The selector item stands
    // in for the variant word (item 1 gives the 4..20 mA values), and an empty selection (-1)
    // counts as item 0.
    if (limitChange)
        PresetOutputValues(quint16(std::max(0, sComboBoxSelHwCurr->currentIndex())));
    // The status read becomes current again, and WriteQueued moves to Monitoring.
    ctx_.engine->setCurrentRequest(&statusRead_);
    step(Event::WriteReply);
    refreshControls();
}

// A step or the store goes out once: the tick has just sent it, and the timer waits for its
// reply instead of sending it again.
void CurrentOutputPage::onRequestSent(RequestCode code) {
    LinkEngine* engine = ctx_.engine;
    // Another request took the place of the unanswered mode-off write: its reply, if any,
    // will be judged against that request, so the operator is told now.
    if (state_ == State::Idle && modeOffOutstanding_ && code != RequestCode::OutputCommand) {
        modeOffEnded(false);
        return;
    }
    // Only the send of this page's queued write counts; the same code on another record is
    // ignored.
    if (state_ != State::WriteQueued || engine->currentRequest() != &write_ ||
        code != write_.requestCode())
        return;
    // Records that the write has gone out at least once; onExceptionReply uses this to decide
    // whether to queue it again or drop it.
    writeSent_ = true;
    // A repeatable write stays current and goes out again at every tick until its reply arrives.
    if (!SentOnce(write_))
        return;
    // The timer stops so the write is not sent again; settle or backToStatusRead restarts it.
    engine->timerSetAuto()->stop();
    // A store's reply is slow, so the long timeout applies.
    if (write_.StartRegister == reg::Store)
        engine->timerWaitAnsw()->setInterval(LinkEngine::kLongReplyTimeoutMs);
    // WriteQueued moves to WriteSent.
    step(Event::SentOnce);
}

void CurrentOutputPage::onTimedOut() {
    // The code of the request whose reply did not arrive.
    const RequestCode code = ctx_.engine->outstandingCode();
    if (state_ == State::Idle && modeOffOutstanding_ && code == RequestCode::OutputCommand) {
        // For example, after the first send modeOffTries_ is 1; two more timeouts resend, and the
        // third ends the sequence as unconfirmed. Closing skips the retries.
        if (!closing_ && modeOffTries_ < kModeOffTries)
            sendModeOff();
        else
            modeOffEnded(false);
        return;
    }
    // An unanswered variant read undoes the start. Timeouts of repeatable requests in other states
    // leave the state as it is, and the next tick sends the request again.
    if (state_ == State::Starting && code == RequestCode::OutputVariantRead) {
        undoStart();
        return;
    }
    // A step or store without a confirmation may have been carried out: it is not sent again.
    if (state_ == State::WriteSent)
        backToStatusRead();
}

// The link has fallen back to the metrology reading poll; this procedure goes on with its own
// status read instead. A refused write of the operator is dropped, not repeated, and a write
// queued behind a refused status read stays queued.
void CurrentOutputPage::onExceptionReply() {
    LinkEngine* engine = ctx_.engine;
    // Every state is handled explicitly, so a state added to State must be placed here.
    switch (state_) {
        case State::Idle:
            // The device refused to leave the correction mode.
            if (modeOffOutstanding_ && engine->outstandingCode() == RequestCode::OutputCommand)
                modeOffEnded(false);
            return;
        // A refusal during the pause is ignored; settle sets the status read when it ends.
        case State::Settling:
            return;
        // A refused variant read undoes the start. Any other refused request puts the variant read
        // back as current.
        case State::Starting:
            if (engine->outstandingCode() == RequestCode::OutputVariantRead)
                undoStart();
            else
                engine->setCurrentRequest(&variantRead_);
            return;
        case State::WriteQueued:
            // An operator's write that has not gone out yet is queued again. One that was sent and
            // refused is dropped through backToStatusRead.
            if (!writeSent_) {
                engine->setCurrentRequest(&write_);
                return;
            }
            break;
        // A refused mode-on write leads to Monitoring, and a refused step or store leaves
        // WriteSent. In Monitoring, the status read is only restored.
        case State::EnteringMode:
        case State::Monitoring:
        case State::WriteSent:
            break;
    }
    backToStatusRead();
}

// Makes the status read current and restarts the timer. WriteLost moves EnteringMode, WriteQueued
// and WriteSent to Monitoring and leaves any other state as it is.
void CurrentOutputPage::backToStatusRead() {
    ctx_.engine->setCurrentRequest(&statusRead_);
    ctx_.engine->timerSetAuto()->start();
    writeSent_ = false;
    step(Event::WriteLost);
    refreshControls();
}

// ---- Operator actions ---------------------------------------------------------------------

std::optional<quint16> CurrentOutputPage::commandSlave() {
    const std::optional<int> address = ctx_.engine->setupAddress();
    // An address whose low byte is zero is refused as well, so 0x100 shows the same error as an
    // empty field.
    if (!address || (*address & 0xFF) == 0) {
        messagebox::ShowError(linktext::NoAddress(), this);
        return std::nullopt;
    }
    return quint16(*address);
}

void CurrentOutputPage::queueWrite(const RequestRecord& r) {
    // The record is copied into the member the engine points to. Every caller checks ready()
    // first, so a write still queued or unanswered is not replaced.
    write_ = r;
    write_.Sender = this;
    writeSent_ = false;
    ctx_.engine->setCurrentRequest(&write_);
    step(Event::WriteQueued);
    refreshControls();
}

void CurrentOutputPage::sRadioGroupHwCurrClick(int item) {
    // Out-of-range items and a click on the limit already in force are ignored.
    if (item < 0 || item >= kLimitCount || item == limit_)
        return;
    const bool running = state_ != State::Idle;
    std::optional<quint16> slave;
    // While running, the address is read only when the page is ready, and slave is set inside the
    // condition. While idle, no address is needed.
    if (running && (!ready() || !(slave = commandSlave()))) {
        // Not now: the selector keeps showing the limit in force.
        limitButtons_->button(limit_)->setChecked(true);
        return;
    }
    // limit_ changes before the device confirms the change. While idle it only chooses the point
    // the next mode-on write enters.
    limit_ = item;
    if (running)
        queueWrite(LimitChange(item, *slave));
    else
        refreshControls();
}

void CurrentOutputPage::stepClick(StepSize size, int n, bool up) {
    if (n < 0 || n >= kOutputCount)
        return;
    // The control returns to the rest position even when the click is refused.
    stepControl(size, n)->setPosition(kStepPositionRest);
    const std::optional<quint16> code = StepCode(size, n, limit_);
    // A size with no code at this limit sends nothing; its control is normally disabled there
    // anyway.
    if (!ready() || !code)
        return;
    const std::optional<quint16> slave = commandSlave();
    if (!slave)
        return;
    queueWrite(StepWrite(up, *code, *slave));
}

void CurrentOutputPage::sUpDownCurr1Click(int n, bool up) {
    stepClick(StepSize::X1, n, up);
}

void CurrentOutputPage::sUpDownFast2Click(int n, bool up) {
    stepClick(StepSize::X10, n, up);
}

void CurrentOutputPage::sUpDownSFast2Click(int n, bool up) {
    stepClick(StepSize::X100, n, up);
}

void CurrentOutputPage::sBitBtnEnterCurr1Click(int n) {
    // Uses the same rule that enables the field, so Enter acts only at the upper limit and only
    // while no write is pending or settling.
    if (n < 0 || n >= kOutputCount || !ControlsFor(true, limit_, ready()).measured)
        return;
    QDoubleSpinBox* spin = spins_[size_t(n)];
    // cleanText drops any prefix and suffix, and the text is parsed with the field's own locale,
    // so the decimal separator matches what the field shows.
    const QString text = spin->cleanText();
    const valueentry::Entry entry = valueentry::ParseEntry(text, spin->locale());
    switch (entry.status) {
        case valueentry::Status::Empty:
            messagebox::Show(valueentry::Shown(valueentry::kNotGiven), this);
            return;
        case valueentry::Status::NotANumber:
        case valueentry::Status::OutOfRange:
            messagebox::ShowError(valueentry::ConversionError(text), this);
            return;
        case valueentry::Status::Ok:
            break;
    }
    queueWrite(MeasuredValueWrite(limit_, n, entry.value));
}

void CurrentOutputPage::BitBtnSeveHwCurrInfoClick() {
    if (!ready())
        return;
    const std::optional<quint16> slave = commandSlave();
    if (!slave)
        return;
    queueWrite(Save(*slave));
}

void CurrentOutputPage::sBitBtnSaveSelHwCurrClick() {
    // The variant write is allowed only while idle and with an item selected. It is sent directly
    // rather than queued, so it never enters the procedure's states.
    if (state_ != State::Idle || !CheckSelection(sComboBoxSelHwCurr, this))
        return;
    const std::optional<quint16> slave = commandSlave();
    if (!slave)
        return;
    variantWrite_ = VariantWrite(sComboBoxSelHwCurr->currentIndex(), *slave);
    variantWrite_.Sender = this;
    ctx_.engine->SendInquiryWrite06(variantWrite_);
}

// ---- Controls -----------------------------------------------------------------------------

void CurrentOutputPage::SetCurrentOutputControlsEnabled(bool running) {
    // running is passed in, but readiness and the limit always come from the page's current state.
    const ControlStates s = ControlsFor(running, limit_, ready());
    for (int n = 0; n < kOutputCount; ++n) {
        spins_[size_t(n)]->setEnabled(s.measured);
        enters_[size_t(n)]->setEnabled(s.measured);
        // x 10 and x 100 share one flag; only the middle value offers them.
        stepControl(StepSize::X1, n)->setEnabled(s.x1);
        stepControl(StepSize::X10, n)->setEnabled(s.fastSteps);
        stepControl(StepSize::X100, n)->setEnabled(s.fastSteps);
    }
    sRadioGroupHwCurr->setEnabled(s.limitsAndSave);
    BitBtnSeveHwCurrInfo->setEnabled(s.limitsAndSave);
    sComboBoxSelHwCurr->setEnabled(s.variant);
    sBitBtnSaveSelHwCurr->setEnabled(s.variant);
}

void CurrentOutputPage::refreshControls() {
    SetCurrentOutputControlsEnabled(state_ != State::Idle);
}

// All outputs get the same nominal value for the current limit, replacing whatever the operator
// typed.
void CurrentOutputPage::PresetOutputValues(quint16 variant) {
    for (QDoubleSpinBox* spin : spins_)
        spin->setValue(PresetOutputValue(variant, limit_));
}

// Every state change goes through here, and only actual changes are logged.
void CurrentOutputPage::step(Event e) {
    const State before = state_;
    state_ = Next(state_, e);
    if (state_ != before)
        qCDebug(lcCurrentOutput) << "current output" << StateName(before) << "->"
                                 << StateName(state_);
}

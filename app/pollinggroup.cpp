#include "app/pollinggroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "link/serialport.h"
#include "link/timer.h"
#include "widgets/caption.h"
#include "widgets/statuslamp.h"
#include "widgets/valuelabel.h"

namespace {

QLabel* valueField(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // Laid out at every paint: numbers and "c"/"mc" need no shaping (as the value fields).
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    l->setFont(unshaped);
    // A fixed size: the texts change with every exchange, and a label whose size could follow
    // its text would have the whole window laid out again each time.
    l->setFixedSize(76, l->sizeHint().height());
    return l;
}

}  // namespace

PollingGroup::PollingGroup(LinkEngine* engine, LinkTimer* timerAuto, PollingHost* host,
                           QWidget* parent)
    : QGroupBox(tr("Опрос"), parent), engine_(engine), timerAuto_(timerAuto), host_(host) {
    setObjectName(QStringLiteral("GroupBoxPolling"));
    auto* grid = new QGridLayout(this);

    BitBtnStart = new QPushButton(tr(pollingtext::kRead), this);
    BitBtnStart->setObjectName(QStringLiteral("BitBtnStart"));
    ApdStatusLight3 = new StatusLamp(this);
    ApdStatusLight3->setObjectName(QStringLiteral("ApdStatusLight3"));
    ApdStatusLight3->bind(&engine_->lamp3());
    CheckBoxAuto = new QCheckBox(tr("Авто опрос"), this);
    CheckBoxAuto->setObjectName(QStringLiteral("CheckBoxAuto"));
    EditAuto = new QLineEdit(QStringLiteral("100"), this);
    EditAuto->setObjectName(QStringLiteral("EditAuto"));
    EditAuto->setMaximumWidth(70);
    StaticTextTimeMeasure = valueField("StaticTextTimeMeasure", this);
    StaticTextMax = valueField("StaticTextMax", this);
    StaticTextNoAnsw = valueField("StaticTextNoAnsw", this);
    StaticTextErrCRC = valueField("StaticTextErrCRC", this);
    StaticTextAllEnquiry = valueField("StaticTextAllEnquiry", this);
    ButtonStatClear = new QPushButton(tr("Сброс"), this);
    ButtonStatClear->setObjectName(QStringLiteral("ButtonStatClear"));

    int row = 0;
    grid->addWidget(BitBtnStart, row, 0, 1, 2);
    grid->addWidget(ApdStatusLight3, row++, 2);
    grid->addWidget(CheckBoxAuto, row++, 0, 1, 3);
    grid->addWidget(CaptionFor(tr("Период, мс"), EditAuto, this), row, 0);
    grid->addWidget(EditAuto, row++, 1, 1, 2);
    grid->addWidget(CaptionFor(tr("Время ответа:"), StaticTextTimeMeasure, this), row, 0);
    grid->addWidget(StaticTextTimeMeasure, row++, 1, 1, 2);
    grid->addWidget(CaptionFor(QStringLiteral("max ="), StaticTextMax, this), row, 0);
    grid->addWidget(StaticTextMax, row++, 1, 1, 2);
    grid->addWidget(CaptionFor(tr("Нет ответа"), StaticTextNoAnsw, this), row, 0);
    grid->addWidget(StaticTextNoAnsw, row++, 1, 1, 2);
    grid->addWidget(CaptionFor(tr("Ошибка CRC"), StaticTextErrCRC, this), row, 0);
    grid->addWidget(StaticTextErrCRC, row++, 1, 1, 2);
    grid->addWidget(CaptionFor(tr("Всего запросов:"), StaticTextAllEnquiry, this), row, 0);
    grid->addWidget(StaticTextAllEnquiry, row++, 1, 1, 2);
    grid->addWidget(ButtonStatClear, row++, 0, 1, 3);

    timerAuto_->setInterval(100);
    connect(BitBtnStart, &QPushButton::clicked, this, &PollingGroup::BitBtnStartClick);
    connect(ButtonStatClear, &QPushButton::clicked, this, &PollingGroup::ButtonStatClearClick);
    connect(timerAuto_, &LinkTimer::timeout, this, &PollingGroup::TimerAutoTimer);
    connect(engine_, &LinkEngine::inquirySent, this, [this](const RequestRecord& sent) {
        takeInquiry(sent);
        PollingTimerStep();
    });
    connect(engine_, &LinkEngine::replyCompleted, this, &PollingGroup::ShowReplyTime);
    connect(engine_, &LinkEngine::counterChanged, this, &PollingGroup::ShowCounter);
    connect(engine_, &LinkEngine::replyArrived, this, [this] {
        setStartEnabled(true);
        holdSendDisplay(false);
    });
    connect(engine_, &LinkEngine::timedOut, this, [this] {
        timerAuto_->releaseTicks();
        setStartEnabled(true);
        answered_ = false;
        holdSendDisplay(false);
    });
    connect(engine_, &LinkEngine::replyAccepted, this, [this] {
        answered_ = true;
        timerAuto_->releaseTicks();
    });
    connect(engine_, &LinkEngine::checksumError, this, [this] { answered_ = false; });
}

// A polled exchange changes the lamp and the request counter when it is sent and again when
// its reply comes some tens of milliseconds later: two passes of painting, each with its
// flush to the screen. Where the device answers, the send's changes wait for the reply's
// pass; the texts themselves are set at once. A device that does not answer keeps its red
// lamp lighting at each send.
void PollingGroup::holdSendDisplay(bool on) {
    if (sendDisplayHeld_ == on)
        return;
    sendDisplayHeld_ = on;
    ApdStatusLight3->holdPainting(on);
    StaticTextAllEnquiry->setUpdatesEnabled(!on);
}

void PollingGroup::setStartEnabled(bool on) {
    BitBtnStart->setEnabled(on);
}

void PollingGroup::BitBtnStartClick() {
    LampState& lamp = engine_->lamp3();
    if (polling_) {
        holdSendDisplay(false);
        CheckBoxAuto->setChecked(false);
        polling_ = false;
        BitBtnStart->setText(tr(pollingtext::kRead));
        timerAuto_->setEnabled(false);
        CheckBoxAuto->setEnabled(true);
        host_->setExitEnabled(true);
        lamp.setLit(false);
        host_->setPollingAddressEnabled(true);
        return;
    }
    const std::optional<int> address = host_->pollingAddress();
    if (!address)
        return;
    lamp.setLitColor(LampState::kGreen);
    lamp.setLit(true);
    if (CheckBoxAuto->isChecked()) {
        polling_ = true;
        BitBtnStart->setText(tr(pollingtext::kStop));
        CheckBoxAuto->setEnabled(false);
        host_->setExitEnabled(false);
        lamp.setLit(false);
        host_->setPollingAddressEnabled(false);
    } else {
        BitBtnStart->setEnabled(false);
    }
    // The three reads of the first page, as the request table presets them.
    RequestCode code = RequestCode::MeasuredBlock;
    switch (host_->pollTarget()) {
        case PollingHost::Target::MeasuredValues:
            code = RequestCode::MeasuredBlock;
            break;
        case PollingHost::Target::IndicatorSetup:
            code = RequestCode::IndicatorSetup;
            break;
        case PollingHost::Target::IndicatorValues:
            code = RequestCode::IndicatorValues;
            break;
    }
    const RequestRecord preset = PreparedRecord(code);
    RequestRecord& r = MainRequest;
    r.SlaveAddress = quint16(*address);
    r.StartRegister = preset.StartRegister;
    r.RegisterCount = preset.RegisterCount;
    r.ReplyLength = preset.ReplyLength;
    r.Code = preset.Code;
    r.Sender = nullptr;
    mainRequestFilled_ = true;
    // A read that could not go out must not leave the button waiting for a reply.
    if (!engine_->SendInquiry(r) && !polling_)
        BitBtnStart->setEnabled(true);
}

// Every read that SendInquiry sends is the one polling repeats: with "Авто опрос" ticked, a
// read of the main parameters or of the clock is repeated at the period, its reply going to
// the page that sent it.
void PollingGroup::takeInquiry(const RequestRecord& sent) {
    if (&sent != &MainRequest)
        MainRequest = sent;
    mainRequestFilled_ = true;
}

void PollingGroup::PollingTimerStep() {
    if (!CheckBoxAuto->isChecked())
        return;
    host_->setPollingAddressEnabled(false);
    bool ok = false;
    int period = EditAuto->text().trimmed().toInt(&ok);
    if (!ok) {
        // No number: the field is emptied and polling keeps the period in force.
        EditAuto->clear();
        period = timerAuto_->interval();
    } else if (period < 0 || period > kMaxPeriodMs) {
        EditAuto->setText(QString::number(kMaxPeriodMs));
        period = kMaxPeriodMs;
    }
    timerAuto_->setInterval(period);
    timerAuto_->setEnabled(true);
}

void PollingGroup::TimerAutoTimer() {
    // A record never filled has no address and no register to ask for.
    if (!CheckBoxAuto->isChecked() || !mainRequestFilled_)
        return;
    host_->setPollingAddressEnabled(false);
    // A pause inside a sequence holds every timer's send. While a sequence runs (the code-4
    // read that follows a polled read of the main parameters) its timer has the line: its tick
    // sends whether a reply is awaited or not, and a poll sent just before would have its reply
    // judged against the sequence's request and counted as a checksum error.
    const bool send =
        !engine_->awaitingReply() && !engine_->held() && !engine_->timerSetAuto()->isEnabled();
    if (send && answered_)
        holdSendDisplay(true);
    engine_->lamp3().setLit(true);
    if (!send)
        return;
    if (!engine_->SendInquiry(MainRequest)) {
        holdSendDisplay(false);
        return;
    }
    // Until the reply is in or given up, a tick would find it outstanding and skip, with the
    // lamp already lit: nothing need wake the program for it. Should neither end the hold, it
    // lasts at most the engine's reply time-out.
    timerAuto_->holdTicks(engine_->timerWaitAnsw()->interval());
}

void PollingGroup::ShowReplyTime() {
    qint64 elapsed = engine_->clock()->nowMs() - engine_->sendTime();
    if (elapsed < 0)
        elapsed = 0;  // the system clock was set back meanwhile
    elapsed %= 24 * 3600 * 1000;
    const qint64 seconds = (elapsed / 1000) % 60;
    const qint64 millis = elapsed % 1000;
    showValue(StaticTextTimeMeasure, tr("%1c %2mc").arg(seconds).arg(millis));
    // The largest reply time compares whole replies, so a reply of 1 s 20 ms counts as
    // 1020 ms rather than as 20. Only a reply to a request that stamped its send time counts:
    // measured from an older stamp it could show minutes.
    LinkStatistics& stats = engine_->statistics();
    if (engine_->sendTimeCurrent() && elapsed > stats.maxReplyMs) {
        stats.maxReplyMs = elapsed;
        showValue(StaticTextMax, tr("%1mc").arg(elapsed));
    }
}

void PollingGroup::ShowCounter(LinkCounter counter) {
    const LinkStatistics& s = engine_->statistics();
    switch (counter) {
        case LinkCounter::Total:
            showValue(StaticTextAllEnquiry, QString::number(s.total));
            break;
        case LinkCounter::Unanswered:
            showValue(StaticTextNoAnsw, QString::number(s.unanswered));
            break;
        case LinkCounter::CrcErrors:
            showValue(StaticTextErrCRC, QString::number(s.crcErrors));
            break;
    }
}

void PollingGroup::ButtonStatClearClick() {
    engine_->resetStatistics();
    for (QLabel* l : {StaticTextNoAnsw, StaticTextErrCRC, StaticTextAllEnquiry})
        showValue(l, QString());
}

void PollingGroup::DropPollingFlag() {
    if (!polling_)
        return;
    holdSendDisplay(false);
    CheckBoxAuto->setEnabled(true);
    CheckBoxAuto->setChecked(false);
    polling_ = false;
    BitBtnStart->setText(tr(pollingtext::kRead));
}

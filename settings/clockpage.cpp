/*
 * The clock sub-page builds a calendar, three spin edits and read and write buttons, and exchanges
 * the clock block with the transducer through the page context's engine. A read sends a ClockRead
 * request to the engine's setup address; its reply handler decodes the block after the three
 * leading bytes, fills the labels and spin edits and shows the difference from the computer's
 * clock. A write encodes the controls into writeWords_, which writeRecord_ points at, and sends it
 * as a setup block write; the write button stays disabled until a reply or a time-out. While
 * "Текущее время" is checked, each timer tick copies the computer's time into the controls, and
 * any touch by the operator unchecks it; following_ tells the page's own updates apart from the
 * operator's.
 */
#include "settings/clockpage.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "link/engine.h"
#include "link/timer.h"
#include "settings/mainparameters.h"
#include "widgets/caption.h"
#include "widgets/messagebox.h"
#include "widgets/valuelabel.h"

namespace {

// The clock data in a reply takes two bytes for each of the kWriteWords 16-bit words.
constexpr int kClockDataBytes = 2 * deviceclock::kWriteWords;

// A spin edit that the operator empties shows 0 at once rather than waiting for the edit to end.
class ClockSpinBox : public QSpinBox {
  public:
    ClockSpinBox(const char* name, int maximum, QWidget* parent) : QSpinBox(parent) {
        setObjectName(QString::fromLatin1(name));
        setRange(0, maximum);
        setSingleStep(1);
        setValue(0);
        // The editor's own signal: the spin box reports no change for text it cannot read.
        connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
            // Writing "0" fires textChanged again, but with non-empty text, so this does not
            // recurse; selecting it lets the next digit typed replace the 0.
            if (text.isEmpty()) {
                lineEdit()->setText(QStringLiteral("0"));
                lineEdit()->selectAll();
            }
        });
    }
    QLineEdit* edit() const { return lineEdit(); }
};

// Reports mouse presses on the widgets it watches: a click into a control is the operator
// taking it over, even before its value changes.
class ClickWatch : public QObject {
  public:
    ClickWatch(QObject* parent, std::function<void()> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}

  protected:
    // The filter never swallows the press: it reports it and then defers to the base filter, so
    // the control still gets its click.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            onClick_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onClick_;
};

// Plain text keeps device and clock strings from being read as rich text, and the operator can
// select them to copy.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(170);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

ClockPage::ClockPage(const PageContext& ctx, LinkTimer* timerClock, QWidget* parent)
    : QWidget(parent),
      ctx_(ctx),
      TimerClock(timerClock),
      readRecord_(PreparedRecord(RequestCode::ClockRead, this)),
      writeRecord_(PreparedRecord(RequestCode::SetupBlockWrite, this)) {
    setObjectName(QStringLiteral("TSSetTime"));
    writeRecord_.StartRegister = reg::Clock;
    writeRecord_.RegisterCount = deviceclock::kWriteWords;
    // The record keeps a pointer into writeWords_, so each later assignment to that array is what
    // the next block write sends, with no need to touch the record again.
    writeRecord_.WordValues = writeWords_.data();

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Дата и время"), this);
    group->setObjectName(QStringLiteral("sGroupBoxTime"));
    outer->addWidget(group, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);
    auto* row = new QHBoxLayout(group);

    sMonthCalendar = new QCalendarWidget(group);
    sMonthCalendar->setObjectName(QStringLiteral("sMonthCalendar"));
    sMonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    sMonthCalendar->setMinimumSize(280, 200);
    row->addWidget(sMonthCalendar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    row->addLayout(column);

    auto* panel = new QFrame(group);
    panel->setObjectName(QStringLiteral("sPanelTime"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* spins = new QHBoxLayout(panel);
    auto* hour = new ClockSpinBox("sSpinEditHour", 23, panel);
    auto* minute = new ClockSpinBox("sSpinEditMin", 59, panel);
    auto* second = new ClockSpinBox("sSpinEditSek", 59, panel);
    sSpinEditHour = hour;
    sSpinEditMin = minute;
    sSpinEditSek = second;
    const std::pair<ClockSpinBox*, QString> units[] = {
        {hour, tr("часов")}, {minute, tr("минут")}, {second, tr("секунд")}};
    // One watch serves all three spin edits; the inner line edit gets the filter too, because a
    // click into the text reaches that child rather than the spin box.
    auto* watch = new ClickWatch(this, [this] { sMonthCalendarChange(); });
    for (const auto& [spin, caption] : units) {
        spins->addWidget(spin);
        spins->addWidget(CaptionFor(caption, spin, panel));
        spins->addSpacing(6);
        spin->installEventFilter(watch);
        spin->edit()->installEventFilter(watch);
        // setControls raises following_ while it sets values, so the page's own updates at each
        // tick do not uncheck "Текущее время".
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!following_)
                sMonthCalendarChange();
        });
    }
    column->addWidget(panel);

    auto* grid = new QGridLayout;
    column->addLayout(grid);
    column->addStretch(1);
    sBitBtnWriteTime = new QPushButton(tr("Запись"), group);
    sBitBtnWriteTime->setObjectName(QStringLiteral("sBitBtnWriteTime"));
    sCheckSaveCurrTime = new QCheckBox(tr("Текущее время"), group);
    sCheckSaveCurrTime->setObjectName(QStringLiteral("sCheckSaveCurrTime"));
    sCheckSaveCurrTime->setChecked(false);
    grid->addWidget(sBitBtnWriteTime, 0, 0);
    grid->addWidget(sCheckSaveCurrTime, 0, 1);

    sBitBtnReadTime = new QPushButton(tr("Чтение"), group);
    sBitBtnReadTime->setObjectName(QStringLiteral("sBitBtnReadTime"));
    sLabelTimeRW = valueLabel("sLabelTimeRW", group);
    grid->addWidget(sBitBtnReadTime, 1, 0);
    grid->addWidget(sLabelTimeRW, 1, 1);

    sLabelCurrTime = valueLabel("sLabelCurrTime", group);
    sLabelDifTime = valueLabel("sLabelDifTime", group);
    auto* currCaption = CaptionFor(tr("Текущее время:"), sLabelCurrTime, group);
    currCaption->setObjectName(QStringLiteral("sLabelCurrTimeCaption"));
    auto* difCaption = CaptionFor(tr("Разница:"), sLabelDifTime, group);
    difCaption->setObjectName(QStringLiteral("sLabelDifTimeCaption"));
    grid->addWidget(currCaption, 2, 0);
    grid->addWidget(sLabelCurrTime, 2, 1);
    grid->addWidget(difCaption, 3, 0);
    grid->addWidget(sLabelDifTime, 3, 1);

    // clicked also covers a click on the date already selected, which raises no selectionChanged.
    connect(sMonthCalendar, &QCalendarWidget::clicked, this, &ClockPage::sMonthCalendarChange);
    connect(sMonthCalendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (!following_)
            sMonthCalendarChange();
    });
    connect(sBitBtnReadTime, &QPushButton::clicked, this, &ClockPage::sBitBtnReadTimeClick);
    connect(sBitBtnWriteTime, &QPushButton::clicked, this, &ClockPage::sBitBtnWriteTimeClick);
    connect(TimerClock, &LinkTimer::timeout, this, &ClockPage::TimerClockTimer);

    LinkEngine* engine = ctx_.engine;
    engine->setReplyHandler(this, RequestCode::ClockRead,
                            [this](const quint8* reply, int n) { ShowClockReply(reply, n); });
    // Besides confirming the clock write, this reply clears the pending calibration-write flag and
    // shows the written notice through the engine.
    engine->setReplyHandler(this, RequestCode::SetupBlockWrite, [this](const quint8*, int) {
        ctx_.state->procedures.CalibrationWritePending = false;
        ctx_.engine->notify(mainparamtext::Shown(mainparamtext::kWritten));
        emit blockWriteConfirmed();
    });
    // Any reply that reaches the window, and a time-out, end the wait for the write.
    connect(engine, &LinkEngine::replyArrived, sBitBtnWriteTime,
            [this] { sBitBtnWriteTime->setEnabled(true); });
    connect(engine, &LinkEngine::timedOut, sBitBtnWriteTime,
            [this] { sBitBtnWriteTime->setEnabled(true); });
}

// The date is optional: a device reply sets only the time and leaves the calendar's date as it is.
void ClockPage::setControls(const QDate* date, int hours, int minutes, int seconds) {
    following_ = true;
    if (date)
        sMonthCalendar->setSelectedDate(*date);
    sSpinEditHour->setValue(hours);
    sSpinEditMin->setValue(minutes);
    sSpinEditSek->setValue(seconds);
    following_ = false;
}

void ClockPage::sBitBtnReadTimeClick() {
    // Otherwise the next tick would overwrite the time that the reply puts into the spin edits.
    sCheckSaveCurrTime->setChecked(false);
    // There is no setup address when the logical number does not parse as an integer; the operator
    // is told and nothing is sent.
    const std::optional<int> address = ctx_.engine->setupAddress();
    if (!address) {
        messagebox::ShowError(tr("Логический номер не является целым числом. Запрос не отправлен."),
                              this);
        return;
    }
    readRecord_.SlaveAddress = quint16(*address);
    ctx_.engine->SendInquiry(readRecord_);
}

void ClockPage::sBitBtnWriteTimeClick() {
    // The block is rebuilt from the controls at each click, so it reflects whatever the operator
    // or the last tick put there.
    writeWords_ =
        deviceclock::EncodeClockBlock(sSpinEditSek->value(), sSpinEditMin->value(),
                                      sSpinEditHour->value(), sMonthCalendar->selectedDate());
    // Disabled here and enabled again by the engine's replyArrived or timedOut connections set up
    // in the constructor.
    sBitBtnWriteTime->setEnabled(false);
    // A write that did not go out has no reply to wait for.
    if (!ctx_.engine->SendInquiryWriteBlock(writeRecord_))
        sBitBtnWriteTime->setEnabled(true);
}

void ClockPage::ShowClockReply(const quint8* reply, int length) {
    using namespace deviceclock;
    // The computer's time is taken as the reply arrives, which is the moment the difference is
    // measured against.
    const QDateTime computer = QDateTime::fromMSecsSinceEpoch(ctx_.clock->nowMs());
    // A reply too short to hold the three leading bytes and the whole clock block is ignored,
    // leaving every label as it was.
    if (length < 3 + kClockDataBytes)
        return;
    showValue(sLabelCurrTime, ComputerClockText(computer, locale()));
    const ClockWords w = DecodeClockBlock(reply + 3);
    sLabelTimeRW->setText(DeviceClockText(w));
    // Only the time goes into the spin edits; the calendar keeps its selected date.
    setControls(nullptr, w.hours, w.minutes, w.seconds);
    const std::optional<ClockDifference> d = DifferenceFrom(computer, w);
    // When no difference can be worked out from the decoded words, the label is emptied rather
    // than left with an old value.
    showValue(sLabelDifTime, d ? DifferenceText(*d) : QString());
}

void ClockPage::TimerClockTimer() {
    // Unchecked, the ticks leave the controls alone so the operator's entries or a read's result
    // stay.
    if (!sCheckSaveCurrTime->isChecked())
        return;
    // Date and time come from one reading of the clock, so a tick near midnight cannot pair the
    // new date with the old day's time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ctx_.clock->nowMs());
    const QDate date = now.date();
    setControls(&date, now.time().hour(), now.time().minute(), now.time().second());
}

// Unchecking here is what stops the next tick from overwriting the operator's choice.
void ClockPage::sMonthCalendarChange() {
    sCheckSaveCurrTime->setChecked(false);
}

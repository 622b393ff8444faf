/*
 * Runs the metrology calibration procedure on one page: it builds the two calibration sheets from
 * the tables of the metrology namespace, sends the procedure's requests through the link engine
 * and moves the state machine on each reply or failure. A start makes the scheme read current and
 * sends it; its reply picks the sheet, makes the ratio read current and starts the sequencing
 * timer; the ratio reply stores the rated values and shows the tabs, after which poll replies fill
 * the reading fields. Every write ("Ввод", a double-clicked value, a trim arrow, the save button)
 * becomes the engine's current request, sets CalibrationWritePending and turns the inputs off
 * until its reply or failure. The page shares the procedure and scheme state in ctx_.state with
 * the rest of the program, and every change of state_ goes through step().
 */
#include "calibration/metrologypage.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "link/engine.h"
#include "link/timer.h"
#include "measure/catalogue.h"
#include "widgets/caption.h"
#include "widgets/messagebox.h"
#include "widgets/statuslamp.h"
#include "widgets/valuelabel.h"

// Category of the state-change traces written by step().
Q_LOGGING_CATEGORY(lcMetrology, "tervex.calibration")

using namespace metrology;

namespace {

// Marked here and translated with tr() where they are set, so they are looked up in the
// MetrologyPage context.
const char* const kStartCaption = QT_TRANSLATE_NOOP("MetrologyPage", "   Старт");
const char* const kStopCaption = QT_TRANSLATE_NOOP("MetrologyPage", "   Стоп");

// Lime digits on black, as the transducer's own display.
const char* const kLcdStyle =
    "QLabel { background-color: black; color: lime; border: 1px solid #404040;"
    " font-family: 'DejaVu Sans Mono', monospace; font-size: 20px; font-weight: bold;"
    " padding: 0px 6px; }";

// The trim arrows are half this height each, so a stacked pair is exactly as tall as one reading
// field.
constexpr int kFieldWidth = 118;
constexpr int kFieldHeight = 30;
constexpr int kWideArrowWidth = 26;
constexpr int kNarrowArrowWidth = 14;

}  // namespace

// Two arrow buttons stacked with no margins or spacing, narrow or wide by the flag, whose clicks
// are passed on as upClicked and downClicked.
TrimSpinButton::TrimSpinButton(bool wide, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int width = wide ? kWideArrowWidth : kNarrowArrowWidth;
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("Up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(width, kFieldHeight / 2);
        b->setAutoRaise(false);
        column->addWidget(b);
    }
    up_->setAccessibleName(tr("вверх"));
    down_->setAccessibleName(tr("вниз"));
    connect(up_, &QToolButton::clicked, this, &TrimSpinButton::upClicked);
    connect(down_, &QToolButton::clicked, this, &TrimSpinButton::downClicked);
}

// The four records are built once and keep this page as sender so the engine can route their
// replies here; referenceWrite_ and command_ are placeholders rebuilt on each write.
MetrologyPage::MetrologyPage(const PageContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TSSetMetrol"));
    schemeRead_ = SchemeRead();
    ratioRead_ = RatioRead();
    referenceWrite_ = ReferenceWrite(0, 0.0f);
    command_ = CalibrationSave(0);
    for (RequestRecord* r : {&schemeRead_, &ratioRead_, &referenceWrite_, &command_})
        r->Sender = this;

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(4, 4, 4, 4);

    PageControl2or3Elem = new QTabWidget(this);
    PageControl2or3Elem->setObjectName(QStringLiteral("PageControl2or3Elem"));
    // The two-element sheet is added first so that its tab index equals Sheet::TwoElement, which
    // ShowSchemeSheet uses as an index.
    TabSheet4 = buildSheet(Sheet::TwoElement);
    TabSheet3 = buildSheet(Sheet::ThreeElement);
    PageControl2or3Elem->addTab(TabSheet4, tr("Двух элементная"));
    PageControl2or3Elem->addTab(TabSheet3, tr("Трех элементная"));
    // Until a scheme has been read, the three-element tab is the one offered.
    ShowSchemeSheet(false);
    // Hidden while idle without letting the panel below move up into its place.
    QSizePolicy keep = PageControl2or3Elem->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PageControl2or3Elem->setSizePolicy(keep);
    PageControl2or3Elem->setVisible(false);
    column_->addWidget(PageControl2or3Elem, 1);
    column_->addWidget(buildPanel());

    // Must follow both buildSheet calls, which fill the buttons_ and trims_ this reads;
    // registerHandlers comes last so no reply can reach a half-built page.
    refreshInputs();
    registerHandlers();
}

// grids and boxes are indexed by the global group number and stay null for groups of the other
// sheet, so each row, button and trim of a sheet must name a group on that same sheet.
QWidget* MetrologyPage::buildSheet(Sheet sheet) {
    auto* page = new QWidget;
    page->setObjectName(sheet == Sheet::ThreeElement ? QStringLiteral("TabSheet3")
                                                     : QStringLiteral("TabSheet4"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);

    std::array<QGridLayout*, kCalibrationGroupCount> grids{};
    std::array<QGroupBox*, kCalibrationGroupCount> boxes{};
    for (int g = 0; g < kCalibrationGroupCount; ++g) {
        const CalibrationGroup& group = kCalibrationGroups[size_t(g)];
        if (group.sheet != sheet)
            continue;
        auto* box = new QGroupBox(Shown(group.caption), page);
        box->setObjectName(QString::fromLatin1(group.name));
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 6, 8, 6);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        grids[size_t(g)] = grid;
        boxes[size_t(g)] = box;
        row->addWidget(box, 0, Qt::AlignTop);
    }
    row->addStretch(1);

    // fields_ is indexed by the row's place in kCalibrationRows; each slot is filled by the one
    // buildSheet call for that row's sheet.
    for (int i = 0; i < kCalibrationRowCount; ++i) {
        const CalibrationRow& r = kCalibrationRows[size_t(i)];
        if (r.sheet != sheet)
            continue;
        QGroupBox* box = boxes[size_t(r.group)];
        auto* field = new QLabel(box);
        field->setObjectName(QString::fromLatin1(r.field));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setStyleSheet(QString::fromLatin1(kLcdStyle));
        field->setFixedSize(kFieldWidth, kFieldHeight);
        field->setTextFormat(Qt::PlainText);
        QLabel* caption = CaptionFor(QString::fromUtf8(r.caption), field, box);
        // The caption's name is "LabelCal" followed by the field's objectName with its first ten
        // characters dropped.
        caption->setObjectName(QStringLiteral("LabelCal") + QString::fromLatin1(r.field).mid(10));
        caption->setVisible(r.captionShown);
        // Only rows that write a reference number get the filter, through which a double click
        // reaches SendInfoToForm2.
        if (r.referenceNumber != kNoReferenceNumber) {
            field->installEventFilter(this);
            field->setToolTip(tr("Двойной щелчок — ввести действительное значение"));
        }
        // Grid columns: 0 caption, 1 reading, 2 "Ввод" button or wide trim, 3 narrow trim.
        grids[size_t(r.group)]->addWidget(caption, r.line, 0, Qt::AlignRight);
        grids[size_t(r.group)]->addWidget(field, r.line, 1);
        fields_[size_t(i)] = field;
    }

    for (int b = 0; b < kEnterButtonCount; ++b) {
        const EnterButton& e = kEnterButtons[size_t(b)];
        if (e.sheet != sheet)
            continue;
        auto* button = new QPushButton(tr("Ввод"), boxes[size_t(e.group)]);
        button->setObjectName(QString::fromLatin1(e.name));
        button->setFixedHeight(kFieldHeight);
        grids[size_t(e.group)]->addWidget(button, e.line, 2);
        // The lambda carries the index into kEnterButtons, which is what EnterButtonClick and
        // inputs_ use.
        connect(button, &QPushButton::clicked, this, [this, b] { EnterButtonClick(b); });
        buttons_[size_t(b)] = button;
    }

    if (sheet == Sheet::TwoElement) {
        // The phase labels go into group 5 of kCalibrationGroups, spanning the caption and field
        // columns.
        const int g = 5;
        for (const TrimLabel& l : kTwoElementTrimLabels) {
            auto* label = new QLabel(Shown(l.text), boxes[size_t(g)]);
            label->setObjectName(QString::fromLatin1(l.name));
            grids[size_t(g)]->addWidget(label, l.line, 0, 1, 2, Qt::AlignRight);
        }
    }
    for (int t = 0; t < kPowerTrimCount; ++t) {
        const PowerTrim& p = kPowerTrims[size_t(t)];
        if (p.sheet != sheet)
            continue;
        auto* spin = new TrimSpinButton(p.wide, boxes[size_t(p.group)]);
        spin->setObjectName(QString::fromLatin1(p.name));
        spin->setAccessibleName(QString::fromLatin1(p.name));
        grids[size_t(p.group)]->addWidget(spin, p.line, p.wide ? 2 : 3);
        connect(spin, &TrimSpinButton::upClicked, this, [this, t] { PowerTrimClick(t, true); });
        connect(spin, &TrimSpinButton::downClicked, this, [this, t] { PowerTrimClick(t, false); });
        trims_[size_t(t)] = spin;
    }
    // A stretch on the row after the last used one keeps every line at the top of its box.
    for (QGridLayout* grid : grids) {
        if (grid)
            grid->setRowStretch(grid->rowCount(), 1);
    }
    return page;
}

// Save stays off here; ShowCalibrationReadings turns it on once a reading arrives while the
// procedure runs.
QWidget* MetrologyPage::buildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelSetNet"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);

    ApdStatusLight1 = new StatusLamp(panel);
    ApdStatusLight1->setObjectName(QStringLiteral("ApdStatusLight1"));
    // Keeps the lamp's place when it is hidden, so the start button does not move sideways.
    QSizePolicy keep = ApdStatusLight1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ApdStatusLight1->setSizePolicy(keep);
    ApdStatusLight1->bind(&ctx_.engine->lamp1());

    BitBtnSetNet = new QPushButton(tr(kStartCaption), panel);
    BitBtnSetNet->setObjectName(QStringLiteral("BitBtnSetNet"));
    BitBtnSetNet->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    BitBtnSetNet->setMinimumWidth(110);

    BitBtnSeveSetInfo = new QPushButton(panel);
    BitBtnSeveSetInfo->setObjectName(QStringLiteral("BitBtnSeveSetInfo"));
    BitBtnSeveSetInfo->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtnSeveSetInfo->setEnabled(false);

    auto* linkLabel = CaptionFor(tr("Установить связь:"), BitBtnSetNet, panel);
    linkLabel->setObjectName(QStringLiteral("LabelSetNet"));
    auto* saveLabel = CaptionFor(tr("Сохранить изменения:"), BitBtnSeveSetInfo, panel);
    saveLabel->setObjectName(QStringLiteral("LabelSeveSetInfo"));

    row->addWidget(linkLabel);
    row->addWidget(ApdStatusLight1);
    row->addWidget(BitBtnSetNet);
    row->addSpacing(40);
    row->addWidget(saveLabel);
    row->addWidget(BitBtnSeveSetInfo);
    row->addStretch(1);

    connect(BitBtnSetNet, &QPushButton::clicked, this, &MetrologyPage::BitBtnSetNetClick);
    connect(BitBtnSeveSetInfo, &QPushButton::clicked, this, &MetrologyPage::BitBtnSeveSetInfoClick);
    return panel;
}

// The ratio group goes above the calibration tabs.
void MetrologyPage::placeRatioGroup(QWidget* group) {
    column_->insertWidget(0, group);
}

// Replies are dispatched by request code; both write replies ignore their payload, and only the
// flag tells a trim or save from a reference write.
void MetrologyPage::registerHandlers() {
    LinkEngine* engine = ctx_.engine;
    // The reading poll is the engine's own record, the one it falls back to after a refusal.
    engine->setPollSender(this);
    engine->setReplyHandler(this, RequestCode::MetrologySchemeRead,
                            [this](const quint8* r, int n) { onSchemeRead(r, n); });
    engine->setReplyHandler(this, RequestCode::MetrologyRatioRead,
                            [this](const quint8* r, int n) { onRatioRead(r, n); });
    engine->setReplyHandler(this, RequestCode::MetrologyPoll,
                            [this](const quint8* r, int n) { onPoll(r, n); });
    engine->setReplyHandler(this, RequestCode::MetrologyReference,
                            [this](const quint8*, int) { onWriteReply(false); });
    engine->setReplyHandler(this, RequestCode::MetrologyCommand,
                            [this](const quint8*, int) { onWriteReply(true); });
    // A time-out and a refusal end up in the same handler, told apart only by the flag.
    connect(engine, &LinkEngine::timedOut, this, [this] { onExchangeFailed(false); });
    connect(engine, &LinkEngine::exceptionReply, this,
            [this](quint8, const QString&) { onExchangeFailed(true); });
    connect(engine, &LinkEngine::procedureFailureLimit, this, &MetrologyPage::StopMetrology);
}

// ---- Start and stop ---------------------------------------------------------------------

void MetrologyPage::setStartEnabled(bool on) {
    BitBtnSetNet->setEnabled(on);
}

// MetrologyActive is set only by the scheme reply, so a click while the start is still waiting
// sends the scheme read again instead of stopping.
void MetrologyPage::BitBtnSetNetClick() {
    if (ctx_.state->procedures.MetrologyActive) {
        ctx_.engine->timerSetAuto()->setInterval(1000);
        StopMetrology();
        return;
    }
    startMetrology();
}

// wasIdle is taken before the step, so metrologyRunning(true) is emitted once per start, not again
// for a repeated click during Starting.
void MetrologyPage::startMetrology() {
    LinkEngine* engine = ctx_.engine;
    engine->timerSetAuto()->setInterval(1000);
    engine->setCurrentRequest(&schemeRead_);
    const bool wasIdle = state_ == State::Idle;
    inputs_.beginStart();
    // beginStart clears the seen-reading mark, and refreshing now takes every input away until the
    // first poll reply of this start.
    refreshInputs();
    step(Event::StartClick);
    if (wasIdle)
        emit metrologyRunning(true);
    // When the scheme read cannot be sent at all, the start is taken back at once.
    if (!engine->SendInquiryTuning(schemeRead_))
        undoStart();
}

// A start whose scheme read failed has not begun: nothing of it may stay behind.
void MetrologyPage::undoStart() {
    // MetrologyActive and the button's caption are left alone, since only a scheme reply sets
    // them.
    step(Event::StartFailed);
    ctx_.engine->setCurrentRequest(nullptr);
    BitBtnSeveSetInfo->setEnabled(false);
    emit metrologyRunning(false);
}

// Returns at once when idle, so a failure-limit stop after the operator's own stop does nothing
// and emits nothing.
void MetrologyPage::StopMetrology() {
    if (state_ == State::Idle)
        return;
    LinkEngine* engine = ctx_.engine;
    ProcedureState& procedures = ctx_.state->procedures;
    PageControl2or3Elem->setVisible(false);
    BitBtnSetNet->setText(tr(kStartCaption));
    engine->timerSetAuto()->stop();
    procedures.ProcedureFailures = 0;
    procedures.MetrologyActive = false;
    // A write queued but not sent is dropped with the procedure.
    procedures.CalibrationWritePending = false;
    engine->setCurrentRequest(nullptr);
    step(Event::Stop);
    // The ratio group was taken away when the scheme reply arrived.
    emit ratioGroupEnabled(true);
    engine->lamp1().setVisible(false);
    BitBtnSeveSetInfo->setEnabled(false);
    emit metrologyRunning(false);
}

// ---- Replies ------------------------------------------------------------------------------

void MetrologyPage::onSchemeRead(const quint8* reply, int n) {
    // Replies outside Starting are ignored; the reply must hold the word at offset 3 (bytes 3 and
    // 4) plus two more bytes, at least 7 in all.
    if (state_ != State::Starting || n < 5 + 2)
        return;
    BitBtnSetNet->setText(tr(kStopCaption));
    ctx_.state->procedures.MetrologyActive = true;
    const quint16 word = WordAt(reply + 3, 0);
    // Any non-zero word selects the two-element scheme.
    const bool two = word != 0;
    ctx_.state->scheme.TwoElementScheme = two;
    emit schemeRead(word);
    ShowSchemeSheet(two);
    emit ratioGroupEnabled(false);
    // The ratio read becomes current and the sequencing timer is started to send it.
    ctx_.engine->setCurrentRequest(&ratioRead_);
    ctx_.engine->timerSetAuto()->start();
    step(Event::SchemeReply);
}

void MetrologyPage::onRatioRead(const quint8* reply, int n) {
    // Needs four 4-byte values from offset 3 plus two more bytes: 3 + 16 + 2 = 21.
    if (state_ != State::ReadingRatios || n < 3 + 16 + 2)
        return;
    std::array<float, 4> values{};
    for (int k = 0; k < 4; ++k)
        values[size_t(k)] = FloatAt(reply + 3, k).value;  // the marker reads as 0
    // Elements 0 and 2 are what references() later takes as the voltage and current primaries.
    ctx_.state->scheme.RatedValues = values;
    emit ratioBlockRead(QByteArray(reinterpret_cast<const char*>(reply + 3), 16));
    // The tabs appear only now, when both the scheme and the rated values are known.
    PageControl2or3Elem->setVisible(true);
    ShowSchemeSheet(ctx_.state->scheme.TwoElementScheme);
    // Nothing of this page stays current, so the ratio read is not sent again.
    ctx_.engine->setCurrentRequest(nullptr);
    step(Event::RatioReply);
    refreshInputs();
}

void MetrologyPage::onPoll(const quint8* reply, int n) {
    // Accepted in every state but Idle, also while a write is queued.
    if (state_ == State::Idle || n < kMeasuredBlockReplyLength)
        return;
    ShowCalibrationReadings(reply + 3, n - 3);
    // A write queued while this poll was under way goes out next.
    if (!ctx_.state->procedures.CalibrationWritePending)
        ctx_.engine->setCurrentRequest(nullptr);
    step(Event::PollReply);
}

// Clears the pending mark first, so a later poll reply no longer leaves a write current.
void MetrologyPage::onWriteReply(bool command) {
    if (state_ == State::Idle)
        return;
    ctx_.state->procedures.CalibrationWritePending = false;
    SetCalibrationInputsEnabled(true);
    ctx_.engine->setCurrentRequest(nullptr);
    if (command) {
        // The transducer may still be busy storing or trimming when the next request comes.
        ctx_.engine->timerWaitAnsw()->setInterval(LinkEngine::kLongReplyTimeoutMs);
        // After a trim or save the sequencing timer is started again and the reply wait keeps its
        // long interval.
        ctx_.engine->timerSetAuto()->start();
    }
    step(Event::WriteReply);
}

// A time-out or a refusal. The engine has already cleared the pending write and, for a
// refusal of anything but a write, made the reading poll current.
void MetrologyPage::onExchangeFailed(bool refused) {
    // The code of the request that failed decides which case applies.
    const RequestCode code = ctx_.engine->outstandingCode();
    if (state_ == State::Starting && code == RequestCode::MetrologySchemeRead) {
        undoStart();
        return;
    }
    // Inputs come back on for any failure, even when the page is idle.
    SetCalibrationInputsEnabled(true);
    if (state_ == State::Idle)
        return;
    if (code == RequestCode::MetrologyCommand && state_ == State::WriteQueued) {
        // A trim or save stopped the sequencing timer before it went out; without this the
        // procedure would send nothing more. The trim is not repeated: the operator sees the
        // reading and decides.
        ctx_.engine->setCurrentRequest(nullptr);
        ctx_.engine->timerSetAuto()->start();
        step(Event::WriteDropped);
        return;
    }
    // A reference write refused twice: the engine is back on the reading poll.
    if (refused && state_ == State::WriteQueued &&
        ctx_.engine->currentRequest() == ctx_.engine->pollRecord())
        step(Event::WriteDropped);
}

// Each row takes its value from the block at its catalogue index; a row with a button and a usable
// reference also sets that button's allowance, for example a voltage nominal of 100.0 allows it at
// a reading of 65.0 and forbids it at 55.0.
void MetrologyPage::ShowCalibrationReadings(const quint8* block, int length) {
    if (block == nullptr || length < kMeasuredBlockDataLength)
        return;
    const References refs = references();
    const QLocale numbers = locale();
    // Marked before the rows are judged, so the refresh at the end can offer inputs on the very
    // first reading.
    inputs_.readingArrived();
    for (int i = 0; i < kCalibrationRowCount; ++i) {
        const CalibrationRow& row = kCalibrationRows[size_t(i)];
        const RowUpdate u = UpdateCalibrationRow(row, FloatAt(block, row.parameter).value, refs);
        if (u.buttonAllowed)
            inputs_.setAllowed(row.button, *u.buttonAllowed);
        // Kept undivided for entryText, while the field shows the divided text.
        shown_[size_t(i)] = u.shown;
        showValue(fields_[size_t(i)], FormatCalibrationValue(u.shown, numbers));
    }
    if (state_ != State::Idle)
        BitBtnSeveSetInfo->setEnabled(true);
    refreshInputs();
}

// ---- Inputs -------------------------------------------------------------------------------

References MetrologyPage::references() const {
    const SchemeState& s = ctx_.state->scheme;
    return ReferencesFor(s.RatedValues[0], s.RatedValues[2], s.TwoElementScheme);
}

// The nominals are always derived from the scheme state, so only the enabled states need
// refreshing.
void MetrologyPage::refreshReferences() {
    refreshInputs();
}

void MetrologyPage::SetCalibrationInputsEnabled(bool on) {
    inputs_.setEnabled(on);
    refreshInputs();
}

// Sets each "Ввод" button from inputs_ and the current nominals, and every trim from the one
// shared trim state.
void MetrologyPage::refreshInputs() {
    const References refs = references();
    for (int b = 0; b < kEnterButtonCount; ++b)
        buttons_[size_t(b)]->setEnabled(inputs_.buttonEnabled(b, refs));
    for (TrimSpinButton* t : trims_)
        t->setEnabled(inputs_.trimsEnabled());
}

// Every input handler checks this again, so a click that slips past a disabled widget is ignored
// before polling starts or after a stop.
bool MetrologyPage::accepting() const {
    return (state_ == State::Polling || state_ == State::WriteQueued) && inputs_.readingSeen();
}

// Shows exactly one tab and selects it, its index being the Sheet value.
void MetrologyPage::ShowSchemeSheet(bool twoElement) {
    PageControl2or3Elem->setTabVisible(int(Sheet::TwoElement), twoElement);
    PageControl2or3Elem->setTabVisible(int(Sheet::ThreeElement), !twoElement);
    PageControl2or3Elem->setCurrentIndex(int(twoElement ? Sheet::TwoElement : Sheet::ThreeElement));
}

void MetrologyPage::EnterButtonClick(int button) {
    if (button < 0 || button >= kEnterButtonCount || !accepting())
        return;
    const EnterButton& b = kEnterButtons[size_t(button)];
    // The nominal as it is now: the ratio group may have been read since the start.
    const float value = references().of(b.nominal);
    // An unusable nominal, such as 0 from the no-information marker, is never written.
    if (!Usable(value))
        return;
    QueueReferenceWrite(b.referenceNumber, value);
}

bool MetrologyPage::QueueReferenceWrite(int referenceNumber, float value) {
    // Reference numbers are limited to 0 through 8.
    if (!accepting() || referenceNumber < 0 || referenceNumber > 8)
        return false;
    // The reply to a write carries no value: a second write put in place of one still
    // unconfirmed would be taken as written by the first one's reply, and the first would be
    // lost without a word. A write that timed out may be replaced.
    if (state_ == State::WriteQueued && ctx_.state->procedures.CalibrationWritePending) {
        messagebox::Show(Shown(kPreviousWritePending), this);
        return false;
    }
    // The factory leaves the sender to the page, so it is set again after each rebuild.
    referenceWrite_ = ReferenceWrite(referenceNumber, value);
    referenceWrite_.Sender = this;
    ctx_.engine->setCurrentRequest(&referenceWrite_);
    // This mark keeps onPoll from clearing the write while a poll is under way, so the write goes
    // out next.
    ctx_.state->procedures.CalibrationWritePending = true;
    SetCalibrationInputsEnabled(false);
    step(Event::WriteQueued);
    return true;
}

// Unlike a reference write it is queued even when an earlier write is still pending, taking that
// write's place as the current request.
void MetrologyPage::queueCommand(const RequestRecord& r) {
    command_ = r;
    command_.Sender = this;
    ctx_.engine->setCurrentRequest(&command_);
    ctx_.state->procedures.CalibrationWritePending = true;
    SetCalibrationInputsEnabled(false);
    step(Event::WriteQueued);
}

namespace {
// The trims and the save address the transducer themselves; a record without an address would
// be refused at the tick after the timer had already stopped for it.
std::optional<quint16> commandSlave(LinkEngine* engine, QWidget* parent) {
    const std::optional<int> address = engine->setupAddress();
    // Only the low byte is checked: 0x0100 is refused, 0x0001 is accepted, and the whole value is
    // passed on.
    if (!address || (*address & 0xFF) == 0) {
        messagebox::ShowError(linktext::NoAddress(), parent);
        return std::nullopt;
    }
    return quint16(*address);
}
}  // namespace

void MetrologyPage::PowerTrimClick(int trim, bool up) {
    if (trim < 0 || trim >= kPowerTrimCount || !accepting())
        return;
    const std::optional<quint16> slave = commandSlave(ctx_.engine, this);
    if (!slave)
        return;
    // The table's step selects the phase and button; the arrow selects the register it is written
    // to.
    queueCommand(PowerTrimWrite(up, kPowerTrims[size_t(trim)].step, *slave));
}

void MetrologyPage::BitBtnSeveSetInfoClick() {
    if (!accepting())
        return;
    const std::optional<quint16> slave = commandSlave(ctx_.engine, this);
    if (!slave)
        return;
    queueCommand(CalibrationSave(*slave));
    // Saving may take the transducer long, so the reply wait is lengthened for this write.
    ctx_.engine->timerWaitAnsw()->setInterval(LinkEngine::kLongReplyTimeoutMs);
}

// ---- Typed values -------------------------------------------------------------------------

void MetrologyPage::SendInfoToForm2(int row) {
    if (row < 0 || row >= kCalibrationRowCount || !accepting())
        return;
    const CalibrationRow& r = kCalibrationRows[size_t(row)];
    if (r.referenceNumber == kNoReferenceNumber)
        return;
    // Remembered for AcceptEnteredValue, which the entry dialog calls back later.
    clickedRow_ = row;
    // The dialog position comes from the row's table entry, measured from the window's top-left.
    emit readingDoubleClicked(row, QPoint(r.dialogX, r.dialogY));
}

bool MetrologyPage::AcceptEnteredValue(float value) {
    return WriteEnteredValue(clickedRow_, value);
}

bool MetrologyPage::WriteEnteredValue(int row, float value) {
    // Non-finite typed values are refused before any write is queued.
    if (row < 0 || row >= kCalibrationRowCount || !accepting() || !std::isfinite(value))
        return false;
    const int k = kCalibrationRows[size_t(row)].referenceNumber;
    if (k == kNoReferenceNumber)
        return false;
    return QueueReferenceWrite(k, value);
}

// Gives the undivided digits of the last shown reading, the base for a value to be typed.
QString MetrologyPage::entryText(int row) const {
    if (row < 0 || row >= kCalibrationRowCount)
        return {};
    return CalibrationEntryText(shown_[size_t(row)], locale());
}

bool MetrologyPage::eventFilter(QObject* watched, QEvent* event) {
    // A double click on any reading field is consumed, even when SendInfoToForm2 then refuses it;
    // all other events pass on.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < kCalibrationRowCount; ++i) {
            if (fields_[size_t(i)] == watched) {
                SendInfoToForm2(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Every change of state goes through here; the trace is written only when the state actually
// changes.
void MetrologyPage::step(Event e) {
    const State before = state_;
    state_ = Next(state_, e);
    if (state_ != before)
        qCDebug(lcMetrology) << "metrology" << StateName(before) << "->" << StateName(state_);
}

/*
 * Builds and runs the group of the connection scheme and the four transformer ratios: a scheme
 * selector, paired editable selectors for primary and secondary voltage and current, read and
 * write buttons, and a progress bar. A read sends the scheme request; its reply selects the scheme
 * and starts the ratio read, whose reply fills the four texts. A write first turns the texts into
 * a plan, then walks the step tables of ratios. After each Send the chain resumes only when the
 * reply of the awaited code arrives, with the table that follows that code. The plan and the
 * counter chain_ decide whether a late pause or reply still belongs to the running chain; a
 * time-out or exception reply ends it.
 */
#include "settings/ratiogroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "link/engine.h"
#include "link/timer.h"
#include "measure/catalogue.h"
#include "settings/mainparameters.h"
#include "widgets/messagebox.h"

namespace {

// The box is parented to the group at once; ratioBox later moves it into its own group box.
QComboBox* namedCombo(const char* name, bool editable, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    // A typed value is a value, not a new list item.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text, so a unit such as ", A" is never taken as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One "primary / secondary, unit" row in a group of its own.
QGroupBox* ratioBox(const char* name, const QString& title, QComboBox* primary,
                    QComboBox* secondary, const char* slashName, const char* unitName,
                    const QString& unit, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 4, 6, 6);
    // The selectors were created with the group as parent. They move into the new box so that its
    // row layout places them.
    primary->setParent(box);
    secondary->setParent(box);
    primary->setAccessibleName(title + RatioGroup::tr(", первичное"));
    secondary->setAccessibleName(title + RatioGroup::tr(", вторичное"));
    primary->setMinimumWidth(100);
    secondary->setMinimumWidth(70);
    row->addWidget(primary, 1);
    auto* slash = namedLabel(slashName, QStringLiteral("/"), box);
    slash->setBuddy(secondary);
    row->addWidget(slash);
    row->addWidget(secondary, 1);
    row->addWidget(namedLabel(unitName, unit, box));
    return box;
}

}  // namespace

RatioGroup::RatioGroup(const PageContext& ctx, QWidget* parent)
    : QGroupBox(parent),
      ctx_(ctx),
      schemeRead_(PreparedRecord(RequestCode::SchemeRead, this)),
      ratioRead_(PreparedRecord(RequestCode::RatioRead, this)),
      writeRecord_(PreparedRecord(RequestCode::SchemeWrite, this)) {
    // The engine and the shared state are used below without null checks; debug builds stop here
    // if either is missing.
    Q_ASSERT(ctx_.engine && ctx_.state);
    setObjectName(QStringLiteral("GroupBoxNetSchKp"));
    // Controls come before the reply handlers, which reach the selectors.
    buildControls();
    registerReplies();

    // A failed or refused exchange ends a write chain; the window gives the group back.
    connect(ctx_.engine, &LinkEngine::timedOut, this, &RatioGroup::endChain);
    connect(ctx_.engine, &LinkEngine::exceptionReply, this, &RatioGroup::endChain);
}

void RatioGroup::buildControls() {
    ComboBoxSetSch = namedCombo("ComboBoxSetSch", false, ratios::SchemeItems(), this);
    ComboBoxSetSch->setCurrentIndex(ratios::kStartupSchemeItem);
    ComboBoxSetSch->setAccessibleName(tr("Схема подключения"));
    ComboBoxMaxValU = namedCombo("ComboBoxMaxValU", true, ratios::StartupVoltageItems(), this);
    ComboBoxMaxValU_ = namedCombo("ComboBoxMaxValU_", true, ratios::SecondaryVoltageItems(), this);
    ComboBoxMaxValI = namedCombo("ComboBoxMaxValI", true, ratios::CurrentItems(), this);
    ComboBoxMaxValI_ = namedCombo("ComboBoxMaxValI_", true, ratios::SecondaryCurrentItems(), this);
    // The startup texts are set after the items, so they stand as edit text whether or not a list
    // item matches them.
    ComboBoxMaxValU->setEditText(QString::fromLatin1(ratios::kStartupVoltageText));
    ComboBoxMaxValU_->setEditText(QString::fromLatin1(ratios::kStartupVoltageText));
    ComboBoxMaxValI->setEditText(QString::fromLatin1(ratios::kStartupCurrentText));
    ComboBoxMaxValI_->setEditText(QString::fromLatin1(ratios::kStartupCurrentText));

    auto* schemeBox = new QGroupBox(tr("Схема подключения"), this);
    schemeBox->setObjectName(QStringLiteral("GroupBoxScheme"));
    auto* schemeRow = new QHBoxLayout(schemeBox);
    schemeRow->setContentsMargins(6, 4, 6, 6);
    ComboBoxSetSch->setParent(schemeBox);
    ComboBoxSetSch->setMinimumWidth(150);
    schemeRow->addWidget(ComboBoxSetSch, 1);

    QGroupBox* voltageBox =
        ratioBox("GroupBoxRatioU", tr("Коефф. преобразования напряжения"), ComboBoxMaxValU,
                 ComboBoxMaxValU_, "LabelSlashU", "LabelUnitU", tr(", B"), this);
    QGroupBox* currentBox =
        ratioBox("GroupBoxRatioI", tr("Коефф. преобразования тока"), ComboBoxMaxValI,
                 ComboBoxMaxValI_, "LabelSlashI", "LabelUnitI", tr(", A"), this);

    BitBtnReadSchKp = new QPushButton(tr("Прочитать  "), this);
    BitBtnReadSchKp->setObjectName(QStringLiteral("BitBtnReadSchKp"));
    BitBtnSaveSchKp = new QPushButton(tr("Записать  "), this);
    BitBtnSaveSchKp->setObjectName(QStringLiteral("BitBtnSaveSchKp"));
    sProgressBarSchKp = new QProgressBar(this);
    sProgressBarSchKp->setObjectName(QStringLiteral("sProgressBarSchKp"));
    sProgressBarSchKp->setRange(0, 100);
    sProgressBarSchKp->setValue(0);
    sProgressBarSchKp->setTextVisible(false);
    sProgressBarSchKp->setVisible(false);
    // The bar comes and goes during a write; the group keeps its height meanwhile.
    QSizePolicy keep = sProgressBarSchKp->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    sProgressBarSchKp->setSizePolicy(keep);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(schemeBox, 2);
    row->addWidget(voltageBox, 3);
    row->addWidget(currentBox, 3);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtnReadSchKp);
    buttons->addWidget(BitBtnSaveSchKp);
    row->addLayout(buttons);
    outer->addLayout(row);
    outer->addWidget(sProgressBarSchKp);

    // activated fires only on the operator's choice, not on setCurrentIndex, so SelectScheme after
    // a read does not convert the voltage texts.
    connect(ComboBoxSetSch, &QComboBox::activated, this, &RatioGroup::ComboBoxSetSchChange);
    connect(BitBtnReadSchKp, &QPushButton::clicked, this, &RatioGroup::BitBtnReadSchKpClick);
    connect(BitBtnSaveSchKp, &QPushButton::clicked, this, &RatioGroup::BitBtnSaveSchKpClick);
}

void RatioGroup::registerReplies() {
    LinkEngine* engine = ctx_.engine;
    engine->setReplyHandler(this, RequestCode::SchemeRead, [this](const quint8* reply, int n) {
        // The scheme word follows three leading bytes, so fewer than five bytes hold no whole
        // word. Such a reply is dropped, and the ratio read never starts.
        if (n < 5)
            return;
        SelectScheme(WordAt(reply + 3, 0));
        // The voltage list follows the scheme just read. PrevScheme records that the texts now
        // belong to it, so a later operator change converts from this scheme.
        setVoltageItems(ratios::VoltageItems(schemeItem()));
        PrevScheme = schemeItem();
        // The ratio read becomes the engine's current request and the auto timer is started; the
        // RatioRead reply stops that timer again.
        ctx_.engine->setCurrentRequest(&ratioRead_);
        ctx_.engine->timerSetAuto()->start();
    });
    engine->setReplyHandler(this, RequestCode::RatioRead, [this](const quint8* reply, int n) {
        ctx_.engine->timerSetAuto()->stop();
        // Everything past the three leading bytes is passed on; ShowRatioBlock itself rejects a
        // short area.
        if (n > 3)
            ShowRatioBlock(reply + 3, n - 3);
    });
    // All six write codes share one handler; continueChain drops a reply that is not the one
    // awaited.
    for (RequestCode code :
         {RequestCode::SchemeWrite, RequestCode::RatedValue1, RequestCode::RatedValue2,
          RequestCode::RatedValue3, RequestCode::RatedValue4, RequestCode::RatioStore}) {
        engine->setReplyHandler(this, code,
                                [this, code](const quint8*, int) { continueChain(code); });
    }
}

void RatioGroup::SetRatioGroupEnabled(bool on) {
    // Each button's own flag is set as well. A button disabled on its own would stay off when only
    // the group is enabled again.
    setEnabled(on);
    BitBtnSaveSchKp->setEnabled(on);
    BitBtnReadSchKp->setEnabled(on);
}

void RatioGroup::hideProgressBar() {
    sProgressBarSchKp->setVisible(false);
}

int RatioGroup::schemeItem() const {
    // Any index other than the two-element item, -1 included, counts as three-element.
    return ComboBoxSetSch->currentIndex() == ratios::kTwoElementItem ? ratios::kTwoElementItem
                                                                     : ratios::kThreeElementItem;
}

ratios::VoltageTexts RatioGroup::voltageTexts() const {
    return {ComboBoxMaxValU->currentText(), ComboBoxMaxValU_->currentText()};
}

void RatioGroup::setVoltageTexts(const ratios::VoltageTexts& texts) {
    ComboBoxMaxValU->setEditText(texts.primary);
    ComboBoxMaxValU_->setEditText(texts.secondary);
}

// The text shown survives the new list; the item it matches, if any, becomes the current one.
void RatioGroup::setVoltageItems(const QStringList& items) {
    // The text is saved first, because clear() would empty the edit field.
    const QString text = ComboBoxMaxValU->currentText();
    // Signals are blocked, so the rebuild does not reach listeners as a change of selection or
    // text.
    const QSignalBlocker quiet(ComboBoxMaxValU);
    ComboBoxMaxValU->clear();
    ComboBoxMaxValU->addItems(items);
    // findText gives -1 for a text not in the list, which leaves no item current. The edit text is
    // put back afterwards because setCurrentIndex replaces it.
    ComboBoxMaxValU->setCurrentIndex(ComboBoxMaxValU->findText(text));
    ComboBoxMaxValU->setEditText(text);
}

void RatioGroup::SelectScheme(quint16 registerWord) {
    // Any nonzero register word selects the two-element scheme.
    const int item = ratios::SchemeItemOf(registerWord);
    ComboBoxSetSch->setCurrentIndex(item);
    // The shared scheme flag follows the selection here, not in ApplyScheme.
    ctx_.state->scheme.TwoElementScheme = item == ratios::kTwoElementItem;
}

bool RatioGroup::ShowRatioBlock(const quint8* block, int length) {
    const std::optional<ratios::RatedValues> values = ratios::DecodeRatioBlock(block, length);
    if (!values)
        return false;
    // The shared state keeps the decoded values as read, not the scaled texts.
    ctx_.state->scheme.RatedValues = *values;
    const std::array<QString, 4> texts = ratios::RatioTexts(*values, locale());
    ComboBoxMaxValU->setEditText(texts[0]);
    ComboBoxMaxValU_->setEditText(texts[1]);
    ComboBoxMaxValI->setEditText(texts[2]);
    ComboBoxMaxValI_->setEditText(texts[3]);
    emit ratedValuesChanged();
    return true;
}

void RatioGroup::ApplyScheme() {
    const int item = schemeItem();
    emit schemeApplied(item == ratios::kTwoElementItem);
    // The texts are snapped before the list is replaced, so setVoltageItems keeps the snapped text
    // and matches it to an item of the new list.
    setVoltageTexts(ratios::SnapForScheme(voltageTexts(), item, locale()));
    setVoltageItems(ratios::VoltageItems(item));
    PrevScheme = item;
}

void RatioGroup::ComboBoxSetSchChange() {
    const int item = schemeItem();
    // The texts are converted from the scheme they belong to (PrevScheme) to the new one, then
    // snapped by ApplyScheme. For example, going from three- to two-element, 57.74 × √3 ≈ 100.008
    // falls in the 99.8 to 100.2 window and becomes "100". Choosing the item the texts already
    // belong to converts nothing.
    setVoltageTexts(ratios::ConvertForScheme(voltageTexts(), PrevScheme, item, locale()));
    ApplyScheme();
    PrevScheme = item;
}

// The texts are emptied only once the read has gone out: a read that could not be sent must not
// cost the operator the values on screen.
void RatioGroup::BitBtnReadSchKpClick() {
    if (!ctx_.engine->SendInquiryTuning(schemeRead_))
        return;
    // Only the voltage texts are emptied; the current texts stay until the ratio reply replaces
    // them.
    ComboBoxMaxValU->setEditText(QString());
    ComboBoxMaxValU_->setEditText(QString());
}

// All four values are checked and taken before the first request: a text that is no number
// would otherwise stop the chain halfway, with the scheme already written and the group left
// disabled, and a text changed during the chain would be written in its new form.
void RatioGroup::BitBtnSaveSchKpClick() {
    // A second click during a chain is ignored, and the scheme selector must pass CheckSelection.
    if (writing() || !CheckSelection(ComboBoxSetSch, this))
        return;
    const std::array<QString, 4> texts = {
        ComboBoxMaxValU->currentText(),
        ComboBoxMaxValU_->currentText(),
        ComboBoxMaxValI->currentText(),
        ComboBoxMaxValI_->currentText(),
    };
    plan_ = ratios::PlanRatioWrite(schemeItem(), texts, locale());
    if (!plan_) {
        messagebox::Show(mainparamtext::Shown(kIncorrectInformation), this);
        return;
    }
    // A new chain number silences the pause continuations of any earlier chain.
    ++chain_;
    SetRatioGroupEnabled(false);
    sProgressBarSchKp->setValue(0);
    sProgressBarSchKp->setVisible(true);
    emit writingChanged(true);
    runSteps(ratios::WriteStart(), 0);
}

void RatioGroup::runSteps(std::span<const ratios::WriteStep> steps, size_t from) {
    using ratios::StepKind;
    for (size_t i = from; i < steps.size(); ++i) {
        const ratios::WriteStep& step = steps[i];
        switch (step.kind) {
            case StepKind::Status:
                emit statusMessage(ratios::Shown(step.text));
                break;
            case StepKind::Progress:
                sProgressBarSchKp->setValue(step.value);
                break;
            case StepKind::Pause: {
                // The link is held meanwhile: no tick sends and a reply waits for the end.
                const QPointer<RatioGroup> self(this);
                const quint32 chain = chain_;
                ctx_.engine->pause(step.value, [self, chain, steps, i] {
                    if (self && self->writing() && self->chain_ == chain)
                        self->runSteps(steps, i + 1);
                });
                // The rest of the table runs from the continuation, not from this loop.
                return;
            }
            case StepKind::Send:
                if (!sendStep(step)) {
                    // Nothing went out (the reason has been reported): nothing will answer.
                    endChain();
                    // endChain does not enable the group again. The buttons come back here because
                    // no reply or time-out will follow.
                    SetRatioGroupEnabled(true);
                    return;
                }
                break;
            case StepKind::Finish:
                // With the plan reset, writing() is false, so a stray write reply is dropped from
                // here on.
                plan_.reset();
                SetRatioGroupEnabled(true);
                hideProgressBar();
                emit writingChanged(false);
                ctx_.engine->notify(ratios::Shown(ratios::kWrittenMessage));
                break;
        }
    }
}

bool RatioGroup::sendStep(const ratios::WriteStep& step) {
    LinkTimer* timeout = ctx_.engine->timerWaitAnsw();
    // The record is rebuilt from the plan for each step. The slave address falls back to 0 when
    // the engine has none.
    writeRecord_ =
        ratios::WriteRequest(step.code, *plan_, ctx_.engine->setupAddress().value_or(0), this);
    awaited_ = step.code;
    if (step.longTimeout)
        timeout->setInterval(LinkEngine::kLongReplyTimeoutMs);
    // The code's table entry decides between the multi-register write and the single-register
    // write.
    const bool sent = CodeInfo(step.code).op == SendOp::Write16
                          ? ctx_.engine->SendInquiryWrite16(writeRecord_)
                          : ctx_.engine->SendInquiryWrite06(writeRecord_);
    if (!sent)
        timeout->setInterval(LinkEngine::kReplyTimeoutMs);
    return sent;
}

void RatioGroup::continueChain(RequestCode replied) {
    // A reply outside a chain, or for another step (such as a late RatedValue1 reply while
    // RatedValue2 is awaited), is dropped.
    if (!writing() || replied != awaited_)
        return;
    runSteps(ratios::WriteStepsAfter(replied), 0);
}

// Every time-out and every exception reply hides the bar, whoever's request it was.
void RatioGroup::endChain() {
    // Only a running chain is ended and announced. Bumping chain_ makes its pending pause do
    // nothing, while a time-out of some other request only hides the bar.
    if (plan_) {
        plan_.reset();
        ++chain_;
        emit writingChanged(false);
    }
    hideProgressBar();
}

/*
 * Builds the main-parameter settings page and runs its exchanges through the link engine, which
 * hands each reply to the handler registered for its request code. A read is a chain of two steps.
 * The Read button sends the main-parameter request. Its reply fills the fields and makes the
 * displayed-parameter record the engine's current request for the sequencing timer. That second
 * reply fills the indicator selectors and stops the timer. Each write button sends one register
 * through writeWord, and afterSingleWrite turns the confirmation into signals. The indicator
 * selectors are written as one block. The three number edits are checked on typing and on focus
 * changes, using text kept in the shared ctx_.state.
 */
#include "settings/mainparameterpage.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/portsettings.h"
#include "link/engine.h"
#include "link/timer.h"
#include "measure/catalogue.h"
#include "widgets/caption.h"
#include "widgets/messagebox.h"
#include "widgets/valuelabel.h"

namespace {

// A second single write clicked while the first is still unconfirmed.
const char* const kWriteOutstanding = QT_TRANSLATE_NOOP(
    "MainParameterPage",
    " Предыдущая запись еще не подтверждена прибором !\nПовторите запись после ответа.");

// The page shares the window with the link group above it; larger default fonts would push the
// groups out of it.
constexpr int kMaxPointSize = 9;
// Pixel widths: the pick lists use kFieldWidth as a minimum and the number edits use it as a fixed
// width.
constexpr int kFieldWidth = 110;
constexpr int kStaticTextWidth = 140;
constexpr int kIndicatorSelectorWidth = 260;

// A sunken, framed label for a value read from the device; the operator can select its text with
// the mouse but cannot edit it.
QLabel* staticText(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(kStaticTextWidth);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* writeButton(const char* name, QWidget* parent) {
    auto* b = new QPushButton(MainParameterPage::tr("Запись"), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Index -1 shows nothing until a reply fills the list. A write clicked before that passes -1 to
// SpeedValue or SelectionValue.
QComboBox* pickList(const char* name, const QStringList& items, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setMinimumWidth(kFieldWidth);
    return c;
}

QLineEdit* numberEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(kFieldWidth);
    return e;
}

QGroupBox* group(const char* name, const QString& title, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// One row of a settings group: caption, field, its write button.
void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
            QPushButton* button) {
    // Column 0 holds the caption made for the field, column 1 the field and column 2 its write
    // button.
    grid->addWidget(CaptionFor(caption, field, grid->parentWidget()), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(button, row, 2);
}

// The item an editable parameter selector stands on: typed text that names no item is no
// selection, whatever item was chosen before.
int selectedItem(const QComboBox* box) {
    // Example: the box stands on item 2, and the operator types the exact text of item 4. Item 2's
    // text no longer matches, so findText returns 4. Text that names no item gives -1.
    const int i = box->currentIndex();
    if (i >= 0 && box->itemText(i) == box->currentText())
        return i;
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

}  // namespace

MainParameterPage::MainParameterPage(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), engine_(ctx.engine) {
    setObjectName(QStringLiteral("TSSetParam"));
    // Each record is prepared once for its request code and kept for the page's life, because the
    // engine is handed pointers to these members.
    readRecord_ = PreparedRecord(RequestCode::MainParameters, this);
    setupReadRecord_ = PreparedRecord(RequestCode::IndicatorSetup, this);
    writeRecord_ = PreparedRecord(RequestCode::MainParameterWrite, this);
    blockWriteRecord_ = PreparedRecord(RequestCode::SetupBlockWrite, this);
    // The block record points at blockWords_, so a block write only has to fill that array before
    // sending.
    blockWriteRecord_.WordValues = blockWords_.data();
    // Every indicator line carries code -1 until a displayed-parameter block is decoded into
    // indicatorSetup_.
    for (int i = 0; i < kIndicatorLines; ++i)
        indicatorSetup_[size_t(i)].code = -1;
    // Controls come first because the engine connections in wireLink use BitBtnSaveIndParam.
    buildControls();
    wireLink();
}

MainParameterPage::~MainParameterPage() {
    // The sequencing timer must not send a record that is gone.
    if (engine_ && engine_->currentRequest() == &setupReadRecord_)
        engine_->setCurrentRequest(nullptr);
}

void MainParameterPage::buildControls() {
    // The font is only ever reduced, never enlarged.
    if (font().pointSize() > kMaxPointSize) {
        QFont f = font();
        f.setPointSize(kMaxPointSize);
        setFont(f);
    }
    // The page shares the window's fixed height with the link group above its tabs: tight
    // margins keep the indicator-line selectors at their full height.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);

    // Information read from the device.
    auto* info = group("GroupBoxInfo", QString(), this);
    auto* infoGrid = new QGridLayout(info);
    StaticTextVersPrg = staticText("StaticTextVersPrg", info);
    StaticTextNumMeasureParam = staticText("StaticTextNumMeasureParam", info);
    StaticTextSchInp = staticText("StaticTextSchInp", info);
    StaticTextVersDev = staticText("StaticTextVersDev", info);
    infoGrid->addWidget(CaptionFor(tr("Версия программы:"), StaticTextVersPrg, info), 0, 0);
    infoGrid->addWidget(StaticTextVersPrg, 0, 1);
    infoGrid->addWidget(
        CaptionFor(tr("Количество измеряемых параметров:"), StaticTextNumMeasureParam, info), 1, 0);
    infoGrid->addWidget(StaticTextNumMeasureParam, 1, 1);
    infoGrid->addWidget(CaptionFor(tr("Схема подключения:"), StaticTextSchInp, info), 2, 0);
    infoGrid->addWidget(StaticTextSchInp, 2, 1);
    // An empty column 2 at least 40 pixels wide separates the two caption and value pairs. The
    // stretch in column 5 keeps them at the left.
    infoGrid->setColumnMinimumWidth(2, 40);
    infoGrid->addWidget(CaptionFor(tr("Версия прибора:"), StaticTextVersDev, info), 0, 3);
    infoGrid->addWidget(StaticTextVersDev, 0, 4);
    infoGrid->setColumnStretch(5, 1);
    column->addWidget(info);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->setSpacing(8);

    auto* link = group("GroupBoxLinkSettings", tr("Настройки канала связи"), this);
    auto* linkGrid = new QGridLayout(link);
    EditReadLog = numberEdit("EditReadLog", link);
    BitBtnWriteLog = writeButton("BitBtnWriteLog", link);
    // The baud list uses PortSettings' item order, so the baudItemIndex() applied after a read
    // selects the matching entry.
    ComboBoxBaud3 = pickList("ComboBoxBaud3", PortSettings::kBaudItems, link);
    BitBtnWriteBaud = writeButton("BitBtnWriteBaud", link);
    // The parity texts are shown through ShownItems, but the indices stay those of
    // PortSettings::kParityItems, which parityIndex() relies on.
    ComboBoxPar3 =
        pickList("ComboBoxPar3", mainparamtext::ShownItems(PortSettings::kParityItems), link);
    BitBtnWritePar = writeButton("BitBtnWritePar", link);
    addRow(linkGrid, 0, tr("Логический номер"), EditReadLog, BitBtnWriteLog);
    addRow(linkGrid, 1, tr("Скорость"), ComboBoxBaud3, BitBtnWriteBaud);
    addRow(linkGrid, 2, tr("Паритет"), ComboBoxPar3, BitBtnWritePar);
    settingsRow->addWidget(link);

    auto* params = group("GroupBoxParameters", tr("Настройка параметров"), this);
    auto* paramGrid = new QGridLayout(params);
    EditNumDev = numberEdit("EditNumDev", params);
    BitBtnSaveNumDev = writeButton("BitBtnSaveNumDev", params);
    EditReadYear = numberEdit("EditReadYear", params);
    BitBtnWriteYear = writeButton("BitBtnWriteYear", params);
    ComboBoxBrightness = pickList("ComboBoxBrightness", BrightnessItemsShown(), params);
    BitBtnWriteBrightness = writeButton("BitBtnWriteBrightness", params);
    addRow(paramGrid, 0, tr("Номер прибора"), EditNumDev, BitBtnSaveNumDev);
    addRow(paramGrid, 1, tr("Год выпуска"), EditReadYear, BitBtnWriteYear);
    addRow(paramGrid, 2, tr("Яркость"), ComboBoxBrightness, BitBtnWriteBrightness);
    settingsRow->addWidget(params);
    settingsRow->addStretch(1);
    column->addLayout(settingsRow);

    auto* shown = group("GroupBoxIndParam", tr("Отображаемые параметры"), this);
    auto* shownRow = new QHBoxLayout(shown);
    auto* names = group("GroupBoxIndParamName", tr("Наименование"), shown);
    auto* namesGrid = new QGridLayout(names);
    const QStringList items = ParameterItemTexts();
    for (int i = 0; i < kIndicatorLines; ++i) {
        // Each box is editable with NoInsert, so typed text never becomes an item. selectedItem
        // resolves it when the block is saved.
        auto* box = new QComboBox(names);
        box->setObjectName(QStringLiteral("ComboBoxIndParam%1").arg(i));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        box->setCurrentIndex(0);
        box->setMinimumWidth(kIndicatorSelectorWidth);
        ComboBoxIndParam[size_t(i)] = box;
        // The caption numbers lines from 1, while the object names count from 0.
        QLabel* caption = CaptionFor(tr("Строка индикатора %1").arg(i + 1), box, names);
        caption->setObjectName(QStringLiteral("LabelIndParam%1").arg(i));
        namesGrid->addWidget(caption, 0, i);
        namesGrid->addWidget(box, 1, i);
    }
    shownRow->addWidget(names);
    BitBtnSaveIndParam = writeButton("BitBtnSaveIndParam", shown);
    // The save button starts disabled. An operator change of a selector or the end of any exchange
    // enables it.
    BitBtnSaveIndParam->setEnabled(false);
    shownRow->addWidget(BitBtnSaveIndParam, 0, Qt::AlignBottom);
    shownRow->addStretch(1);
    column->addWidget(shown);
    column->addStretch(1);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelMainParam"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(6, 4, 6, 4);
    BitBtnMainParam = new QPushButton(tr("     Читать"), panel);
    BitBtnMainParam->setObjectName(QStringLiteral("BitBtnMainParam"));
    BitBtnMainParam->setMinimumWidth(120);
    panelRow->addWidget(BitBtnMainParam);
    panelRow->addStretch(1);
    column->addWidget(panel);

    connect(BitBtnMainParam, &QPushButton::clicked, this, &MainParameterPage::BitBtnMainParamClick);
    connect(BitBtnWriteLog, &QPushButton::clicked, this, &MainParameterPage::BitBtnWriteLogClick);
    connect(BitBtnWriteBaud, &QPushButton::clicked, this, &MainParameterPage::BitBtnWriteBaudClick);
    connect(BitBtnWritePar, &QPushButton::clicked, this, &MainParameterPage::BitBtnWriteParClick);
    connect(BitBtnSaveNumDev, &QPushButton::clicked, this,
            &MainParameterPage::BitBtnSaveNumDevClick);
    connect(BitBtnWriteYear, &QPushButton::clicked, this, &MainParameterPage::BitBtnWriteYearClick);
    connect(BitBtnWriteBrightness, &QPushButton::clicked, this,
            &MainParameterPage::BitBtnWriteBrightnessClick);
    connect(BitBtnSaveIndParam, &QPushButton::clicked, this,
            &MainParameterPage::BitBtnSaveIndParamClick);
    // Only the operator's choices count as a change; replies set the selectors silently.
    for (QComboBox* box : ComboBoxIndParam) {
        // activated fires only on a choice from the list and textEdited only on typing. The
        // setCurrentIndex calls in ShowDisplayedParameters trigger neither.
        connect(box, &QComboBox::activated, this, &MainParameterPage::ComboBoxIndParam0Change);
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                &MainParameterPage::ComboBoxIndParam0Change);
    }
    for (QLineEdit* edit : {EditReadLog, EditNumDev, EditReadYear}) {
        // The filter catches focus changes for the checks on leaving an edit. textEdited drives
        // the check while typing, and the lambda passes on which edit changed.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { editChanged(edit); });
    }
}

void MainParameterPage::wireLink() {
    // Without an engine no handler is registered. Clicks then stop in slave() with its error
    // message, or in the engine check of the block write.
    if (!engine_)
        return;
    // Each handler is registered under this page and one request code; lengths are passed on to
    // the after* methods unchecked.
    engine_->setReplyHandler(this, RequestCode::MainParameters,
                             [this](const quint8* r, int n) { afterMainParameters(r, n); });
    engine_->setReplyHandler(this, RequestCode::IndicatorSetup,
                             [this](const quint8* r, int n) { afterDisplayedParameters(r, n); });
    engine_->setReplyHandler(this, RequestCode::MainParameterWrite,
                             [this](const quint8*, int) { afterSingleWrite(); });
    engine_->setReplyHandler(this, RequestCode::SetupBlockWrite,
                             [this](const quint8*, int) { afterBlockWrite(); });
    // Whatever the exchange was, its end gives the displayed-parameter write back.
    connect(engine_, &LinkEngine::replyAccepted, this,
            [this] { BitBtnSaveIndParam->setEnabled(true); });
    connect(engine_, &LinkEngine::timedOut, this, [this] { BitBtnSaveIndParam->setEnabled(true); });
}

// ---- Reading ---------------------------------------------------------------------------

std::optional<int> MainParameterPage::slave() {
    // Every send goes through this method. A missing engine also gives nullopt, and then the same
    // message is shown.
    const std::optional<int> address = engine_ ? engine_->setupAddress() : std::nullopt;
    // The logical-number fields empty whatever is no number, so an empty field is the case.
    if (!address)
        messagebox::ShowError(linktext::NotANumber(QString()), this);
    return address;
}

void MainParameterPage::BitBtnMainParamClick() {
    const std::optional<int> address = slave();
    if (!address)
        return;
    // The setup address is narrowed to the 16-bit slave field of the record.
    readRecord_.SlaveAddress = quint16(*address);
    engine_->SendInquiry(readRecord_);
}

void MainParameterPage::ShowMainParameters(const quint8* block, int length) {
    const std::optional<MainParameters> p = DecodeMainParameterBlock(block, length);
    if (!p)
        return;
    showValue(StaticTextVersPrg, p->versPrg);
    showValue(StaticTextNumMeasureParam, p->numMeasureParam);
    EditReadLog->setText(p->readLog);
    // The brightness word is used directly as the item index of the brightness list.
    ComboBoxBrightness->setCurrentIndex(p->brightness);
    EditNumDev->setText(p->numDev);
    EditReadYear->setText(p->readYear);
    // The device answered at the window's own speed and parity, whatever its words 6 and 7 say.
    if (ctx_.portSettings) {
        ComboBoxBaud3->setCurrentIndex(ctx_.portSettings->baudItemIndex());
        ComboBoxPar3->setCurrentIndex(ctx_.portSettings->parityIndex());
    }
    showValue(StaticTextSchInp, p->schInp);
    showValue(StaticTextVersDev, p->versDev);
}

void MainParameterPage::afterMainParameters(const quint8* reply, int length) {
    // 5 is the three-byte header plus two trailing bytes. A reply carrying N words must be at
    // least 5 + 2N long, and the data area passed on skips the header and leaves out the last two
    // bytes.
    if (length < 5 + 2 * kMainParameterWords)
        return;
    ShowMainParameters(reply + 3, length - 5);
    // The sequencing timer then sends setupReadRecord_. The destructor withdraws it, because the
    // engine holds its address.
    engine_->setCurrentRequest(&setupReadRecord_);
    // Enabling the timer is the only thing that starts the second step of the read;
    // afterDisplayedParameters stops it again.
    engine_->timerSetAuto()->setEnabled(true);
}

void MainParameterPage::ShowDisplayedParameters(const quint8* block, int length) {
    const std::optional<IndicatorSetup> setup = DecodeDisplayedParameterBlock(block, length);
    if (!setup)
        return;
    indicatorSetup_ = *setup;
    // setCurrentIndex leaves the save button's state alone, because only activated and textEdited
    // are connected.
    for (int i = 0; i < kIndicatorLines; ++i)
        ComboBoxIndParam[size_t(i)]->setCurrentIndex(indicatorSetup_[size_t(i)].item());
    emit indicatorSetupRead(indicatorSetup_);
}

void MainParameterPage::afterDisplayedParameters(const quint8* reply, int length) {
    if (length < 5 + 2 * kDisplayedParameterWords)
        return;
    // A fresh read answers the request that afterBlockWrite left pending.
    if (ctx_.state)
        ctx_.state->indicator.IndParamPending = false;
    ShowDisplayedParameters(reply + 3, length - 5);
    // The Read button is enabled again once the two-step read has ended.
    BitBtnMainParam->setEnabled(true);
    // Stopping the timer keeps the displayed-parameter read from being sent again.
    engine_->timerSetAuto()->setEnabled(false);
}

// ---- Single-register writes -------------------------------------------------------------

bool MainParameterPage::refused(const WriteValue& value) {
    // A value that carries a word goes through. Without one, its refusal text is shown either as
    // an error or as a plain message, depending on asError.
    if (value.word)
        return false;
    if (value.asError)
        messagebox::ShowError(value.refusal, this);
    else
        messagebox::Show(value.refusal, this);
    return true;
}

// The record keeps what was sent until the next write, so the confirmation acts on the value
// the device took, not on what the field shows by then.
void MainParameterPage::writeWord(MainWord word, const WriteValue& value) {
    if (refused(value))
        return;
    // A reply names no register: while one single write is out, a second would take its
    // confirmation (and the port or logical number would follow the wrong value).
    if (engine_ && engine_->awaitingReply() &&
        engine_->outstandingCode() == RequestCode::MainParameterWrite) {
        messagebox::Show(tr(kWriteOutstanding), this);
        return;
    }
    const std::optional<int> address = slave();
    if (!address)
        return;
    writeRecord_.SlaveAddress = quint16(*address);
    // The target register comes from MainWordAddress, and afterSingleWrite compares against that
    // same mapping.
    writeRecord_.StartRegister = MainWordAddress(word);
    writeRecord_.WordValue = *value.word;
    engine_->SendInquiryWrite06(writeRecord_);
}

void MainParameterPage::BitBtnWriteLogClick() {
    writeWord(MainWord::LogicalNumber, LogicalNumberValue(EditReadLog->text()));
}

void MainParameterPage::BitBtnWriteBaudClick() {
    // The item index, -1 when nothing is chosen, is turned into a word or a refusal by SpeedValue.
    writeWord(MainWord::Speed, SpeedValue(ComboBoxBaud3->currentIndex()));
}

void MainParameterPage::BitBtnWriteParClick() {
    // SelectionValue receives the index together with the item count, so it can check the index
    // against the list.
    writeWord(MainWord::Parity,
              SelectionValue(ComboBoxPar3->currentIndex(), ComboBoxPar3->count()));
}

void MainParameterPage::BitBtnSaveNumDevClick() {
    writeWord(MainWord::DeviceNumber, RegisterWordValue(EditNumDev->text()));
}

void MainParameterPage::BitBtnWriteYearClick() {
    writeWord(MainWord::Year, RegisterWordValue(EditReadYear->text()));
}

void MainParameterPage::BitBtnWriteBrightnessClick() {
    writeWord(MainWord::Brightness,
              SelectionValue(ComboBoxBrightness->currentIndex(), ComboBoxBrightness->count()));
}

void MainParameterPage::afterSingleWrite() {
    // Both values come from the record, which still holds the last write sent.
    const quint16 address = writeRecord_.StartRegister;
    const quint16 value = writeRecord_.WordValue;
    // writeConfirmed is always emitted before the register-specific signal.
    emit writeConfirmed(address);
    engine_->notify(mainparamtext::Shown(mainparamtext::kWritten));
    if (address == MainWordAddress(MainWord::LogicalNumber))
        emit logicalNumberWritten(value);
    else if (address == MainWordAddress(MainWord::Speed))
        emit speedWritten(SpeedOfItem(value));
    else if (address == MainWordAddress(MainWord::Parity))
        emit parityWritten(value);
}

// ---- Displayed-parameter write ----------------------------------------------------------

void MainParameterPage::ComboBoxIndParam0Change() {
    // Any operator change to any of the selectors enables the save button; nothing here compares
    // against what was read.
    BitBtnSaveIndParam->setEnabled(true);
}

void MainParameterPage::BitBtnSaveIndParamClick() {
    std::array<int, kIndicatorLines> items{};
    for (int i = 0; i < kIndicatorLines; ++i)
        items[size_t(i)] = selectedItem(ComboBoxIndParam[size_t(i)]);
    const std::optional<std::array<quint16, kIndicatorLines>> words =
        DisplayedParameterWords(items);
    // When DisplayedParameterWords gives no words, the incorrect-information message is shown and
    // nothing is sent.
    if (!words) {
        messagebox::Show(mainparamtext::Shown(kIncorrectInformation), this);
        return;
    }
    // The engine is checked only after validation, so the operator still sees a validation message
    // without a link.
    if (!engine_)
        return;
    // This fills the array that blockWriteRecord_ points at.
    blockWords_ = *words;
    // The button stays disabled while the block is out. It comes back here if the engine refuses
    // to send, or on the engine's replyAccepted or timedOut.
    BitBtnSaveIndParam->setEnabled(false);
    if (!engine_->SendInquiryWriteBlock(blockWriteRecord_))
        BitBtnSaveIndParam->setEnabled(true);
}

void MainParameterPage::afterBlockWrite() {
    engine_->notify(mainparamtext::Shown(mainparamtext::kWritten));
    if (ctx_.state) {
        // The confirmation clears the calibration-write flag in the shared state.
        ctx_.state->procedures.CalibrationWritePending = false;
        // The indicator view must read the new names, units and exponents before its values.
        ctx_.state->indicator.IndParamPending = true;
    }
    emit setupBlockWritten();
}

// ---- Validated edits --------------------------------------------------------------------

const ValidatedEditRule* MainParameterPage::ruleOf(const QObject* edit) const {
    // Any other object gives nullptr, so editChanged and the event filter ignore it.
    if (edit == EditReadLog)
        return &kEditReadLogRule;
    if (edit == EditNumDev)
        return &kEditNumDevRule;
    if (edit == EditReadYear)
        return &kEditReadYearRule;
    return nullptr;
}

void MainParameterPage::editChanged(QLineEdit* edit) {
    const ValidatedEditRule* rule = ruleOf(edit);
    if (!rule || !ctx_.state)
        return;
    // The rule receives the new text and the text the edit held on entry, and returns the text the
    // edit should show.
    const QString text = EditChangedText(*rule, edit->text(), ctx_.state->edits.EditPrevText);
    // setText runs only when the text actually changes, and it does not emit textEdited, so this
    // does not call itself again.
    if (text != edit->text())
        edit->setText(text);
}

bool MainParameterPage::eventFilter(QObject* watched, QEvent* event) {
    const ValidatedEditRule* rule = ruleOf(watched);
    // Only focus events of the three edits are handled here.
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    if (rule && focus && ctx_.state) {
        // Another window or a pop-up taking the focus for a while is neither leaving the edit
        // nor entering it again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (event->type() == QEvent::FocusIn) {
                // The text on entry goes into the shared state, and editChanged hands it to
                // EditChangedText.
                ctx_.state->edits.EditPrevText = edit->text();
            } else {
                // On leaving, EditLeftText decides the final text from the rule.
                const QString text = EditLeftText(*rule, edit->text());
                if (text != edit->text())
                    edit->setText(text);
            }
        }
    }
    // Events are always passed on and never consumed here.
    return QWidget::eventFilter(watched, event);
}

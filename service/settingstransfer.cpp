/*
 * Runs a read or a restore of a device's settings as a list of steps. Each step holds one request,
 * its reply decoder, a pause before it, a side-port flag and an action after its reply. read() and
 * restore() build the list through readSteps and addWrites and hand it to begin(), which registers
 * reply handlers under a fresh owner. runNext() switches the port when needed, waits out the pause
 * and sends; onReply() decodes and advances through a queued call, and onFailure()/fail() end the
 * run. generation_ changes at every begin and finish, so a late pause callback or queued
 * continuation from an ended run does nothing.
 */
#include "service/settingstransfer.h"

#include <QPointer>

#include "link/engine.h"
#include "link/exceptiontexts.h"
#include "link/serialport.h"
#include "link/timer.h"

using namespace devicesettings;

namespace {
// The remote indicator, like the information channel, always runs at 9600 baud, no parity.
constexpr int kSideBaud = 9600;
// Zero is no parity in the main block's parity encoding.
constexpr int kSideParity = 0;

// Every code a step can carry. begin registers a handler for each, and onReply ignores a reply
// whose code is not the current step's.
const RequestCode kHandledCodes[] = {
    RequestCode::MainParameters,      RequestCode::IndicatorSetup,
    RequestCode::SchemeRead,          RequestCode::RatioRead,
    RequestCode::RemoteIndicatorRead, RequestCode::MainParameterWrite,
    RequestCode::SetupBlockWrite,     RequestCode::SchemeWrite,
    RequestCode::RatedValue1,         RequestCode::RatedValue2,
    RequestCode::RatedValue3,         RequestCode::RatedValue4,
    RequestCode::RatioStore,          RequestCode::RemoteIndicatorWrite,
};
}  // namespace

SettingsTransfer::SettingsTransfer(LinkEngine* engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    qRegisterMetaType<SettingsTransfer::Result>();
    // The engine's timeouts and exception replies arrive here whether or not a run is going on;
    // onFailure ignores them while no run is busy.
    connect(engine_, &LinkEngine::timedOut, this,
            [this] { onFailure(tr("Нет ответа от устройства !")); });
    connect(engine_, &LinkEngine::exceptionReply, this,
            [this](quint8 code, const QString&) { onFailure(ExceptionReplyDisplayText(code)); });
}

// A transfer destroyed in mid-run first puts the port back to the speed and parity it had before a
// side-port step.
SettingsTransfer::~SettingsTransfer() {
    if (busy_)
        restorePort();
}

// The request is built when the step is sent, not when it is added, so it uses address_ and owner_
// as they stand at that moment.
void SettingsTransfer::addRead(RequestCode code, const QString& what,
                               std::function<bool(const quint8*, int)> decode) {
    Step s;
    s.what = what;
    s.code = code;
    s.send = [this, code] {
        record_ = PreparedRecord(code, owner_);
        record_.SlaveAddress = quint16(address_);
        return engine_->SendInquiry(record_);
    };
    s.onReply = std::move(decode);
    steps_.push_back(std::move(s));
}

std::vector<SettingsTransfer::Step> SettingsTransfer::readSteps() {
    steps_.clear();
    // The decoders write into result_.settings through this reference. read() clears result_
    // first, so any part no step fills stays at its default.
    Settings& out = result_.settings;
    // Payload after address, function and byte count; the checksum is not data.
    auto data = [](const quint8* r, int n) { return std::pair{r + 3, n - 5}; };
    addRead(RequestCode::MainParameters, tr("основные параметры"),
            [&out, data](const quint8* r, int n) {
                auto [d, len] = data(r, n);
                return DecodeMain(out, d, len);
            });
    addRead(RequestCode::IndicatorSetup, tr("отображаемые параметры"),
            [&out, data](const quint8* r, int n) {
                auto [d, len] = data(r, n);
                return DecodeDisplayed(out, d, len);
            });
    addRead(RequestCode::SchemeRead, tr("схема подключения"), [&out, data](const quint8* r, int n) {
        auto [d, len] = data(r, n);
        return DecodeScheme(out, d, len);
    });
    addRead(RequestCode::RatioRead, tr("коэффициенты трансформации"),
            [&out, data](const quint8* r, int n) {
                auto [d, len] = data(r, n);
                return DecodeRatios(out, d, len);
            });
    if (readRemote_) {
        Step s;
        s.what = tr("выносной индикатор");
        s.code = RequestCode::RemoteIndicatorRead;
        s.sidePort = true;
        // An optional step that fails is skipped by onFailure, so a backup without a remote
        // indicator still completes.
        s.optional = true;
        s.send = [this] {
            const int n = remoteindicator::BuildReadRequest(frame_.data());
            return engine_->SendOwnFrame(frame_.data(), n, RequestCode::RemoteIndicatorRead,
                                         remoteindicator::kFrameLength, owner_);
        };
        s.onReply = [&out](const quint8* r, int n) { return DecodeRemote(out, r, n); };
        steps_.push_back(std::move(s));
    }
    // steps_ serves only as the build buffer here; begin() assigns it anew.
    return std::move(steps_);
}

// Returns false, doing nothing, while a run is busy. restoring_ false selects the read wording of
// the final messages.
bool SettingsTransfer::read() {
    if (busy_)
        return false;
    result_ = {};
    restoring_ = false;
    begin(readSteps());
    return true;
}

// One function-6 write of a single main-block word. It is the whole item, so its reply marks the
// item written.
SettingsTransfer::Step SettingsTransfer::mainWrite(MainWord w, quint16 value, Item item) {
    Step s;
    s.what = ItemName(item);
    s.code = RequestCode::MainParameterWrite;
    s.item = item;
    s.lastOfItem = true;
    s.send = [this, w, value] {
        record_ = PreparedRecord(RequestCode::MainParameterWrite, owner_);
        record_.SlaveAddress = quint16(address_);
        record_.StartRegister = MainWordAddress(w);
        record_.WordValue = value;
        return engine_->SendInquiryWrite06(record_);
    };
    return s;
}

// Checks the file's value for one item and appends that item's steps. On refusal it sets *refusal
// and appends nothing for this item.
bool SettingsTransfer::addWrites(Item item, QString* refusal) {
    const Settings& f = file_;
    // An empty v.word means the value was refused. Its text is joined to the item name with
    // whitespace collapsed.
    auto checked = [&](const WriteValue& v, MainWord w) {
        if (!v.word) {
            *refusal = QStringLiteral("%1: %2").arg(ItemName(item), v.refusal.simplified());
            return false;
        }
        steps_.push_back(mainWrite(w, *v.word, item));
        return true;
    };
    switch (item) {
        case Item::DisplayedParameters: {
            std::array<int, kIndicatorLines> codes{};
            for (int i = 0; i < kIndicatorLines; ++i)
                codes[size_t(i)] = f.displayed[size_t(i)] & 0xFF;
            const auto words = DisplayedParameterWords(codes);
            if (!words || *std::max_element(codes.begin(), codes.end()) >= 29) {
                *refusal = tr("%1: параметр строки не из списка").arg(ItemName(item));
                return false;
            }
            Step s;
            s.what = ItemName(item);
            s.code = RequestCode::SetupBlockWrite;
            s.item = item;
            s.lastOfItem = true;
            // The words are copied into blockWords_ when the step is sent, so the record points at
            // a member that outlives this lambda.
            s.send = [this, w = *words] {
                blockWords_ = w;
                record_ = PreparedRecord(RequestCode::SetupBlockWrite, owner_);
                record_.WordValues = blockWords_.data();
                return engine_->SendInquiryWriteBlock(record_);
            };
            steps_.push_back(std::move(s));
            return true;
        }
        case Item::Brightness:
            return checked(
                SelectionValue(f.word(MainWord::Brightness), int(kBrightnessItems.size())),
                MainWord::Brightness);
        case Item::Year:
            return checked(RegisterWordValue(QString::number(f.word(MainWord::Year))),
                           MainWord::Year);
        case Item::Speed: {
            // The index the checked write will take, so its after-action can be attached to it.
            const size_t at = steps_.size();
            if (!checked(SpeedValue(f.word(MainWord::Speed)), MainWord::Speed))
                return false;
            const int baud = f.baud();
            steps_[at].after = [this, baud] {
                // The device takes the new speed once its confirmation has left; the port
                // follows before anything else is sent.
                engine_->port()->setBaud(baud);
                // While the port is on the side speed, the saved speed becomes the new one, so
                // restorePort returns to the speed the device now uses.
                if (portMoved_)
                    savedBaud_ = baud;
                emit linkSettingsChanged(baud, engine_->port()->parity(), address_);
            };
            return true;
        }
        case Item::Parity: {
            const size_t at = steps_.size();
            if (!checked(SelectionValue(f.parity(), 3), MainWord::Parity))
                return false;
            const int parity = f.parity();
            steps_[at].after = [this, parity] {
                engine_->port()->setParity(parity);
                emit linkSettingsChanged(engine_->port()->baud(), parity, address_);
            };
            return true;
        }
        case Item::LogicalNumber: {
            const size_t at = steps_.size();
            if (!checked(LogicalNumberValue(QString::number(f.logicalNumber())),
                         MainWord::LogicalNumber))
                return false;
            const int number = f.logicalNumber();
            // From here on, later steps and the verifying read go to the new logical number.
            steps_[at].after = [this, number] {
                address_ = number;
                emit linkSettingsChanged(engine_->port()->baud(), engine_->port()->parity(),
                                         number);
            };
            return true;
        }
        case Item::Ratios: {
            // !(v > 0) refuses zero, negatives and NaN alike.
            for (float v : f.ratios)
                if (!(v > 0)) {
                    *refusal = tr("%1: значение не больше нуля").arg(ItemName(item));
                    return false;
                }
            // A nonzero scheme in the file writes the two-element scheme word; zero writes the
            // three-element one.
            plan_.schemeWord = f.scheme ? ratios::SchemeWordOf(ratios::kTwoElementItem)
                                        : ratios::SchemeWordOf(ratios::kThreeElementItem);
            plan_.values = f.ratios;
            // The ratio group's own chain: its writes, pauses and the store, in its order.
            std::span<const ratios::WriteStep> chain = ratios::WriteStart();
            int pause = 0;
            for (;;) {
                std::optional<RequestCode> sent;
                for (const ratios::WriteStep& w : chain) {
                    if (w.kind == ratios::StepKind::Pause)
                        pause += w.value;
                    if (w.kind != ratios::StepKind::Send)
                        continue;
                    Step s;
                    s.what = ItemName(item);
                    s.code = w.code;
                    s.item = item;
                    s.pauseBeforeMs = pause;
                    s.longTimeout = w.longTimeout;
                    // The request is built from plan_ when the step is sent, and the code's
                    // operation chooses between a function-16 and a function-6 write.
                    s.send = [this, code = w.code] {
                        record_ = ratios::WriteRequest(code, plan_, address_, owner_);
                        return CodeInfo(code).op == SendOp::Write16
                                   ? engine_->SendInquiryWrite16(record_)
                                   : engine_->SendInquiryWrite06(record_);
                    };
                    steps_.push_back(std::move(s));
                    pause = 0;
                    sent = w.code;
                }
                if (!sent)
                    break;
                chain = ratios::WriteStepsAfter(*sent);
            }
            // Only the chain's final step marks Ratios written, so a failure partway through
            // leaves it among the unwritten items.
            steps_.back().lastOfItem = true;
            return true;
        }
        case Item::RemoteIndicator: {
            if (!f.remote) {
                *refusal = tr("%1: в файле их нет").arg(ItemName(item));
                return false;
            }
            const remoteindicator::Settings r = *f.remote;
            std::array<int, remoteindicator::kLineCount> codes{};
            for (size_t i = 0; i < codes.size(); ++i)
                codes[i] = r.lines[i].code;
            // Refused when the scheme or any line is unset, or when the indicator's own rule
            // rejects this combination of codes and scheme.
            if (r.scheme == remoteindicator::kNone ||
                std::find(codes.begin(), codes.end(), remoteindicator::kNone) != codes.end() ||
                !remoteindicator::RemoteSaveAllowed(codes, r.scheme)) {
                *refusal = tr("%1: индикатор не примет такие настройки").arg(ItemName(item));
                return false;
            }
            Step s;
            s.what = ItemName(item);
            s.code = RequestCode::RemoteIndicatorWrite;
            s.item = item;
            s.lastOfItem = true;
            s.sidePort = true;
            s.send = [this, r] {
                frame_ = remoteindicator::BuildWriteFrame(r);
                return engine_->SendOwnFrame(frame_.data(), int(frame_.size()),
                                             RequestCode::RemoteIndicatorWrite,
                                             remoteindicator::kWriteReplyLength, owner_);
            };
            steps_.push_back(std::move(s));
            return true;
        }
        // None adds no step and counts as accepted.
        case Item::None:
            break;
    }
    return true;
}

// Returns true even when the file is refused. The refusal reaches the caller through finished,
// emitted before this returns, with every requested item listed as not written and busy_ never
// set.
bool SettingsTransfer::restore(const Settings& file, const QList<Item>& items) {
    if (busy_)
        return false;
    result_ = {};
    restoring_ = true;
    file_ = file;
    items_ = items;
    steps_.clear();
    QString refusal;
    for (Item item : items) {
        if (!addWrites(item, &refusal)) {
            // Nothing has gone out: a file the device cannot take is refused as a whole.
            for (Item i : items)
                result_.notWritten << ItemName(i);
            result_.message = tr("Запись не начата. %1").arg(refusal);
            emit finished(result_);
            return true;
        }
    }
    begin(std::move(steps_));
    return true;
}

void SettingsTransfer::cancel() {
    if (busy_)
        fail(tr("Прервано оператором"));
}

void SettingsTransfer::begin(std::vector<Step> steps) {
    // The reply handlers are registered only while a transfer runs, under an owner of their
    // own: a page's request of the same code sent without a sender keeps its one handler.
    delete owner_;
    // Deleting the previous owner drops any handlers left from an earlier run, so only this run's
    // handlers answer.
    owner_ = new QObject(this);
    for (RequestCode code : kHandledCodes)
        engine_->setReplyHandler(owner_, code, [this, code](const quint8* reply, int length) {
            onReply(code, reply, length);
        });
    steps_ = std::move(steps);
    stepIndex_ = 0;
    busy_ = true;
    awaiting_ = false;
    portMoved_ = false;
    ++generation_;
    runNext();
}

void SettingsTransfer::runNext() {
    if (!busy_)
        return;
    // The port goes back first. A read stamps readAt from the engine's clock; a restore leaves
    // readAt empty.
    if (stepIndex_ >= steps_.size()) {
        restorePort();
        if (!restoring_)
            result_.settings.readAt = QDateTime::fromMSecsSinceEpoch(engine_->clock()->nowMs());
        finish(true,
               restoring_
                   ? (result_.written.isEmpty()
                          ? tr("Записывать нечего: прибор совпадает с файлом")
                          : tr("Записано: %1").arg(result_.written.join(QStringLiteral(", "))))
                   : tr("Настройки прочитаны"));
        return;
    }
    const Step& s = steps_[stepIndex_];
    emit progress(s.what, int(stepIndex_), int(steps_.size()));
    // The line's speed and parity are saved and the port moves at the first side-port step.
    // Following side steps keep it there, and the first ordinary step afterwards restores it. A
    // failed switch goes through onFailure, so an optional side step is skipped rather than ending
    // the run.
    if (s.sidePort && !portMoved_) {
        SerialPort* port = engine_->port();
        savedBaud_ = port->baud();
        savedParity_ = port->parity();
        portMoved_ = true;
        if (!port->setBaud(kSideBaud) || !port->setParity(kSideParity))
            return onFailure(port->errorString());
    } else if (!s.sidePort && portMoved_) {
        restorePort();
    }
    if (s.pauseBeforeMs > 0) {
        const QPointer<SettingsTransfer> self(this);
        const quint32 generation = generation_;
        // The callback goes on only if the transfer still exists, is busy and is the same run that
        // set the pause.
        engine_->pause(s.pauseBeforeMs, [self, generation] {
            if (self && self->busy_ && self->generation_ == generation)
                self->sendStep();
        });
        return;
    }
    sendStep();
}

void SettingsTransfer::sendStep() {
    const Step& s = steps_[stepIndex_];
    LinkTimer* timeout = engine_->timerWaitAnsw();
    // The long timeout set here is put back to the normal one by finish(), or right away when the
    // send fails.
    if (s.longTimeout)
        timeout->setInterval(LinkEngine::kLongReplyTimeoutMs);
    awaiting_ = true;
    if (!s.send()) {
        timeout->setInterval(LinkEngine::kReplyTimeoutMs);
        awaiting_ = false;
        onFailure(tr("запрос не отправлен: %1").arg(engine_->port()->errorString()));
    }
}

void SettingsTransfer::onReply(RequestCode code, const quint8* reply, int length) {
    // Late replies, replies to another code and replies after the end are ignored.
    if (!busy_ || !awaiting_ || stepIndex_ >= steps_.size() || steps_[stepIndex_].code != code)
        return;
    awaiting_ = false;
    const Step& s = steps_[stepIndex_];
    // A reply that cannot be decoded ends the run through fail(), even on an optional step.
    if (s.onReply && !s.onReply(reply, length))
        return fail(tr("%1: ответ не удалось разобрать").arg(s.what));
    if (s.lastOfItem) {
        result_.writtenItems << s.item;
        result_.written << ItemName(s.item);
    }
    // The after-action runs before the next step is queued, so a new speed, parity or address is
    // in place before anything else is sent.
    if (s.after)
        s.after();
    ++stepIndex_;
    runNextLater();
}

// The next request goes out once the engine has closed this exchange; a transfer ended or
// begun anew meanwhile (another generation) is not continued.
void SettingsTransfer::runNextLater() {
    const quint32 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation_ == generation)
                runNext();
        },
        Qt::QueuedConnection);
}

// Ignored while no run is busy or past the last step, which also covers engine events from other
// pages' requests.
void SettingsTransfer::onFailure(const QString& text) {
    if (!busy_ || stepIndex_ >= steps_.size())
        return;
    awaiting_ = false;
    const Step& s = steps_[stepIndex_];
    if (s.optional) {
        // An absent remote indicator is no failure of the backup.
        ++stepIndex_;
        runNextLater();
        return;
    }
    fail(QStringLiteral("%1: %2").arg(s.what, text.trimmed()));
}

// Example: for Brightness, Year and Speed with a timeout on Year, Brightness is listed as written
// and Year and Speed as not written.
void SettingsTransfer::fail(const QString& text) {
    restorePort();
    QString message = text;
    if (restoring_) {
        for (Item i : items_)
            if (!result_.writtenItems.contains(i))
                result_.notWritten << ItemName(i);
        message = tr("Запись остановлена: %1.\nЗаписано: %2.\nНе записано: %3.")
                      .arg(text,
                           result_.written.isEmpty() ? tr("ничего")
                                                     : result_.written.join(QStringLiteral(", ")),
                           result_.notWritten.join(QStringLiteral(", ")));
    } else {
        message = tr("Настройки не прочитаны: %1").arg(text);
    }
    finish(false, message);
}

void SettingsTransfer::finish(bool ok, const QString& text) {
    busy_ = false;
    if (owner_) {
        // Ends the registrations; the engine calls a copy of the running handler.
        owner_->deleteLater();
        owner_ = nullptr;
    }
    awaiting_ = false;
    // The new generation turns any continuation still queued by runNextLater into a no-op.
    ++generation_;
    engine_->timerWaitAnsw()->setInterval(LinkEngine::kReplyTimeoutMs);
    result_.ok = ok;
    result_.message = text;
    emit finished(result_);
}

// Does nothing unless a side-port step moved the port; the flag is cleared first so a second call
// changes nothing.
void SettingsTransfer::restorePort() {
    if (!portMoved_)
        return;
    portMoved_ = false;
    engine_->port()->setBaud(savedBaud_);
    engine_->port()->setParity(savedParity_);
}

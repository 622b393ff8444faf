/*
 * Shows the information channel. In channel mode, each engine byte notification leads
 * ReceiveChannelData to read a window from the serial port and scan it. A packet found there is
 * shown in the status row and the measured-value grid. The channel timer acts as a watchdog: a
 * good packet restarts it, and if it fires while the engine is still in channel mode the page is
 * cleared and marked as having no information. EnterChannelMode starts this cycle. It clears the
 * page, empties both port buffers, switches the engine to channel mode and starts the timer. Each
 * scanned window is also emitted for the log button.
 */
#include "measure/infochannelview.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "link/engine.h"
#include "link/serialport.h"
#include "link/timer.h"
#include "measure/measuredgridview.h"
#include "measure/measurementlogbutton.h"
#include "widgets/caption.h"
#include "widgets/valuelabel.h"

namespace {

// The colours of the device's state: green for normal, red for an error or no information;
// lighter shades on a dark skin, where the plain ones cannot be read.
QColor stateColor(bool good, const QWidget* on) {
    // A window lightness below 128 counts as dark. It is read at each call, so the colour follows
    // the label's current palette.
    const bool dark = on->palette().color(QPalette::Window).lightness() < 128;
    if (good)
        return dark ? QColor(96, 208, 96) : QColor(0, 128, 0);
    return dark ? QColor(255, 96, 96) : QColor(255, 0, 0);
}

// The link's texts that this page reports itself, marked for its translation.
[[maybe_unused]] const char* const kLinkTexts[] = {
    QT_TRANSLATE_NOOP("InfoChannelView", "  Ошибка контрольной суммы !"),
    QT_TRANSLATE_NOOP("InfoChannelView", " Ошибка приема информации !"),
};

// Same cap as the measured-values page: the window has a fixed size.
constexpr int kMaxPointSize = 9;
constexpr int kStatusWidth = 90;

// Read-only fields whose text can still be selected with the mouse and copied.
QLabel* statusField(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(kStatusWidth);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The colour goes through the palette's WindowText, not a style sheet, so the label keeps the rest
// of its skin.
void setStateColor(QLabel* label, bool good) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, stateColor(good, label));
    label->setPalette(p);
}

}  // namespace

InfoChannelView::InfoChannelView(const PageContext& ctx, LinkTimer* timerChanInfo, QWidget* parent)
    : QWidget(parent), ctx_(ctx), TimerChanInfo(timerChanInfo) {
    setObjectName(QStringLiteral("InfoChannelView"));
    // The cap only shrinks the font; a smaller font is kept as it is.
    if (font().pointSize() > kMaxPointSize) {
        QFont f = font();
        f.setPointSize(kMaxPointSize);
        setFont(f);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    StaticTextRelU = statusField("StaticTextRelU", this);
    StaticTextRelI = statusField("StaticTextRelI", this);
    StaticTextVers = statusField("StaticTextVers", this);
    StaticTextDevSatus = statusField("StaticTextDevSatus", this);
    const std::pair<QString, QLabel*> row[] = {
        {tr("Предельное\nзначение напряжения:"), StaticTextRelU},
        {tr("Предельное\nзначение тока:"), StaticTextRelI},
        {tr("Версия\nпрограммы:"), StaticTextVers},
        {tr("Состояние\nприбора:"), StaticTextDevSatus},
    };
    for (const auto& [caption, field] : row) {
        QLabel* label = CaptionFor(caption, field, this);
        // mid(10) drops the ten letters of "StaticText", so "StaticTextRelU" gets a caption named
        // "LabelRelU".
        label->setObjectName(QStringLiteral("Label") + field->objectName().mid(10));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->addWidget(label);
        status->addWidget(field);
        status->addSpacing(8);
    }
    status->addStretch(1);
    ButtonChanLogToFile = new MeasurementLogButton(QStringLiteral("ButtonChanLogToFile"), this);
    status->addWidget(ButtonChanLogToFile);
    outer->addLayout(status);

    // A line of its own: the message is wider than what the status row leaves free.
    LabelChanInfoMess = new QLabel(this);
    LabelChanInfoMess->setObjectName(QStringLiteral("LabelChanInfoMess"));
    LabelChanInfoMess->setTextFormat(Qt::PlainText);
    QFont bold = LabelChanInfoMess->font();
    bold.setBold(true);
    LabelChanInfoMess->setFont(bold);
    // Reserves one line of bold text even while the message is empty, so showing or clearing it
    // does not move the grid.
    LabelChanInfoMess->setMinimumHeight(QFontMetrics(bold).height());
    outer->addWidget(LabelChanInfoMess);

    using G = MeasuredGridView::Group;
    grid_ = new MeasuredGridView(QStringLiteral("Chan"), 4,
                                 {G::Voltage, G::LineVoltage, G::Current, G::PowerFactor,
                                  G::ActivePower, G::ReactivePower, G::ApparentPower, G::Frequency},
                                 this);
    outer->addWidget(grid_);
    outer->addStretch(1);

    // The engine and the timer are used here and later without null checks, so both must be given.
    connect(ctx_.engine, &LinkEngine::channelBytesAvailable, this,
            &InfoChannelView::ReceiveChannelData);
    connect(TimerChanInfo, &LinkTimer::timeout, this, &InfoChannelView::TimerChanInfoTimer);
    // Every scanned window reaches the log button, with the packet bytes only when one was found.
    connect(this, &InfoChannelView::channelWindowScanned, ButtonChanLogToFile,
            &MeasurementLogButton::logChannelWindow);
}

QLineEdit* InfoChannelView::field(int index) const {
    return grid_->field(index);
}

// Leaves the message line alone; each caller sets or clears it itself.
void InfoChannelView::clearTexts() {
    for (QLabel* l : {StaticTextRelU, StaticTextRelI, StaticTextVers, StaticTextDevSatus})
        showValue(l, QString());
    grid_->clear();
}

void InfoChannelView::EnterChannelMode() {
    clearTexts();
    LabelChanInfoMess->clear();
    SerialPort* port = ctx_.engine->port();
    // A failed flush is reported, but channel mode is entered anyway.
    if (!port->flushInBuffer() || !port->flushOutBuffer())
        ctx_.engine->notifyError(port->errorString());
    // The buffers are flushed before this switch, so bytes received earlier are not scanned as
    // channel data.
    ctx_.engine->setChannelMode(true);
    TimerChanInfo->setEnabled(true);
}

// The notification's count is not relied on: what is waiting now is read, so that bytes that
// came after the notification was raised are not left behind to be dropped unseen.
void InfoChannelView::ReceiveChannelData(int /*count*/) {
    using namespace infochannel;
    SerialPort* port = ctx_.engine->port();
    const int waiting = port->inBuffUsed();
    // Nothing is read until two packet lengths are waiting; fewer bytes stay in the port for a
    // later notification.
    if (waiting < kWindowLength)
        return;
    // A larger backlog is read only up to the buffer's size, and the flush below drops the rest.
    const int length = std::min(waiting, int(ReplyBuffer.size()));
    if (port->getBlock(ReplyBuffer.data(), length)) {
        // Only the first window's worth of what was read is scanned; bytes beyond it are never
        // looked at.
        const ScanResult result =
            ScanChannelWindow(ReplyBuffer.data(), kWindowLength, ChannelPacket);
        emit channelWindowScanned(
            result,
            result == ScanResult::Packet
                ? QByteArray(reinterpret_cast<const char*>(ChannelPacket.data()), kPacketLength)
                : QByteArray());
        switch (result) {
            case ScanResult::Packet:
                // Stopped here and started again at the end, so the watchdog's count begins afresh
                // after each good packet.
                TimerChanInfo->setEnabled(false);
                ShowChannelPacket(ChannelPacket.data() + kBodyOffset);
                break;
            case ScanResult::ChecksumError:
                // A checksum error only reports a status; the page keeps the last packet it
                // showed.
                emit statusText(tr(linktext::kChecksumError));
                break;
            case ScanResult::NoPacket:
                break;
        }
    } else {
        // The buffer still holds the last window; scanning it again would show an old packet
        // as new.
        ctx_.engine->notify(tr(linktext::kReceiveError));
    }
    // Runs after every read, successful or not, so each window is built from fresh bytes.
    port->flushInBuffer();
    // Restarts the watch after a good packet; otherwise it keeps running on its count.
    TimerChanInfo->setEnabled(true);
}

void InfoChannelView::ShowChannelPacket(const quint8* body) {
    using namespace infochannel;
    const infochannel::ChannelPacket p = DecodeChannelPacket(body);
    // The page's own locale supplies the decimal and group separators of every text below.
    const QLocale numbers = locale();

    LabelChanInfoMess->clear();
    showValue(StaticTextDevSatus, StatusText(p.status));
    // The status shows green only for status 0; any other code shows red.
    setStateColor(StaticTextDevSatus, p.status == 0);
    showValue(StaticTextRelU, LimitValueText(p.bases.voltage, numbers));
    showValue(StaticTextRelI, LimitValueText(p.bases.current, numbers));
    showValue(StaticTextVers, QString::number(int(p.version)));
    // Grid field k takes catalogue parameter k, so the grid's fields follow the catalogue's order.
    for (int k = 0; k < kParameterCount; ++k)
        grid_->field(k)->setText(ChannelValueText(k, p.patterns[size_t(k)], p.bases, numbers));
}

void InfoChannelView::ClearChannelPage() {
    clearTexts();
    setStateColor(StaticTextDevSatus, false);
    // The message is coloured red before its text is set; the status field is cleared and turned
    // red as well.
    setStateColor(LabelChanInfoMess, false);
    LabelChanInfoMess->setText(infochannel::Shown(infochannel::kAbsent));
}

void InfoChannelView::TimerChanInfoTimer() {
    // A timeout outside channel mode does nothing, so leaving the mode never blanks the page.
    if (ctx_.engine->channelMode())
        ClearChannelPage();
}

#include "link/qtserialport.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <cerrno>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPort, "tervex.port")

namespace {

QSerialPort::Parity toQtParity(int parity) {
    switch (parity) {
        case 1:
            return QSerialPort::OddParity;
        case 2:
            return QSerialPort::EvenParity;
        default:
            return QSerialPort::NoParity;
    }
}

}  // namespace

QtSerialPort::QtSerialPort(std::function<QString(int)> pathOverride, QObject* parent)
    : SerialPort(parent), pathOverride_(std::move(pathOverride)) {
    // Bounded like the device buffer it stands for: a flood on the line stays in the driver
    // instead of growing the program.
    port_.setReadBufferSize(kInputBufferSize);
    connect(&port_, &QSerialPort::readyRead, this,
            [this] { emit triggerAvail(int(port_.bytesAvailable())); });
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
    hold_.setSingleShot(true);
    hold_.setTimerType(Qt::PreciseTimer);
    connect(&hold_, &QTimer::timeout, this, &QtSerialPort::holdElapsed);
}

QtSerialPort::~QtSerialPort() {
    closeNow();
}

// Output still queued is dropped first: closing a terminal waits for its output to drain,
// which never happens on a line nobody reads, and the program must end at once.
void QtSerialPort::closeNow() {
    endHold();
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections);
    port_.close();
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
            break;
        default:
            return;  // open and setting failures are reported by the operation that failed
    }
    if (!port_.isOpen() || lost_)
        return;
    const QString reason = error == QSerialPort::ResourceError
                               ? tr("устройство отключено или линия закрыта")
                               : tr("ошибка ввода-вывода (%1)").arg(port_.errorString());
    // Marked first: closing a dead device raises further errors, which end here.
    lost_ = true;
    quietFailure_ = false;
    closeNow();
    error_ = tr("COM%1 (%2): связь с портом потеряна: %3. Порт будет открыт снова "
                "при следующем обращении.")
                 .arg(comNumber_)
                 .arg(devicePath(), reason);
    qCWarning(lcPort) << error_;
    emit deviceLost(error_);
}

QString QtSerialPort::devicePath() const {
    return ComDevicePath(comNumber_, pathOverride_);
}

void QtSerialPort::fail(const QString& what) {
    QString reason = port_.errorString();
    if (port_.error() == QSerialPort::PermissionError) {
        reason +=
            tr(". Нет прав на устройство: добавьте пользователя в группу dialout и войдите заново");
    } else if (port_.error() == QSerialPort::DeviceNotFoundError) {
        reason += tr(". Устройство не найдено");
    }
    error_ = QStringLiteral("COM%1 (%2): %3: %4").arg(comNumber_).arg(devicePath(), what, reason);
    qCWarning(lcPort) << error_;
}

bool QtSerialPort::ensureOpen() {
    if (port_.isOpen())
        return true;
    if (comNumber_ <= 0) {
        error_ = tr("Порт не выбран");
        return false;
    }
    port_.setPortName(QFileInfo(devicePath()).canonicalFilePath().isEmpty()
                          ? devicePath()
                          : QFileInfo(devicePath()).canonicalFilePath());
    port_.setBaudRate(baud_);
    port_.setParity(toQtParity(parity_));
    port_.setDataBits(QSerialPort::DataBits(dataBits_));
    port_.setStopBits(stopBits_ == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (lost_) {
            // Still gone: the loss was reported once; every further try fails quietly.
            quietFailure_ = true;
            error_ = tr("COM%1 (%2): устройство недоступно").arg(comNumber_).arg(devicePath());
            return false;
        }
        fail(tr("не удалось открыть порт"));
        return false;
    }
    // Settings are applied again on the open device, where a refusal becomes visible.
    if (!port_.setBaudRate(baud_) || !port_.setParity(toQtParity(parity_)) ||
        !port_.setDataBits(QSerialPort::DataBits(dataBits_))) {
        fail(tr("порт не принял настройки"));
        port_.close();
        return false;
    }
    if (parity_ == 0)
        clearOddFlag();
    qCInfo(lcPort) << (lost_ ? "reopened" : "opened") << port_.portName() << baud_ << parity_;
    lost_ = false;
    quietFailure_ = false;
    return true;
}

// A frame queued before a change of speed or parity must leave at the settings it was meant
// for: the mode-off write of a procedure, sent just before a page change switches to 9600,
// would otherwise reach the device garbled. The wait is bounded by the line itself (a frame
// of a few bytes at the slowest speed takes milliseconds).

bool QtSerialPort::applySetting(bool ok, const QString& what) {
    if (ok)
        return true;
    fail(what);
    return false;
}

bool QtSerialPort::setComNumber(int n) {
    if (n == comNumber_)
        return true;
    const bool wasOpen = port_.isOpen();
    drainOutput();
    closeNow();
    lost_ = false;
    comNumber_ = n;
    if (!wasOpen || n == 0)
        return true;
    return ensureOpen();
}

bool QtSerialPort::setBaud(int baud) {
    baud_ = baud;
    if (!port_.isOpen())
        return true;
    drainOutput();
    return applySetting(port_.setBaudRate(baud), tr("скорость %1 не установлена").arg(baud));
}

bool QtSerialPort::setParity(int parity) {
    parity_ = parity;
    if (!port_.isOpen())
        return true;
    drainOutput();
    const bool ok =
        applySetting(port_.setParity(toQtParity(parity)), tr("контроль четности не установлен"));
    if (ok && parity == 0)
        clearOddFlag();
    return ok;
}

// Qt's "no parity" clears PARENB and leaves PARODD as it was. A UART ignores PARODD without
// PARENB, but a pseudo-terminal never keeps PARENB, so PARODD is all a peer on the other end
// (tervex-sim) can see of odd parity: left set, "none" after "odd" would read as odd there.
void QtSerialPort::clearOddFlag() {
    termios t{};
    const int fd = int(port_.handle());
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0 && (t.c_cflag & PARODD)) {
        t.c_cflag &= ~tcflag_t(PARODD);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

bool QtSerialPort::setDataBits(int bits) {
    dataBits_ = bits;
    if (!port_.isOpen())
        return true;
    drainOutput();
    return applySetting(port_.setDataBits(QSerialPort::DataBits(bits)),
                        tr("число бит данных не установлено"));
}

bool QtSerialPort::setStopBits(int bits) {
    stopBits_ = bits;
    if (!port_.isOpen())
        return true;
    drainOutput();
    return applySetting(port_.setStopBits(bits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop),
                        tr("число стоп-бит не установлено"));
}

// Every block this program queues is a whole frame that must go out complete, so there is
// never a partial frame to drop; the operation only makes sure the port is usable.
bool QtSerialPort::flushOutBuffer() {
    return ensureOpen();
}

bool QtSerialPort::putBlock(const quint8* data, int length) {
    if (!ensureOpen())
        return false;
    const qint64 written = port_.write(reinterpret_cast<const char*>(data), length);
    if (written != length) {
        fail(tr("ошибка передачи"));
        return false;
    }
    // QSerialPort only queues; the frame must be on the line now, not when the event loop
    // next runs (a pause or a chained send would otherwise delay it). A flush that wrote the
    // frame leaves the write notifier on to tell of it on the next pass of the event loop; a
    // second one, with nothing left to write, tells at once and turns the notifier off, so the
    // frame does not cost a wake-up of its own.
    if (port_.flush())
        port_.flush();
    return true;
}

bool QtSerialPort::drainOutput() {
    if (!port_.isOpen())
        return true;
    // Bytes still queued in the device object go to the driver first, then tcdrain waits
    // until the UART has sent the last bit (on a pseudo-terminal it returns at once).
    while (port_.bytesToWrite() > 0) {
        if (!port_.flush() && port_.bytesToWrite() > 0 && !port_.waitForBytesWritten(kDrainMs))
            break;
    }
    int r;
    do
        r = ::tcdrain(int(port_.handle()));
    while (r != 0 && errno == EINTR);
    if (r != 0)
        qCWarning(lcPort) << "output not drained";
    return r == 0 && port_.bytesToWrite() == 0;
}

bool QtSerialPort::flushInBuffer() {
    endHold();
    if (!ensureOpen())
        return false;
    port_.clear(QSerialPort::Input);
    // Bytes already taken into the device object are dropped too.
    port_.readAll();
    return true;
}

int QtSerialPort::inBuffUsed() {
    if (!ensureOpen())
        return 0;
    return int(port_.bytesAvailable());
}

int QtSerialPort::peekChar(int n) {
    if (n < 1 || !ensureOpen())
        return -1;
    // Called for every delivery: looked at in place, without a copy of the waiting bytes.
    char head[8];
    if (n > int(sizeof head)) {
        const QByteArray longer = port_.peek(n);
        return longer.size() < n ? -1 : quint8(longer.at(n - 1));
    }
    if (port_.peek(head, n) < n)
        return -1;
    return quint8(head[n - 1]);
}

bool QtSerialPort::getBlock(quint8* buffer, int count) {
    endHold();
    if (!ensureOpen())
        return false;
    if (port_.bytesAvailable() < count) {
        error_ = tr("нет %1 байт во входном буфере").arg(count);
        return false;
    }
    return port_.read(reinterpret_cast<char*>(buffer), count) == count;
}

// QSerialPort reads through a socket notifier of its own, a child of the port object. Not
// finding it only means that every arrival is announced, as without a hold.
QSocketNotifier* QtSerialPort::readNotifier() const {
    const QList<QSocketNotifier*> notifiers =
        port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* n : notifiers) {
        if (n->type() == QSocketNotifier::Read)
            return n;
    }
    return nullptr;
}

// At 9600 baud a device's reply comes one byte per millisecond, each a wake-up of the program
// and a pass of its event loop. While the reader waits for a known number of bytes the port
// stops listening and looks again once they could all be there, plus half a character and a
// millisecond for the sender's pace. Should fewer have come, the reader asks again for the
// rest; its reply time-out runs all along.
void QtSerialPort::awaitBytes(int count, int atMostMs) {
    if (holding_ || !port_.isOpen())
        return;
    const qint64 missing = count - port_.bytesAvailable();
    if (missing <= 0)
        return;
    QSocketNotifier* notifier = readNotifier();
    if (!notifier || !notifier->isEnabled())
        return;
    const int bitsPerChar = 1 + dataBits_ + (parity_ ? 1 : 0) + stopBits_;
    const double charMs = 1000.0 * bitsPerChar / std::max(baud_, 1);
    const int ms = int(std::ceil((double(missing) + 0.5) * charMs)) + 1;
    notifier->setEnabled(false);
    holding_ = true;
    hold_.start(std::min(ms, atMostMs > 0 ? std::min(atMostMs, kMaxHoldMs) : kMaxHoldMs));
}

// The awaited bytes are due now. Re-enabling the notifier alone would take another pass of the
// event loop before they are read; they are read here instead, and announced as the notifier
// would have. Without bytes waiting in the driver the notifier announces the next arrival.
void QtSerialPort::holdElapsed() {
    endHold();
    int waiting = 0;
    const int fd = int(port_.handle());
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0)
        port_.waitForReadyRead(0);
}

bool QtSerialPort::releaseHold() {
    if (!holding_)
        return false;
    holdElapsed();
    return true;
}

void QtSerialPort::endHold() {
    if (!holding_)
        return;
    holding_ = false;
    hold_.stop();
    // Bytes that came meanwhile are announced on the next pass of the event loop.
    if (QSocketNotifier* notifier = readNotifier())
        notifier->setEnabled(true);
}

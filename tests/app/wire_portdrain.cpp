// A frame queued just before the port's speed or parity changes leaves at the old settings:
// the mode-off write of a procedure stopped by a page change, followed at once by the switch
// to 9600, reaches a slave that listens at the old speed intact and is answered.
#include <QProcess>
#include <QtTest>
#include <csignal>

#include "link/crc.h"
#include "link/frames.h"
#include "link/qtserialport.h"
#include "ptypair.h"

namespace {

constexpr int kSlave = 1;

// tervex-test-slave as a child process at 19200 baud, ended by its PID.
class Slave {
  public:
    ~Slave() {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(1000);
        }
    }
    bool start(const QString& device) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(
            QStringLiteral(TERVEX_TEST_SLAVE_PATH),
            {device, QStringLiteral("19200"), QStringLiteral("N"), QString::number(kSlave)});
        QDeadlineTimer deadline(5000);
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return process_.readLine().trimmed() == "ready";
    }

  private:
    QProcess process_;
};

}  // namespace

class PortDrainTest : public QObject {
    Q_OBJECT
  private slots:
    void frameBeforeASettingChangeArrivesWhole_data();
    void frameBeforeASettingChangeArrivesWhole();
};

void PortDrainTest::frameBeforeASettingChangeArrivesWhole_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("speed") << QStringLiteral("speed");
    QTest::newRow("parity") << QStringLiteral("parity");
}

void PortDrainTest::frameBeforeASettingChangeArrivesWhole() {
    QFETCH(QString, change);
    PtyPair pty;
    QVERIFY2(pty.ok(), qPrintable(pty.errorString()));
    Slave slave;
    QVERIFY(slave.start(pty.pathB()));
    QtSerialPort port([&](int n) { return n == 1 ? pty.pathA() : QString(); });
    QVERIFY(port.setBaud(19200));
    QVERIFY(port.flushInBuffer());  // opens the port at 19200

    // 766 := 0, then the switch the page change makes.
    quint8 frame[8];
    const int length = frames::BuildWrite06(frame, kSlave, 766, 0);
    QVERIFY(port.putBlock(frame, length));
    if (change == QLatin1String("speed"))
        QVERIFY(port.setBaud(9600));
    else
        QVERIFY(port.setParity(1));
    QVERIFY(QTest::qWaitFor([&] { return port.inBuffUsed() >= length; }, 5000));
    quint8 reply[8];
    QVERIFY(port.getBlock(reply, length));
    // A function 6 write is answered with its own frame.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(reply), length),
             QByteArray(reinterpret_cast<char*>(frame), length));
}

QTEST_MAIN(PortDrainTest)
#include "wire_portdrain.moc"

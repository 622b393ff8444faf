// A frame queued just before the port's speed or parity changes leaves at the old settings:
// the mode-off write of a procedure stopped by a page change, followed at once by the switch
// to 9600, reaches a slave that listens at the old speed intact and is answered.
#include <QtTest>

#include "link/crc.h"
#include "link/frames.h"
#include "link/qtserialport.h"
#include "ptypair.h"
#include "testslave.h"

namespace {

constexpr int kSlave = 1;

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
    TestSlave slave;
    QVERIFY(slave.start(pty.pathB(), kSlave, 19200));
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

// The device search and the settings backup, comparison and restore against tervex-sim on a
// virtual serial line: a device at a speed, parity and logical number other than the window's
// is found (even parity, which a pty refuses, is reported as not tried); finding all lists both
// devices of a two-device line; a backup, two settings changed, a comparison showing exactly
// those two, and a restore that puts them back, read back from the device.
#include <QtTest>

#include "link/qtserialport.h"
#include "link/timer.h"
#include "pagebench.h"
#include "service/devicescanner.h"
#include "service/devicesettings.h"
#include "service/settingstransfer.h"
#include "simprocess.h"

using namespace devicesettings;

namespace {

constexpr int kWaitMs = 60000;
// A loaded CI host may hand over a reply late; the scan's own default is tighter.
constexpr int kTurnaroundMs = 60;

struct ScanLine {
    SimProcess sim;
    SystemClock clock;
    std::unique_ptr<QtSerialPort> port;
    std::unique_ptr<DeviceScanner> scanner;
    std::optional<scan::Outcome> outcome;

    bool start(const QStringList& options) {
        if (!sim.start(options + QStringList{QStringLiteral("--strict-speed")}))
            return false;
        port = std::make_unique<QtSerialPort>(
            [this](int n) { return n == 1 ? sim.path() : QString(); });
        port->setComNumber(1);
        port->setBaud(9600);
        port->setParity(0);
        scanner = std::make_unique<DeviceScanner>(port.get(), &clock);
        QObject::connect(scanner.get(), &DeviceScanner::finished, scanner.get(),
                         [this](const scan::Outcome& o) { outcome = o; });
        return true;
    }
    bool run(const scan::Options& o) {
        scanner->start(o);
        return QTest::qWaitFor([this] { return outcome.has_value(); }, kWaitMs * 2);
    }
};

QStringList differing(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        if (r.differs)
            out << r.field;
    return out;
}

}  // namespace

class WireService : public QObject {
    Q_OBJECT
  private slots:
    void findsADeviceAtAnotherSpeedParityAndAddress() {
        ScanLine line;
        QVERIFY2(
            line.start({QStringLiteral("--log"), QStringLiteral("-"), QStringLiteral("--baud"),
                        QStringLiteral("4800"), QStringLiteral("--parity"), QStringLiteral("odd"),
                        QStringLiteral("--address"), QStringLiteral("17")}),
            qPrintable(line.sim.errorString()));
        scan::Options o;
        o.speeds = {19200, 9600, 4800};
        o.lastAddress = 20;
        o.turnaroundMs = kTurnaroundMs;
        QVERIFY(line.run(o));
        QCOMPARE(line.outcome->end, scan::End::Found);
        const scan::Hit* hit = line.outcome->firstReply();
        QVERIFY(hit);
        if (hit->parity != 1) {  // what the simulator saw of the requests to 17
            const QList<QByteArray> log = line.sim.standardError().split('\n');
            for (const QByteArray& l : log)
                if (l.contains(" 11 03 02") || l.contains("line now") || l.contains("tx 11"))
                    qWarning() << l;
        }
        QCOMPARE(hit->baud, 4800);
        QCOMPARE(hit->parity, 1);
        QCOMPARE(hit->address, 17);
        QCOMPARE(hit->words.value(2), quint16(17));  // the device's own logical number
        // A pty refuses even parity: reported as not tried at every speed, not as absence.
        QCOMPARE(line.outcome->skipped.size(), 3);
        for (const scan::Skipped& s : line.outcome->skipped)
            QCOMPARE(s.parity, 2);
        // The port is back at the settings it had.
        QCOMPARE(line.port->baud(), 9600);
        QCOMPARE(line.port->parity(), 0);
    }

    void findAllListsBothDevicesOfTheLine() {
        ScanLine line;
        QVERIFY2(line.start({QStringLiteral("--address"), QStringLiteral("3"),
                             QStringLiteral("--second-address"), QStringLiteral("5")}),
                 qPrintable(line.sim.errorString()));
        scan::Options o;
        o.speeds = {19200, 9600};
        o.parities = {0};
        o.lastAddress = 8;
        o.findAll = true;
        o.turnaroundMs = kTurnaroundMs;
        QVERIFY(line.run(o));
        QCOMPARE(line.outcome->end, scan::End::Found);
        QList<int> found;
        for (const scan::Hit& h : line.outcome->hits) {
            QCOMPARE(h.kind, scan::HitKind::Reply);
            QCOMPARE(h.baud, 9600);
            found << h.address;
        }
        QCOMPARE(found, (QList<int>{3, 5}));
        QCOMPARE(line.outcome->attempts, 16);
    }

    void backupCompareAndRestoreAgainstTheSimulator() {
        WireBench bench;
        QVERIFY2(bench.start(), qPrintable(bench.sim.errorString()));
        bench.portSettings->applyStored();
        SettingsTransfer transfer(bench.engine.get());
        std::optional<SettingsTransfer::Result> result;
        QObject::connect(&transfer, &SettingsTransfer::finished, &transfer,
                         [&](const SettingsTransfer::Result& r) { result = r; });
        auto wait = [&] { return QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs); };
        auto read = [&]() -> Settings {
            result.reset();
            transfer.read();
            if (!wait() || !result->ok)
                return {};
            return result->settings;
        };

        const Settings backup = read();
        QVERIFY(result && result->ok);
        QVERIFY2(backup.remote.has_value(), "the simulator's remote indicator answers");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.json"));
        QString error;
        QVERIFY2(SaveFile(backup, path, &error), qPrintable(error));

        // Two settings changed on the device, through the same writes.
        Settings changed = backup;
        changed.main[size_t(MainWord::Year)] = quint16(backup.word(MainWord::Year) + 3);
        changed.displayed[1] = quint16((backup.displayed[1] + 5) % 29);
        result.reset();
        transfer.restore(changed, {Item::DisplayedParameters, Item::Year});
        QVERIFY(wait());
        QVERIFY2(result->ok, qPrintable(result->message));

        const std::optional<Settings> file = LoadFile(path, &error);
        QVERIFY2(file, qPrintable(error));
        const Settings now = read();
        QVERIFY(result->ok);
        const QList<Row> rows = Compare(*file, now);
        QCOMPARE(differing(rows), (QStringList{QStringLiteral("mainParameters.year"),
                                               QStringLiteral("displayedParameters.lines[1]")}));

        result.reset();
        transfer.restore(*file, ItemsToWrite(rows));
        QVERIFY(wait());
        QVERIFY2(result->ok, qPrintable(result->message));
        QCOMPARE(result->written.size(), 2);
        QCOMPARE(differing(Compare(*file, read())), QStringList());
    }
};

QTEST_MAIN(WireService)
#include "wire_service.moc"

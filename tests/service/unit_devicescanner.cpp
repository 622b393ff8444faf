// The device scan on the fake port and the manual clock: the order of the attempts, the stop at
// the first valid reply, finding all, cancel, suspects, a refused setting and a noisy line.
#include <QtTest>

#include "fakeport.h"
#include "link/crc.h"
#include "manualclock.h"
#include "service/devicescanner.h"

using namespace scan;

namespace {

// Appends the CRC over the frame, with the high byte of ModbusCrc16's result first. Good replies
// built this way pass the scanner's check, and BadCrc ones fail it.
QByteArray withCrc(QByteArray f) {
    const quint16 crc = ModbusCrc16(reinterpret_cast<const quint8*>(f.constData()), int(f.size()));
    f.append(char(crc >> 8));
    f.append(char(crc & 0xFF));
    return f;
}

// Builds a read reply: address, function 3, a byte count of 20, then ten words, each 100 plus its
// index. Word 2 instead carries the address, so a hit's logical number equals the address asked.
// With the CRC the reply is 25 bytes.
QByteArray mainReply(int address) {
    QByteArray f;
    f.append(char(address));
    f.append(char(3));
    f.append(char(20));
    for (int w = 0; w < 10; ++w) {
        const quint16 v = w == 2 ? quint16(address) : quint16(100 + w);
        f.append(char(v >> 8));
        f.append(char(v & 0xFF));
    }
    return withCrc(f);
}

// A port that refuses a parity, as a pty refuses even parity.
class PtyLikePort : public FakePort {
  public:
    // At -1 no parity matches, so every setParity goes through to FakePort.
    int refusedParity = -1;
    bool setParity(int p) override {
        if (p == refusedParity)
            return false;
        return FakePort::setParity(p);
    }
    // This text becomes the reason of a Skipped entry when a setting is refused.
    QString errorString() const override { return QStringLiteral("Invalid argument"); }
};

struct Device {
    int baud, parity, address;
    // Silent has no branch in Line::run, so such a device sends nothing and its attempt times out
    // like an empty address.
    enum { Good, BadCrc, Exception, Silent } answer = Good;
};

// Runs a scan to its end: at each request a device at the port's setting and the address asked
// answers, otherwise the clock runs the attempt's time-out out.
struct Line {
    PtyLikePort port;
    ManualClock clock;
    // Declared after port and clock, so both are built before the scanner receives their
    // addresses.
    DeviceScanner scanner{&port, &clock};
    QList<Device> devices;
    QList<std::tuple<int, int, int>> tried;  // baud, parity, address of every request
    // Set by the finished signal; run stops stepping as soon as it holds a value.
    std::optional<Outcome> outcome;
    std::function<void(int attempt)> onAttempt;  // a hook before the reply of each attempt
    // When set, each attempt gets these bytes instead of any device's answer.
    std::function<QByteArray(int attempt)> noise;

    Line() {
        QObject::connect(&scanner, &DeviceScanner::finished, &scanner,
                         [this](const Outcome& o) { outcome = o; });
    }

    // Each step either handles one new request or, when nothing new has been written, runs the
    // clock one millisecond, so a time-out of n ms takes n steps. maxSteps bounds the loop if the
    // scan never finishes.
    void run(const Options& o, int maxSteps = 20000) {
        QVERIFY(scanner.start(o));
        int seen = 0;
        for (int step = 0; step < maxSteps && !outcome; ++step) {
            if (port.written.size() == seen) {
                clock.advance(1);  // waiting out a time-out
                continue;
            }
            const QByteArray req = port.written[seen++];
            // Byte 0 of the request is the address it asks.
            const int address = quint8(req[0]);
            tried.append({port.baud(), port.parity(), address});
            if (onAttempt)
                onAttempt(int(tried.size()));
            // The hook may cancel the scan or deliver a reply itself; once the scan has ended, no
            // answer is added.
            if (outcome || !scanner.running())
                break;
            if (noise) {
                port.deliver(noise(int(tried.size())));
                continue;
            }
            for (const Device& d : devices) {
                if (d.baud != port.baud() || d.parity != port.parity() || d.address != address)
                    continue;
                if (d.answer == Device::Good) {
                    // Chunks of 7 split the 25-byte reply into 7, 7, 7 and 4 bytes, so the reply
                    // arrives in pieces that the scanner has to join.
                    port.deliverInChunks(mainReply(address), 7);
                } else if (d.answer == Device::BadCrc) {
                    QByteArray r = mainReply(address);
                    // Byte 10 lies inside the data words, so flipping one bit there keeps the
                    // length but breaks the CRC.
                    r[10] = char(r[10] ^ 0x40);
                    port.deliver(r);
                } else if (d.answer == Device::Exception) {
                    // A Modbus exception reply: function 3 with its high bit set, 0x83, followed
                    // by exception code 2.
                    port.deliver(
                        withCrc(QByteArray(1, char(address)) + QByteArray::fromHex("8302")));
                }
            }
        }
    }
};

}  // namespace

class UnitDeviceScanner : public QObject {
    Q_OBJECT
  private slots:
    // The first-byte time-out is 4.5 character times, rounded up, plus the turnaround. For
    // example, 4.5 × 11 bits at 19200 baud is 2.58 ms, which rounds to 3. RequestMs(1200, 1) is
    // the 8-byte request at 11 bits a character: 88 bits at 1200 baud is 73.3 ms, which rounds to
    // 74.
    void timeoutsFollowTheSpeed() {
        // 4.5 characters of 10 bits at 9600 baud are 4.69 ms; of 11 bits at 1200, 41.25 ms.
        QCOMPARE(FirstByteTimeoutMs(9600, 0, 25), 5 + 25);
        QCOMPARE(FirstByteTimeoutMs(1200, 1, 0), 42);
        QCOMPARE(FirstByteTimeoutMs(19200, 2, 10), 3 + 10);
        QCOMPARE(RequestMs(1200, 1), 74);
        Options o;
        // The default options try 5 speeds, 3 parities and 247 addresses.
        QCOMPARE(DeviceScanner::attemptCount(o), 5 * 3 * 247);
        o.firstAddress = 10;
        o.lastAddress = 12;
        o.speeds = {9600};
        o.parities = {0};
        QCOMPARE(DeviceScanner::attemptCount(o), 3);  // address 1 lies outside: not first
        // Each attempt costs its first-byte time-out plus the request time, which is 9 ms at 9600
        // without parity: 80 bits take 8.33 ms, rounded up.
        QCOMPARE(DeviceScanner::worstCaseMs(o),
                 3 * (FirstByteTimeoutMs(9600, 0, kDefaultTurnaroundMs) + 9));
    }

    // The device sits at 4800 odd, address 7, while the port starts at 9600 none, so the scan has
    // to leave the port's setting and restore it afterwards.
    void likelyAddressFirstThenFastestSpeedFirstAndStopsAtTheFirstReply() {
        Line line;
        line.port.setBaud(9600);
        line.port.setParity(0);
        line.devices = {{4800, 1, 7}};
        Options o;
        o.lastAddress = 10;
        line.run(o);
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::Found);
        // Address 1 at every setting first: 19200 none, even, odd, then 9600 ...
        QCOMPARE(line.tried.mid(0, 4),
                 (QList<std::tuple<int, int, int>>{
                     {19200, 0, 1}, {19200, 2, 1}, {19200, 1, 1}, {9600, 0, 1}}));
        // Five speeds times three parities make the first pass of address 1 take tries 0 to 14,
        // ending at 1200 odd.
        QCOMPARE(line.tried[14], std::make_tuple(1200, 1, 1));
        // then addresses 2.. at 19200 none
        QCOMPARE(line.tried[15], std::make_tuple(19200, 0, 2));
        QCOMPARE(line.tried[16], std::make_tuple(19200, 0, 3));
        // 15 first, 6 settings of 9 addresses before 4800 odd (19200 x3, 9600 x3, 4800 none,
        // 4800 even), then 2..7 there: the device is the last request.
        QCOMPARE(line.tried.size(), 15 + 8 * 9 + 6);
        // The total is 15 + 72 + 6 = 93: 8 settings come before 4800 odd, at 9 addresses each. It
        // ends with the device's own request.
        QCOMPARE(line.tried.last(), std::make_tuple(4800, 1, 7));
        const Hit* hit = line.outcome->firstReply();
        QVERIFY(hit);
        QCOMPARE(hit->address, 7);
        QCOMPARE(hit->words.value(2), quint16(7));
        QVERIFY(line.outcome->message.contains(QStringLiteral("логический номер 7")));
        // Nothing more goes out, and the port is back at its own settings.
        const qsizetype sent = line.port.written.size();
        // Ten seconds of clock bring no new frame, because the scan stopped at the reply.
        line.clock.advance(10000);
        QCOMPARE(line.port.written.size(), sent);
        QCOMPARE(line.port.baud(), 9600);
        QCOMPARE(line.port.parity(), 0);
        // The request is the main-parameter read.
        QCOMPARE(line.port.written.last().left(6).toHex(), QByteArray("07030200000a"));
    }

    // With findAll the scan goes on after a reply. All 10 addresses are asked, and each answer
    // becomes a hit in address order: the bad CRC as ChecksumError and the exception as Exception.
    void findAllListsEveryDeviceAndSuspects() {
        Line line;
        line.devices = {{9600, 0, 3},
                        {9600, 0, 5},
                        {9600, 0, 6, Device::BadCrc},
                        {9600, 0, 8, Device::Exception}};
        Options o;
        o.speeds = {9600};
        o.parities = {0};
        o.lastAddress = 10;
        o.findAll = true;
        line.run(o);
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::Found);
        QCOMPARE(line.tried.size(), 10);
        QList<std::pair<int, HitKind>> hits;
        for (const Hit& h : line.outcome->hits)
            hits.append({h.address, h.kind});
        QCOMPARE(hits, (QList<std::pair<int, HitKind>>{{3, HitKind::Reply},
                                                       {5, HitKind::Reply},
                                                       {6, HitKind::ChecksumError},
                                                       {8, HitKind::Exception}}));
        // The code is the 02 that follows 0x83 in the exception reply.
        QCOMPARE(line.outcome->hits[3].exceptionCode, quint8(2));
        QVERIFY(line.outcome->hits[2].describe().contains(QStringLiteral("что-то отвечает")));
    }

    // A checksum error is kept among the hits as a suspect, but with no valid reply the end is
    // NotFound and firstReply is null.
    void suspectsAloneAreNoHit() {
        Line line;
        line.devices = {{9600, 0, 4, Device::BadCrc}};
        Options o;
        o.speeds = {9600};
        o.parities = {0};
        o.lastAddress = 6;
        line.run(o);
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::NotFound);
        QCOMPARE(line.outcome->hits.size(), 1);
        QVERIFY(!line.outcome->firstReply());
        QVERIFY(line.outcome->message.contains(QStringLiteral("Что-то отвечает")));
    }

    void cancelStopsAtOnce() {
        Line line;
        // The scan is cancelled inside the fifth attempt's hook, before any answer; run then sees
        // the scanner stopped and breaks.
        line.onAttempt = [&line](int n) {
            if (n == 5)
                line.scanner.cancel();
        };
        line.run(Options{});
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::Cancelled);
        QCOMPARE(line.tried.size(), 5);
        // A minute of clock adds no sixth frame.
        line.clock.advance(60000);
        QCOMPARE(line.port.written.size(), 5);
        QVERIFY(!line.scanner.running());
    }

    // Parities run none, even, odd at each speed, and address 1 is tried at every setting first.
    // So 19200, 9600, 4800 and 2400 even are each refused once before 2400 odd answers at address
    // 1.
    void refusedParityIsReportedNotTried() {
        Line line;
        line.port.refusedParity = 2;
        line.devices = {{2400, 1, 1}};
        QList<Skipped> skipped;
        QObject::connect(&line.scanner, &DeviceScanner::skipped, &line.scanner,
                         [&skipped](const Skipped& s) { skipped.append(s); });
        line.run(Options{});
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::Found);
        for (const auto& t : line.tried)
            QVERIFY(std::get<1>(t) != 2);
        // 19200, 9600, 4800 refused even parity before 2400 odd was reached.
        QCOMPARE(skipped.size(), 4);
        QCOMPARE(skipped[0].baud, 19200);
        QCOMPARE(skipped[0].parity, 2);
        QCOMPARE(skipped[0].reason, QStringLiteral("Invalid argument"));
        QCOMPARE(line.outcome->skipped.size(), 4);
    }

    // Every attempt brings a few bytes that form no frame, each set different. After kNoiseLimit
    // such attempts the scan ends with End::Noise and no hit.
    void noisyLineEndsWithAMessageNotAHit() {
        Line line;
        line.noise = [](int n) { return QByteArray::fromHex("ff00a5") + QByteArray(1, char(n)); };
        line.run(Options{});
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::Noise);
        QVERIFY(line.outcome->hits.isEmpty());
        QCOMPARE(line.tried.size(), kNoiseLimit);
        QVERIFY(line.outcome->message.contains(QStringLiteral("помехи")));
    }

    void noiseBetweenRepliesIsForgivenByAQuietAttempt() {
        // Garbage at every other attempt never makes kNoiseLimit in a row.
        Line line;
        // Odd attempts bring garbage and even ones bring nothing, so the quiet attempts break the
        // run of noise. All 30 addresses are asked and nothing is found.
        line.noise = [](int n) { return n % 2 ? QByteArray::fromHex("00ff") : QByteArray(); };
        Options o;
        o.speeds = {9600};
        o.parities = {0};
        o.lastAddress = 30;
        line.run(o);
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::NotFound);
        QCOMPARE(line.tried.size(), 30);
    }

    void lateReplyOfThePreviousAddressIsStillTaken() {
        Line line;
        Options o;
        o.speeds = {9600};
        o.parities = {0};
        o.lastAddress = 5;
        line.onAttempt = [&line](int n) {
            if (n == 3)  // the reply of address 2 arrives while address 3 is asked
                line.port.deliver(mainReply(2));
        };
        line.run(o);
        QVERIFY(line.outcome);
        QCOMPARE(line.outcome->end, End::Found);
        // The hit takes the address from the reply itself, 2, even though address 3 was being
        // asked when it came.
        QCOMPARE(line.outcome->firstReply()->address, 2);
    }

    void progressCountsDownTheTimeLeft() {
        Line line;
        QList<qint64> left;
        QObject::connect(&line.scanner, &DeviceScanner::progress, &line.scanner,
                         [&left](int, int, int, int, int, qint64 ms) { left.append(ms); });
        Options o;
        o.speeds = {9600};
        o.parities = {0};
        o.lastAddress = 3;
        line.run(o);
        // The time left is reported before each attempt and includes that attempt, so three
        // addresses give 3, 2 and 1 times the cost of one attempt.
        const qint64 one = FirstByteTimeoutMs(9600, 0, kDefaultTurnaroundMs) + RequestMs(9600, 0);
        QCOMPARE(left, (QList<qint64>{3 * one, 2 * one, one}));
    }
};

// No widgets are used here, so a core application is enough.
QTEST_GUILESS_MAIN(UnitDeviceScanner)
#include "unit_devicescanner.moc"

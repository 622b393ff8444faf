// The traffic monitor's log: frame decoding, the bounded and batched table, and the lines an
// engine on the fake port produces for each kind of exchange.
#include <utility>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../measure/channelpacket.h"
#include "app/trafficmonitorwindow.h"
#include "fakeport.h"
#include "link/engine.h"
#include "link/exceptiontexts.h"
#include "link/frames.h"
#include "link/trafficlog.h"
#include "manualclock.h"
#include "replies.h"

// Checks the traffic log on its own and with a live link engine. The decoder turns raw frames into
// readable text, and the model holds decoded lines in a pending batch until flush shows them,
// within a row bound. The filter, copy and save paths are tested on top of that model, and an
// engine on a fake port with a manual clock drives real exchanges so reply times are exact.
// FrameDirection is registered as a metatype because the data-driven decode test stores it in
// QTest columns.
Q_DECLARE_METATYPE(FrameDirection)

namespace {

// Builds a frame from hex text and appends its checksum through replies::withCrc, so every frame
// built here starts with a correct checksum. Spaces in the text are skipped by fromHex, so
// "010300000 03A" gives 01 03 00 00 00 3A.
QByteArray hexFrame(const char* hex) {
    return replies::withCrc(QByteArray::fromHex(hex));
}

// Takes the frame by value and toggles the lowest bit of its last byte, which lies in the
// checksum, so the result differs from the source in exactly one bit.
QByteArray flipLast(QByteArray f) {
    f[f.size() - 1] = char(f.at(f.size() - 1) ^ 0x01);
    return f;
}

// Gives the last two bytes as upper-case hex with a space between them, in the form the decoder
// uses to quote checksums.
QString crcBytes(const QByteArray& f) {
    return QString::fromLatin1(f.right(2).toHex(' ').toUpper());
}

// The kinds, directions and texts of the shown rows.
QStringList rowsOf(const TrafficLogModel& m) {
    // Each row becomes "kind direction reply-ms | decoded", built from the same column texts the
    // view uses, so the tests compare what a user would see.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const TrafficLine& l = m.line(r);
        out << QStringLiteral("%1 %2 %3 | %4")
                   .arg(int(l.kind))
                   .arg(TrafficLogModel::ColumnText(l, TrafficLogModel::DirectionColumn),
                        TrafficLogModel::ColumnText(l, TrafficLogModel::ReplyColumn),
                        TrafficLogModel::ColumnText(l, TrafficLogModel::DecodedColumn));
    }
    return out;
}

// Builds the expected counterpart of one rowsOf entry; an empty ms stands for a row with no reply
// time.
QString row(TrafficKind kind, const char* dir, const QString& ms, const QString& text) {
    return QStringLiteral("%1 %2 %3 | %4").arg(int(kind)).arg(QString::fromUtf8(dir), ms, text);
}

// Members are built in declaration order, so the port and clock exist before the engine that holds
// pointers to them. The constructor attaches the model before any request is sent, so every engine
// signal reaches the log.
struct EngineBench {
    FakePort port;
    ManualClock clock;
    LinkEngine engine{&port, &clock, nullptr};
    TrafficLogModel model{&clock};
    RequestRecord read = PreparedRecord(RequestCode::MeasuredBlock);
    QByteArray block = replies::measuredBlock(QList<float>(29, 230.0f));
    EngineBench() {
        read.SlaveAddress = 1;
        model.attach(&engine);
    }
};

}  // namespace

class TrafficLogTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row pairs a frame and its direction with the exact text DescribeFrame must give; "КС
    // верна" or "КС неверна" closes every decodable frame.
    void decodes_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<FrameDirection>("direction");
        QTest::addColumn<QString>("text");
        const auto rq = FrameDirection::Request;
        const auto rp = FrameDirection::Reply;

        // Register count 0x003A is shown in decimal as 58.
        QTest::newRow("read request")
            << hexFrame("010300000 03A") << rq
            << QStringLiteral("адр. 1, ф. 03 чтение, рег. 0x0000 (0), кол. 58, КС верна");
        QTest::newRow("read input registers request")
            << hexFrame("1104 0100 0002") << rq
            << QStringLiteral("адр. 17, ф. 04 чтение, рег. 0x0100 (256), кол. 2, КС верна");
        // Only four of the five data words are printed, and the ellipsis marks the rest.
        QTest::newRow("read reply, five words, four shown")
            << replies::read({0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0001}) << rp
            << QStringLiteral("адр. 1, ф. 03 чтение, байт 10: 1234 5678 9ABC DEF0 …, КС верна");
        // The byte count 0x0A promises 10 bytes but the frame carries 2, so the text gives both
        // numbers and decodes only the word that is present.
        QTest::newRow("read reply shorter than its byte count")
            << hexFrame("01030A1234") << rp
            << QStringLiteral("адр. 1, ф. 03 чтение, байт 10 (в кадре 2): 1234, КС верна");
        QTest::newRow("write 06 echo")
            << hexFrame("0106 0010 0005") << rp
            << QStringLiteral("адр. 1, ф. 06 запись, рег. 0x0010 (16) = 0x0005 (5), КС верна");
        {
            // BuildWriteBlock fills the buffer and returns the frame length, so the QByteArray is
            // cut to the bytes actually written.
            quint8 f[32];
            const quint16 words[] = {0, 1};
            const int n = frames::BuildWriteBlock(f, 1, 0x100, words, 2);
            QTest::newRow("write 16 request")
                << QByteArray(reinterpret_cast<const char*>(f), n) << rq
                << QStringLiteral(
                       "адр. 1, ф. 10 запись блока, рег. 0x0100 (256), кол. 2, байт 4: 0000 0001, "
                       "КС верна");
        }
        QTest::newRow("write 16 reply")
            << hexFrame("0110 0100 0002") << rp
            << QStringLiteral("адр. 1, ф. 10 запись блока, рег. 0x0100 (256), кол. 2, КС верна");
        // The exception text comes from ExceptionReplyText, trimmed, so the expectation follows
        // the table rather than a copy of it.
        QTest::newRow("exception reply")
            << replies::exception(3, 2) << rp
            << QStringLiteral("адр. 1, ф. 83 исключение, код 02: %1, КС верна")
                   .arg(ExceptionReplyText(2).trimmed());
        // Code 0x20 gets no description, so only the code itself is printed.
        QTest::newRow("exception code without text")
            << replies::exception(6, 0x20) << rp
            << QStringLiteral("адр. 1, ф. 86 исключение, код 20, КС верна");
        {
            // The text quotes the frame's checksum bytes and then the correct ones, which are the
            // good frame's last two bytes.
            const QByteArray good = hexFrame("0106 0010 0005");
            const QByteArray bad = flipLast(good);
            QTest::newRow("bad checksum")
                << bad << rp
                << QStringLiteral(
                       "адр. 1, ф. 06 запись, рег. 0x0010 (16) = 0x0005 (5), КС неверна (в кадре "
                       "%1, верная %2)")
                       .arg(crcBytes(bad), crcBytes(good));
        }
        // A valid frame followed by two zero bytes is still decoded, and the surplus is reported
        // as a count.
        QTest::newRow("good frame followed by zero bytes")
            << hexFrame("010300000 03A") + QByteArray(2, '\0') << rq
            << QStringLiteral(
                   "адр. 1, ф. 03 чтение, рег. 0x0000 (0), кол. 58, лишних байт: 2, КС верна");
        // Function 0x2B is named unknown, with no further fields.
        QTest::newRow("unknown function")
            << hexFrame("012B00") << rp << QStringLiteral("адр. 1, ф. 2B неизвестная, КС верна");
        // Frames that end before their function's fields report an incomplete frame, but the
        // checksum is still checked over what arrived.
        QTest::newRow("exception without its code")
            << hexFrame("0183") << rp
            << QStringLiteral("адр. 1, ф. 83 исключение, неполный кадр, КС верна");
        QTest::newRow("read request cut short")
            << hexFrame("010300") << rq
            << QStringLiteral("адр. 1, ф. 03 чтение, неполный кадр, КС верна");
        // Below a decodable length the text changes: an empty array and a three-byte one each have
        // their own wording.
        QTest::newRow("empty") << QByteArray() << rp << QStringLiteral("пустой кадр");
        QTest::newRow("three bytes")
            << QByteArray::fromHex("010300") << rp << QStringLiteral("короткий кадр: 3 байт");
    }
    void decodes() {
        QFETCH(QByteArray, frame);
        QFETCH(FrameDirection, direction);
        QFETCH(QString, text);
        QCOMPARE(DescribeFrame(frame, direction), text);
    }

    // Whatever the line carries, every length up to the reply buffer's, is described.
    void describesGarbageOfAnyLength() {
        // The fixed seed keeps the random bytes the same on every run, so a failing length can be
        // reproduced.
        QRandomGenerator random(7);
        // Lengths run from 0 through kReplyBufferSize inclusive, so the shortest and the longest
        // inputs are both covered.
        for (int n = 0; n <= LinkEngine::kReplyBufferSize; ++n) {
            QByteArray bytes(n, '\0');
            for (char& c : bytes)
                c = char(random.bounded(256));
            // The function byte takes each interesting value in turn.
            if (n >= 2)
                bytes[1] = char(QList<int>{3, 4, 6, 16, 0x83, 0x90, 0x2B}[n % 7]);
            // Only a non-empty result is required, for both directions, and the failure message
            // names the length.
            for (auto d : {FrameDirection::Request, FrameDirection::Reply})
                QVERIFY2(!DescribeFrame(bytes, d).isEmpty(), qPrintable(QString::number(n)));
        }
    }

    void channelWindows() {
        using infochannel::ScanResult;
        // A default packet with status set to -3 must be described with its status, limits and
        // version.
        channel::Packet p;
        p.status = -3;
        QCOMPARE(ChannelWindowDescription(ScanResult::Packet, p.bytes()),
                 QStringLiteral("пакет, состояние: ошибка: -3, U пред. %1, I пред. %2, версия 21")
                     .arg(infochannel::LimitValueText(100.0f), infochannel::LimitValueText(5.0f)));
        QCOMPARE(ChannelWindowDescription(ScanResult::ChecksumError, {}),
                 QStringLiteral("пакет с неверной КС"));
        QCOMPARE(ChannelWindowDescription(ScanResult::NoPacket, {}), QStringLiteral("пакета нет"));
        // Ten bytes of junk must still yield some description rather than an empty string.
        QVERIFY(!ChannelWindowDescription(ScanResult::Packet, QByteArray(10, 'x')).isEmpty());

        ManualClock clock;
        TrafficLogModel m(&clock);
        // A found packet becomes a ChannelPacket line and a missing one a ChannelError line; both
        // are shown as incoming with no reply time, and "канал: " is prefixed to the text.
        m.addChannelWindow(true, p.bytes(), QStringLiteral("пакет"));
        m.addChannelWindow(false, {}, QStringLiteral("пакета нет"));
        m.flush();
        QCOMPARE(rowsOf(m),
                 (QStringList{row(TrafficKind::ChannelPacket, "←", {}, "канал: пакет"),
                              row(TrafficKind::ChannelError, "←", {}, "канал: пакета нет")}));
        QCOMPARE(m.line(0).frame, p.bytes());
    }

    void keepsOnlyTheLastLines() {
        ManualClock clock;
        TrafficLogModel m(&clock);
        // The tester checks every model signal and index against Qt's model rules during the whole
        // test.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setBound(100);
        const QByteArray f = hexFrame("010300000 03A");
        // Lines are numbered from 1, so after 1000 lines with a bound of 100 the rows hold numbers
        // 901 to 1000.
        for (int i = 0; i < 1000; ++i)
            m.addRequest(f);
        m.flush();
        QCOMPARE(m.rowCount(), 100);
        QCOMPARE(m.index(0, 0).data(TrafficLogModel::NumberRole).toULongLong(), 901u);
        QCOMPARE(m.index(99, 0).data(TrafficLogModel::NumberRole).toULongLong(), 1000u);

        // Batches across the bound drop exactly the oldest rows, announced as removed.
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        // Five batches of 30 push 150 lines through a full table; each flush removes rows 0 to 29,
        // and the first row ends at 1051 of 1150.
        for (int batch = 0; batch < 5; ++batch) {
            for (int i = 0; i < 30; ++i)
                m.addRequest(f);
            m.flush();
        }
        QCOMPARE(removed.size(), 5);
        QCOMPARE(removed.last().at(2).toInt(), 29);
        QCOMPARE(m.rowCount(), 100);
        QCOMPARE(m.index(0, 0).data(TrafficLogModel::NumberRole).toULongLong(), 1051u);

        // A smaller bound applies at once.
        m.setBound(10);
        QCOMPARE(m.rowCount(), 10);
        QCOMPARE(m.index(0, 0).data(TrafficLogModel::NumberRole).toULongLong(), 1141u);
    }

    void showsEachBatchInOneInsertion() {
        ManualClock clock;
        TrafficLogModel m(&clock);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        // Time-outs wait in the pending batch, so the table stays empty until flush.
        for (int i = 0; i < 50; ++i)
            m.addTimeout();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.pendingCount(), 50);
        // The whole batch arrives as one rowsInserted for rows 0 to 49, and a flush with nothing
        // pending emits nothing.
        m.flush();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0].at(1).toInt(), 0);
        QCOMPARE(inserted[0].at(2).toInt(), 49);
        m.flush();
        QCOMPARE(inserted.size(), 1);
    }

    void pauseHoldsLinesUntilResumed() {
        ManualClock clock;
        TrafficLogModel m(&clock);
        m.setBound(10);
        m.addTimeout();
        m.flush();
        m.setPaused(true);
        for (int i = 0; i < 25; ++i)
            m.addTimeout();
        m.flush();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.pendingCount(), 10);
        QCOMPARE(m.droppedWhilePaused(), 15u);
        // On resume the one old row plus ten pending lines exceed the bound of 10, so the old row
        // goes too and the table holds numbers 17 to 26.
        m.setPaused(false);
        QCOMPARE(m.rowCount(), 10);
        QCOMPARE(m.index(0, 0).data(TrafficLogModel::NumberRole).toULongLong(), 17u);

        // Clear empties both the shown rows and the pending batch.
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.pendingCount(), 0);
    }

    void errorsOnlyFilter() {
        ManualClock clock;
        TrafficLogModel m(&clock);
        TrafficErrorFilter f;
        f.setSourceModel(&m);
        // One line of each of the eight kinds the model knows goes in, requests and good replies
        // included.
        m.addRequest(hexFrame("010300000 03A"));
        m.addReply(replies::read({1}), TrafficKind::Reply);
        m.addReply(replies::exception(3, 2), TrafficKind::Exception);
        m.addReply(flipLast(replies::read({1})), TrafficKind::BadChecksum);
        m.addTimeout();
        m.addSendFailed(hexFrame("010300000 03A"));
        m.addChannelWindow(true, {}, QStringLiteral("пакет"));
        m.addChannelWindow(false, {}, QStringLiteral("пакета нет"));
        m.flush();
        QCOMPARE(f.rowCount(), 8);
        // Errors-only keeps five kinds: exception, bad checksum, time-out, failed send and channel
        // error.
        f.setErrorsOnly(true);
        QList<int> kinds;
        for (int r = 0; r < f.rowCount(); ++r)
            kinds << f.index(r, 0).data(TrafficLogModel::KindRole).toInt();
        QCOMPARE(kinds, (QList<int>{int(TrafficKind::Exception), int(TrafficKind::BadChecksum),
                                    int(TrafficKind::Timeout), int(TrafficKind::SendFailed),
                                    int(TrafficKind::ChannelError)}));
        // New lines are filtered as they come.
        m.addReply(replies::read({1}), TrafficKind::Reply);
        m.addTimeout();
        m.flush();
        QCOMPARE(f.rowCount(), 6);
    }

    void copiesAndSavesRows() {
        // The clock starts at 0 and moves 42 ms before the reply, so the second row carries 42 as
        // its reply time.
        ManualClock clock(0);
        TrafficLogModel m(&clock);
        const QByteArray request = hexFrame("0106 0010 0005");
        m.addRequest(request);
        clock.advance(42);
        m.addReply(request, TrafficKind::Reply);
        m.flush();
        const QString time0 = TrafficLogModel::TimeText(0), time42 = TrafficLogModel::TimeText(42);
        const QString decoded = DescribeFrame(request, FrameDirection::Request);
        const QString hex = FrameHex(request);
        // Copied rows are tab-separated, each ending in a newline, with the reply time last; a
        // request leaves that column empty, and row 7, which does not exist, adds nothing.
        QCOMPARE(m.rowsText({1}),
                 QStringLiteral("%1\t←\t%2\t%3\t42\n")
                     .arg(time42, hex, DescribeFrame(request, FrameDirection::Reply)));
        QCOMPARE(m.rowsText({0, 7}), QStringLiteral("%1\t→\t%2\t%3\t\n").arg(time0, hex, decoded));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QString error;
        QVERIFY2(m.saveToFile(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // Splitting on newlines leaves an empty string after the final newline, so two rows give
        // four parts.
        QCOMPARE(lines.size(), 4);  // header, two rows, the final newline
        QCOMPARE(lines[0], QStringLiteral("Время\tНапр.\tКадр\tРасшифровка\tОтвет, мс"));
        QCOMPARE(lines[1] + u'\n', m.rowsText({0}));

        // The file path lies in a directory that was never made, so saving must fail, and the
        // error starts with a message naming the path.
        const QString badPath = dir.filePath(QStringLiteral("missing/log.txt"));
        QVERIFY(!m.saveToFile(badPath, &error));
        QVERIFY2(error.startsWith(
                     QStringLiteral("Журнал обмена не сохранён в файл «%1»: ").arg(badPath)),
                 qPrintable(error));
    }

    // The engine's signals become lines with the link's own verdict and the reply time.
    void followsAnEngine() {
        EngineBench b;
        QVERIFY(b.engine.SendInquiry(b.read));
        const QByteArray request = b.port.lastWritten();
        const QString req = DescribeFrame(request, FrameDirection::Request);
        // Each advance before a delivery sets the reply time the log shows, here 25 ms.
        b.clock.advance(25);
        b.port.deliver(b.block);  // a good exchange

        QVERIFY(b.engine.SendInquiry(b.read));
        b.clock.advance(30);
        // A reply with a wrong checksum is logged as rejected, but the engine keeps waiting, so
        // the advance below brings the time-out exactly kReplyTimeoutMs after the second request.
        const QByteArray bad = flipLast(b.block);
        b.port.deliver(bad);  // checksum error, the request still awaited ...
        b.clock.advance(LinkEngine::kReplyTimeoutMs - 30);  // ... until its time-out

        QVERIFY(b.engine.SendInquiry(b.read));
        b.clock.advance(7);
        b.port.deliver(replies::exception(3, 2));

        // The fake port refuses the next write, so SendInquiry returns false and the log gets a
        // failed-send line for the request.
        b.port.failNext = true;
        QVERIFY(!b.engine.SendInquiry(b.read));
        b.model.flush();

        // The time-out line reuses the request's text without its closing checksum verdict, and it
        // carries no frame of its own.
        const QString blockText = DescribeFrame(b.block, FrameDirection::Reply);
        QCOMPARE(rowsOf(b.model),
                 (QStringList{
                     row(TrafficKind::Request, "→", {}, req),
                     row(TrafficKind::Reply, "←", QStringLiteral("25"), blockText),
                     row(TrafficKind::Request, "→", {}, req),
                     row(TrafficKind::BadChecksum, "←", QStringLiteral("30"),
                         QStringLiteral("не принят: ") + DescribeFrame(bad, FrameDirection::Reply)),
                     row(TrafficKind::Timeout, "←", QString::number(LinkEngine::kReplyTimeoutMs),
                         QStringLiteral("нет ответа на: ") +
                             req.chopped(QStringLiteral(", КС верна").size())),
                     row(TrafficKind::Request, "→", {}, req),
                     row(TrafficKind::Exception, "←", QStringLiteral("7"),
                         DescribeFrame(replies::exception(3, 2), FrameDirection::Reply)),
                     row(TrafficKind::SendFailed, "→", {}, QStringLiteral("не отправлен: ") + req),
                 }));
        // Each reply line keeps the bytes actually received; the failed-send line keeps the
        // request that could not be sent.
        QCOMPARE(b.model.line(1).frame, b.block);
        QCOMPARE(b.model.line(3).frame, bad);
        QVERIFY(b.model.line(4).frame.isEmpty());
        QCOMPARE(b.model.line(7).frame, request);
        QCOMPARE(b.model.line(1).timeMs - b.model.line(0).timeMs, 25);
    }

    // A page that repeats its request from its time-out handler was connected before the
    // monitor: the time-out row still belongs to the request that went unanswered, and the
    // repeat follows it with a reply time of its own.
    void timeOutComesBeforeARepeatSentOnIt() {
        FakePort port;
        ManualClock clock;
        LinkEngine engine{&port, &clock, nullptr};
        RequestRecord read = PreparedRecord(RequestCode::MeasuredBlock);
        read.SlaveAddress = 1;
        bool repeated = false;
        // The handler is connected before the model attaches, so it runs first on the time-out.
        // std::exchange lets it repeat the request only once.
        QObject::connect(&engine, &LinkEngine::timedOut, &engine, [&] {
            if (!std::exchange(repeated, true))
                engine.SendInquiry(read);
        });
        TrafficLogModel model{&clock};
        model.attach(&engine);

        QVERIFY(engine.SendInquiry(read));
        const QString req = DescribeFrame(port.lastWritten(), FrameDirection::Request);
        // The first advance brings the time-out and the repeat; the next 12 ms then become the
        // repeat's reply time, not one counted from the first request.
        clock.advance(LinkEngine::kReplyTimeoutMs);
        clock.advance(12);
        const QByteArray block = replies::measuredBlock(QList<float>(29, 230.0f));
        port.deliver(block);
        model.flush();
        QCOMPARE(rowsOf(model),
                 (QStringList{
                     row(TrafficKind::Request, "→", {}, req),
                     row(TrafficKind::Timeout, "←", QString::number(LinkEngine::kReplyTimeoutMs),
                         QStringLiteral("нет ответа на: ") +
                             req.chopped(QStringLiteral(", КС верна").size())),
                     row(TrafficKind::Request, "→", {}, req),
                     row(TrafficKind::Reply, "←", QStringLiteral("12"),
                         DescribeFrame(block, FrameDirection::Reply)),
                 }));
    }

    // A reply of the right checksum that the link turns down for its length is told apart
    // from a checksum error.
    void rejectedForLength() {
        EngineBench b;
        QVERIFY(b.engine.SendInquiry(b.read));
        // A read reply of 57 zero words with two zero bytes after it passes the checksum test but
        // is turned down for its length. It is logged as BadChecksum, with a text prefix that
        // names the length as the reason.
        const QByteArray wrongCount = replies::read(QList<quint16>(57, 0)) + QByteArray(2, '\0');
        b.port.deliver(wrongCount);
        b.model.flush();
        QCOMPARE(b.model.rowCount(), 2);
        QCOMPARE(b.model.line(1).kind, TrafficKind::BadChecksum);
        QVERIFY2(TrafficLogModel::ColumnText(b.model.line(1), TrafficLogModel::DecodedColumn)
                     .startsWith(QStringLiteral("не принят (длина не та, что ждали): ")),
                 qPrintable(
                     TrafficLogModel::ColumnText(b.model.line(1), TrafficLogModel::DecodedColumn)));
    }
};

// The test runs without a GUI application object, since only models, signals and files are
// exercised.
QTEST_GUILESS_MAIN(TrafficLogTest)
#include "unit_trafficlog.moc"

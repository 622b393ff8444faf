// The journal of writes: one line per write with its name, old and new value and outcome,
// taken from the frames on the line and the engine's verdicts; month files; whole lines only.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <functional>

#include "fakeport.h"
#include "link/engine.h"
#include "link/frames.h"
#include "manualclock.h"
#include "records/writejournal.h"
#include "replies.h"
#include "settings/remoteindicator.h"

using namespace records;

namespace {

// Splits the float's bit pattern into two 16-bit words, high word first; for example 100.0f has
// the bits 0x42C80000 and gives {0x42C8, 0x0000}, the order the read at 2048 is answered in below.
QList<quint16> floatWords(float v) {
    const quint32 bits = std::bit_cast<quint32>(v);
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

// Main parameter block: version 201, 29 parameters, logical number 1, brightness 1 (средняя),
// device number 4321, year 2019, speed 3, parity 0, three-element, variant 1.
const QList<quint16> kMainBlock = {201, 29, 1, 1, 4321, 2019, 3, 0, 0, 1};

// Builds the acknowledgement of a function-16 write: slave 1, code 16, then the start register and
// the count, each high byte first, with replies::withCrc appending the checksum; register 1024
// with count 3 gives 01 10 04 00 00 03 before the CRC.
QByteArray writeEcho16(quint16 reg, quint16 count) {
    QByteArray b;
    b.append(char(1)).append(char(16)).append(char(reg >> 8)).append(char(reg & 0xFF));
    b.append(char(count >> 8)).append(char(count & 0xFF));
    return replies::withCrc(b);
}

// ReplyLength counts address, function, byte count, two bytes per register and two CRC bytes, so
// the read of ten registers at 512 expects 25 bytes.
RequestRecord read(quint16 reg, quint16 count) {
    RequestRecord r;
    r.SlaveAddress = 1;
    r.StartRegister = reg;
    r.RegisterCount = count;
    r.ReplyLength = quint16(5 + 2 * count);
    r.Code = quint8(RequestCode::MainParameters);
    return r;
}

// A single-register write to slave 1; its echo, delivered by Fixture::echo, is what confirms it.
RequestRecord write06(quint16 reg, quint16 value) {
    RequestRecord r;
    r.SlaveAddress = 1;
    r.StartRegister = reg;
    r.WordValue = value;
    r.Code = quint8(RequestCode::MainParameterWrite);
    return r;
}

// SlaveAddress is left as RequestRecord sets it, and the float travels as raw bits in LongValue
// over two registers.
RequestRecord write16(quint16 reg, float value) {
    RequestRecord r;
    r.StartRegister = reg;
    r.RegisterCount = 2;
    r.LongValue = std::bit_cast<quint32>(value);
    r.Code = quint8(RequestCode::RatedValue1);
    return r;
}

// Wires a fake port and a manual clock into an engine and a journal writing into a temporary
// directory, and collects every entry the journal emits.
struct Fixture {
    FakePort port;
    // A fixed start instant makes the entry time checkable against nowMs().
    ManualClock clock{1'796'000'000'000};  // 2026-11-30
    LinkEngine engine{&port, &clock, nullptr};
    QTemporaryDir dir;
    // The journal is declared after dir, so the directory exists before the journal is built on
    // its path.
    WriteJournal journal{dir.path()};
    QList<JournalEntry> entries;

    // `beforeJournal` connects what must hear the engine before the journal does, as the
    // window's pages do.
    explicit Fixture(const std::function<void(Fixture&)>& beforeJournal = {}) {
        // These settings come back in every entry as port "COM3" and settings "19200 8O1", with
        // parity 1 shown as O.
        port.setComNumber(3);
        port.setBaud(19200);
        port.setParity(1);
        // Connections made here are made before the journal's own, so Qt calls them first when the
        // engine signals, which the repeat test depends on.
        if (beforeJournal)
            beforeJournal(*this);
        journal.attach(&engine);
        // The journal itself is the context object, so the lambda is dropped with it.
        QObject::connect(&journal, &WriteJournal::entryWritten, &journal,
                         [this](const JournalEntry& e) { entries << e; });
    }
    // A read answered with `words`, as a page reads before it writes.
    void readBlock(quint16 reg, const QList<quint16>& words) {
        // Reads are tagged MainParameters and answered with the given words, which is how the
        // journal learns old values before a write.
        engine.SendInquiry(read(reg, quint16(words.size())));
        port.deliver(replies::read(words));
    }
    // Replays the last frame sent as the reply; for a single-register write the echo is the
    // confirmation.
    void echo() { port.deliver(port.lastWritten()); }
};

}  // namespace

// Each test drives the engine with frames only and checks the entries the journal emits and the
// lines it leaves on disk.
class WriteJournalTest : public QObject {
    Q_OBJECT
  private slots:
    void eachKindOfWrite_data();
    void eachKindOfWrite();
    void eachOutcome_data();
    void eachOutcome();
    void repeatSentOnTimeOutIsJournaledOnItsOwn();
    void logicalNumberChangeKeepsDeviceNumber();
    void monthFilesAreAppendedNeverTruncated();
    void foreignFileIsRefusedOnce();
};

using Send = std::function<void(Fixture&)>;
using Reply = std::function<void(Fixture&)>;

// Each row gives the actions that send one write (with any reads before it), the reply that
// settles it, and the fields the single entry must carry.
void WriteJournalTest::eachKindOfWrite_data() {
    QTest::addColumn<Send>("send");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("slave");
    QTest::addColumn<QString>("registers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");

    const Reply echo = [](Fixture& f) { f.echo(); };
    // The expected old value matches the fourth word of kMainBlock, 1, shown with its label, while
    // the new value 2 gets its own label.
    QTest::newRow("single register, old value from the main block")
        << Send([](Fixture& f) { f.engine.SendInquiryWrite06(write06(518, 2)); }) << echo << "1"
        << "518"
        << "Яркость индикатора"
        << "средняя (1)"
        << "низкая (2)";
    // The old value 4321 is the fifth word of kMainBlock, the same number the device column
    // carries.
    QTest::newRow("device number")
        << Send([](Fixture& f) { f.engine.SendInquiryWrite06(write06(520, 77)); }) << echo << "1"
        << "520"
        << "Номер прибора"
        << "4321"
        << "77";
    // Register 528 is outside the main block, so its old value has to come from the read just
    // before the write.
    QTest::newRow("scheme, old value from the scheme read") << Send([](Fixture& f) {
        f.readBlock(528, {1});
        f.engine.SendInquiryWrite06(write06(528, 0));
    }) << echo << "1"
                                                            << "528"
                                                            << "Схема подключения"
                                                            << "двух элементная (1)"
                                                            << "трех элементная (0)";
    // The old value comes from the six-word read at 1024; the registers column runs from the start
    // to start + count − 1, here 1024–1026.
    QTest::newRow("displayed parameters block") << Send([](Fixture& f) {
        f.readBlock(1024, {0, 3, 9, 0, 0, 3});
        // Static, so the array WordValues points at still lives after the lambda returns.
        static const quint16 words[3] = {25, 3, 21};
        RequestRecord r;
        r.StartRegister = 1024;
        r.RegisterCount = 3;
        r.WordValues = words;
        r.Code = quint8(RequestCode::SetupBlockWrite);
        f.engine.SendInquiryWriteBlock(r);
    }) << Reply([](Fixture& f) { f.port.deliver(writeEcho16(1024, 3)); })
                                                << "1"
                                                << "1024–1026"
                                                << "Отображаемые параметры"
                                                << "1: Ua, 2: Ia, 3: Pa"
                                                << "1: F, 2: Ia, 3: Ps";
    // The first float read is 75.062, yet the expected old value is 57.74, since 75.062 / 1.3 =
    // 57.74; the written 100 is shown as is.
    QTest::newRow("rated value, read back as 1.3 times the nominal") << Send([](Fixture& f) {
        QList<quint16> w;
        for (float v : {75.062f, 100.0f, 6.5f, 5.0f})
            w << floatWords(v);
        f.readBlock(2048, w);
        f.engine.SendInquiryWrite16(write16(2048, 100.0f));
    }) << Reply([](Fixture& f) { f.port.deliver(writeEcho16(2048, 2)); })
                                                                     << "1"
                                                                     << "2048–2049"
                                                                     << "Первичное напряжение ТН"
                                                                     << "57.74"
                                                                     << "100";
    // 1792 + 4 * 3 = 1804, a register never read here, so the old value stays empty.
    QTest::newRow("metrology reference")
        << Send([](Fixture& f) { f.engine.SendInquiryWrite16(write16(1792 + 4 * 3, 100.0f)); })
        << Reply([](Fixture& f) { f.port.deliver(writeEcho16(1792 + 12, 2)); }) << "1"
        << "1804–1805"
        << "Эталон Uab"
        << ""
        << "100";
    // Trims and steps have no old value; the new value is shown with a description of the code.
    QTest::newRow("power trim") << Send([](Fixture& f) {
        f.engine.SendInquiryWrite06(write06(640, 4));
    }) << echo << "1"
                                << "640"
                                << "Подстройка мощности вверх"
                                << ""
                                << "4 (фаза B, крупный шаг)";
    QTest::newRow("output step") << Send([](Fixture& f) {
        f.engine.SendInquiryWrite06(write06(642, 11));
    }) << echo << "1"
                                 << "642"
                                 << "Шаг токового выхода вверх"
                                 << ""
                                 << "11 (выход 2, x 10)";
    QTest::newRow("output measured value")
        << Send([](Fixture& f) { f.engine.SendInquiryWrite16(write16(1924, 19.987f)); })
        << Reply([](Fixture& f) { f.port.deliver(writeEcho16(1924, 2)); }) << "1"
        << "1924–1925"
        << "Измеренный ток, выход 2, верхний предел"
        << ""
        << "19.987";
    QTest::newRow("correction mode")
        << Send([](Fixture& f) { f.engine.SendInquiryWrite06(write06(766, 2)); }) << echo << "1"
        << "766"
        << "Режим коррекции токовых выходов"
        << ""
        << "среднее значение (2)";
    QTest::newRow("store") << Send([](Fixture& f) { f.engine.SendInquiryWrite06(write06(767, 0)); })
                           << echo << "1"
                           << "767"
                           << "Сохранение в приборе"
                           << ""
                           << "0";
    // Own frames bypass the register protocol: the slave is empty, the registers column shows a
    // dash, and old and new values are described from the settings in the read and the write
    // frames.
    QTest::newRow("remote indicator frame, old value from its read")
        << Send([](Fixture& f) {
               remoteindicator::Settings old;
               old.lines[0] = {3, 130, 0};
               old.lines[1] = {0, 130, 0};
               old.lines[2] = {9, 120, -120};
               const auto oldFrame = remoteindicator::BuildWriteFrame(old);
               // The buffer is sized by kReadRequestLength, and n is the length actually built.
               quint8 request[remoteindicator::kReadRequestLength];
               const int n = remoteindicator::BuildReadRequest(request);
               f.engine.SendOwnFrame(request, n, RequestCode::RemoteIndicatorRead,
                                     remoteindicator::kFrameLength);
               // The frame built from the old settings stands in as the device's answer to the
               // read.
               f.port.deliver(QByteArray(reinterpret_cast<const char*>(oldFrame.data()),
                                         int(oldFrame.size())));
               remoteindicator::Settings s = old;
               s.lines[0] = {4, 120, 0};
               s.scheme = remoteindicator::kTwoElement;
               const auto frame = remoteindicator::BuildWriteFrame(s);
               f.engine.SendOwnFrame(frame.data(), int(frame.size()),
                                     RequestCode::RemoteIndicatorWrite,
                                     remoteindicator::kWriteReplyLength);
           })
        << Reply([](Fixture& f) {
               f.port.deliver(replies::withCrc(QByteArray::fromHex("03000000")));
           })
        << ""
        << "—"
        << "Внешний индикатор"
        << "строка 1: Ia 130/0 %, строка 2: Ua 130/0 %, строка 3: Pa 120/-120 %, схема трех "
           "элементная"
        << "строка 1: Ib 120/0 %, строка 2: Ua 130/0 %, строка 3: Pa 120/-120 %, схема двух "
           "элементная";
}

// The main block is read first in every row, so main-parameter old values and the device number
// are known before the write.
void WriteJournalTest::eachKindOfWrite() {
    QFETCH(Send, send);
    QFETCH(Reply, reply);
    Fixture f;
    f.readBlock(512, kMainBlock);
    send(f);
    // Nothing is journaled while the write awaits its reply.
    QVERIFY(f.entries.isEmpty());  // written once its outcome is known
    reply(f);
    QCOMPARE(f.entries.size(), 1);
    const JournalEntry& e = f.entries[0];
    QCOMPARE(e.port, QStringLiteral("COM3"));
    QCOMPARE(e.settings, QStringLiteral("19200 8O1"));
    QTEST(e.slave, "slave");
    // The device column is filled only when the entry has a slave, so own frames leave it empty.
    QCOMPARE(e.device, e.slave.isEmpty() ? QString() : QStringLiteral("4321"));
    QTEST(e.registers, "registers");
    QTEST(e.name, "name");
    QTEST(e.oldValue, "oldValue");
    QTEST(e.newValue, "newValue");
    QCOMPARE(e.outcome, QStringLiteral("подтверждена"));
    QCOMPARE(e.time, QDateTime::fromMSecsSinceEpoch(f.clock.nowMs()));

    // The file holds the same line, and it reads back as written.
    const QList<JournalEntry> back = WriteJournal::ReadAll(f.dir.path());
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0], e);
}

// One device-number write settled five ways; only the outcome differs between rows.
void WriteJournalTest::eachOutcome_data() {
    QTest::addColumn<Reply>("after");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("newValue");

    QTest::newRow("confirmed") << Reply([](Fixture& f) { f.echo(); }) << "подтверждена"
                               << "77";
    QTest::newRow("exception") << Reply([](Fixture& f) {
        f.port.deliver(replies::exception(6, 2));
    }) << "исключение: Адрес данных указанный в запросе не доступен"
                               << "77";
    // 3000 ms on the manual clock is enough for the engine to time out, as the repeat test also
    // relies on.
    QTest::newRow("no reply") << Reply([](Fixture& f) { f.clock.advance(3000); }) << "нет ответа"
                              << "77";
    // Sending the next request before a reply ends the pending write as superseded instead of
    // unanswered.
    QTest::newRow("superseded by another request")
        << Reply([](Fixture& f) { f.engine.SendInquiry(read(512, 10)); })
        << "ответ не дождались: отправлен следующий запрос"
        << "77";
    // The echo of a single-register write is eight bytes, so index 7 falls in the CRC; a frame
    // with a bad checksum settles nothing and the write then times out.
    QTest::newRow("checksum error, then no reply") << Reply([](Fixture& f) {
        QByteArray bad = f.port.lastWritten();
        bad[7] = char(bad[7] ^ 1);
        f.port.deliver(bad);
        f.clock.advance(3000);
    }) << "нет ответа"
                                                   << "77";
}

// The old value is 4321 whatever the outcome, because it is taken before the write is settled.
void WriteJournalTest::eachOutcome() {
    QFETCH(Reply, after);
    Fixture f;
    f.readBlock(512, kMainBlock);
    f.engine.SendInquiryWrite06(write06(520, 77));
    after(f);
    QCOMPARE(f.entries.size(), 1);
    QTEST(f.entries[0].outcome, "outcome");
    QTEST(f.entries[0].newValue, "newValue");
    QCOMPARE(f.entries[0].oldValue, QStringLiteral("4321"));
}

// A page that writes again from its time-out handler hears the time-out before the journal:
// the unanswered write is still the one without a reply, and the repeat gets its own reply.
void WriteJournalTest::repeatSentOnTimeOutIsJournaledOnItsOwn() {
    // This handler is connected before the journal, so the repeat is sent before the journal
    // handles the time-out; std::exchange lets it repeat only once.
    bool repeated = false;
    Fixture f([&repeated](Fixture& g) {
        QObject::connect(&g.engine, &LinkEngine::timedOut, &g.engine, [&g, &repeated] {
            if (!std::exchange(repeated, true))
                g.engine.SendInquiryWrite06(write06(520, 77));
        });
    });
    f.readBlock(512, kMainBlock);
    f.engine.SendInquiryWrite06(write06(520, 77));
    f.clock.advance(3000);
    QVERIFY(repeated);
    // The first write is already journaled as unanswered even though the repeat is still pending.
    QCOMPARE(f.entries.size(), 1);
    QCOMPARE(f.entries[0].outcome, QStringLiteral("нет ответа"));
    // The echo settles only the repeat, which gets its own confirmed line.
    f.echo();
    QCOMPARE(f.entries.size(), 2);
    QCOMPARE(f.entries[1].outcome, QStringLiteral("подтверждена"));
    QCOMPARE(f.entries[1].newValue, QStringLiteral("77"));
}

// A write that cannot be put on the line gets its own line and leaves the earlier request
// awaited; a write the device refused leaves the old value in force.
void WriteJournalTest::logicalNumberChangeKeepsDeviceNumber() {
    Fixture f;
    f.readBlock(512, kMainBlock);
    // The port refuses the next send, and the write is journaled at once as not sent.
    f.port.failNext = true;
    f.engine.SendInquiryWrite06(write06(520, 77));
    QCOMPARE(f.entries.size(), 1);
    QCOMPARE(f.entries[0].outcome, QStringLiteral("не отправлена"));

    // The exception reply settles the write of 88 as refused.
    f.engine.SendInquiryWrite06(write06(520, 88));
    f.port.deliver(replies::exception(6, 3));
    f.engine.SendInquiryWrite06(write06(520, 99));
    f.echo();
    QCOMPARE(f.entries.size(), 3);
    // Neither the unsent 77 nor the refused 88 changed the value the journal holds, so 99 still
    // replaces 4321.
    QCOMPARE(f.entries[2].oldValue, QStringLiteral("4321"));  // 88 was refused

    // Register 516 matches the third word of kMainBlock; after its confirmed change to 5, slave 5
    // is expected to report the device number 99 confirmed earlier.
    f.engine.SendInquiryWrite06(write06(516, 5));
    f.echo();
    RequestRecord r = write06(522, 2020);
    r.SlaveAddress = 5;
    f.engine.SendInquiryWrite06(r);
    f.echo();
    QCOMPARE(f.entries.size(), 5);
    QCOMPARE(f.entries[4].slave, QStringLiteral("5"));
    QCOMPARE(f.entries[4].device, QStringLiteral("99"));
    // 2019 is the sixth word of kMainBlock, still known after the logical number changed.
    QCOMPARE(f.entries[4].oldValue, QStringLiteral("2019"));
}

// Appending across a month boundary and across two journal objects; a later run must add to the
// existing file, not rewrite it.
void WriteJournalTest::monthFilesAreAppendedNeverTruncated() {
    QTemporaryDir dir;
    // Half a second before the month ends, so adding 1000 ms lands in the next month's file.
    const QDateTime lastSecond(QDate(2026, 11, 30), QTime(23, 59, 59, 500));
    JournalEntry e;
    e.port = QStringLiteral("COM1");
    e.name = QStringLiteral("Номер прибора; с точкой с запятой\nи переводом строки");
    e.outcome = OutcomeText(WriteOutcome::NoReply);
    {
        // The scope destroys the journal before a second one opens the same directory.
        WriteJournal j(dir.path());
        e.time = lastSecond;
        QVERIFY(j.append(e));
        e.time = lastSecond.addMSecs(1000);
        QVERIFY(j.append(e));
    }
    {
        WriteJournal j(dir.path());  // a later run appends to the file of its month
        QVERIFY(j.append(e));
    }
    QFile november(dir.filePath(WriteJournal::FileName(QDate(2026, 11, 1))));
    QFile december(dir.filePath(WriteJournal::FileName(QDate(2026, 12, 1))));
    QCOMPARE(QFileInfo(november).fileName(), QStringLiteral("writes-2026-11.csv"));
    QVERIFY(november.open(QIODevice::ReadOnly));
    QVERIFY(december.open(QIODevice::ReadOnly));
    const QByteArray head = "\xEF\xBB\xBF" + WriteJournal::HeaderLine();
    const QByteArray nov = november.readAll();
    const QByteArray dec = december.readAll();
    QVERIFY(nov.startsWith(head));
    QVERIFY(dec.startsWith(head));
    // The first month holds the header and one line; the next holds the header and two lines, one
    // from each journal.
    QCOMPARE(nov.count('\n'), 2);
    QCOMPARE(dec.count('\n'), 3);
    // ReadAll reads every month file; the first entry keeps its milliseconds.
    const QList<JournalEntry> all = WriteJournal::ReadAll(dir.path());
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].time, lastSecond);
    QCOMPARE(all[0].name, QStringLiteral("Номер прибора, с точкой с запятой и переводом строки"));
}

// An existing month file that does not begin with the journal header must be left as it is.
void WriteJournalTest::foreignFileIsRefusedOnce() {
    QTemporaryDir dir;
    JournalEntry e;
    e.time = QDateTime(QDate(2026, 12, 5), QTime(10, 0));
    const QString path = dir.filePath(WriteJournal::FileName(e.time.date()));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("something else\n");
    }
    WriteJournal j(dir.path());
    QSignalSpy failed(&j, &WriteJournal::failed);
    // Both appends fail, but failed is emitted only for the first.
    QVERIFY(!j.append(e));
    QVERIFY(!j.append(e));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed[0][0].toString().contains(QStringLiteral("не является журналом записей")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The foreign file's bytes are unchanged after both attempts.
    QCOMPARE(f.readAll(), QByteArray("something else\n"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(WriteJournalTest)
#include "unit_writejournal.moc"

// Settings backup, comparison and restore on the fake port and manual clock against a small
// register model of the transducer, and the settings file: what it keeps and what it refuses.
#include <QtTest>
#include <cstring>
#include <map>

#include "pagebench.h"
#include "replies.h"
#include "service/devicesettings.h"
#include "service/settingstransfer.h"

using namespace devicesettings;

namespace {

// Reads a big-endian 16-bit word from the two bytes at at and at + 1, e.g. bytes 0x02 0x0A give
// 522; the caller keeps at + 1 inside the frame.
quint16 word(const QByteArray& f, int at) {
    return quint16(quint8(f[at]) << 8 | quint8(f[at + 1]));
}

// Copies the float's IEEE bit pattern through memcpy, so the register model can split it into two
// words without reinterpreting pointers; bitsFloat below is the exact inverse.
quint32 floatBits(float v) {
    quint32 b;
    std::memcpy(&b, &v, 4);
    return b;
}
float bitsFloat(quint32 b) {
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}

// The transducer's registers as the link sees them. A primary rated value reads back as 1.3
// times the value written. `refuse` answers a write to that register with exception 4.
struct Transducer {
    // Registers keyed by number; operator[] on a register never set yields 0 and inserts it, so a
    // read of unmodelled registers answers zeros rather than failing.
    std::map<int, quint16> regs;
    // A request whose first byte is not this address gets no reply at all; the restore test moves
    // it to 9 to read the device back after its logical number changed.
    int address = 1;
    // Register numbers come from word(), so they are 0..65535 and the default -1 matches no write.
    int refuse = -1;
    bool silent = false;
    // Matches only a read whose first register is exactly this value; a read that merely covers it
    // is still answered.
    int silentRead = -1;  // a read of this register goes unanswered
    // Appended before the refusal check, so a refused write still appears here and the tests can
    // see where the restore stopped.
    QList<int> writes;    // first register of every write, in order

    Transducer() {
        // Main block at 512..521: word 4 is the device number 4321, word 5 the year 2019, and word
        // 6 the speed code that the backup test expects to read as 9600.
        const quint16 main[10] = {201, 29, 1, 0, 4321, 2019, 3, 0, 0, 1};
        for (int i = 0; i < 10; ++i)
            regs[512 + i] = main[i];
        // Displayed-parameter block at 1024..1029; the first three words are the indicator lines.
        const quint16 disp[6] = {0, 3, 25, 1, 1, 2};
        for (int i = 0; i < 6; ++i)
            regs[1024 + i] = disp[i];
        // Even-numbered rated values are stored at 1.3 times their nominal value, as if 100 and 5
        // had been written through the link, so a backup reading them and dividing by 1.3 recovers
        // 100 and 5.
        setRated(0, 100.0f * 1.3f);
        setRated(1, 100.0f);
        setRated(2, 5.0f * 1.3f);
        setRated(3, 5.0f);
    }
    // Rated value k occupies two read registers, high word first: k = 1 lands at 2050 and 2051.
    void setRated(int k, float v) {
        regs[2048 + 2 * k] = quint16(floatBits(v) >> 16);
        regs[2049 + 2 * k] = quint16(floatBits(v) & 0xFFFF);
    }
    // Reassembles rated value k from its high and low words, the inverse of setRated.
    float rated(int k) { return bitsFloat(quint32(regs[2048 + 2 * k]) << 16 | regs[2049 + 2 * k]); }

    // Returns the reply frame, or an empty array for silence; run() delivers a non-empty reply at
    // once and lets the clock run on an empty one, which is how time-outs are provoked.
    QByteArray answer(const QByteArray& req) {
        if (silent || quint8(req[0]) != address)
            return {};
        const int fn = quint8(req[1]);
        const int start = word(req, 2);
        // Function 3: the count sits in bytes 4-5 and the answer carries that many words starting
        // at start.
        if (fn == 3) {
            if (start == silentRead)
                return {};
            QList<quint16> words;
            for (int i = 0; i < word(req, 4); ++i)
                words << regs[start + i];
            return replies::read(words, quint8(address));
        }
        writes << start;
        // The refused register gets an exception reply with code 4 and nothing is stored.
        if (start == refuse)
            return replies::exception(quint8(fn), 4, quint8(address));
        // Function 6: a write to an even register 516..530 lands in main word (start - 512) / 2,
        // e.g. the year at 522 goes to 517 and the speed at 524 to 518; the reply echoes the
        // request.
        if (fn == 6) {
            if (start >= 516 && start <= 530 && start % 2 == 0)
                regs[512 + (start - 512) / 2] = word(req, 4);
            // The scheme write at 528 is also kept under 528 itself, in addition to main word 8
            // via the branch above.
            if (start == 528)
                regs[528] = word(req, 4);
            return req;
        }
        // function 16: words from byte 7. A rated value k is written at 2048 + 4k and read at
        // 2048 + 2k.
        const int n = word(req, 4);
        // Rated writes are spaced four registers apart: 2048, 2052, 2056 and 2060 give k = 0..3.
        // Only the first two data words are used, and even k is scaled by 1.3 again, so writing
        // 400 stores 520, which reads back as 400 after the division.
        if (start >= 2048 && start <= 2060) {
            const int k = (start - 2048) / 4;
            const float v = bitsFloat(quint32(word(req, 7)) << 16 | word(req, 9));
            setRated(k, k % 2 == 0 ? v * 1.3f : v);
        } else {
            for (int i = 0; i < n; ++i)
                regs[start + i] = word(req, 7 + 2 * i);
        }
        // The write-multiple reply is the request's first six bytes (address, function, start,
        // count) with a fresh CRC.
        return replies::withCrc(req.left(6));
    }
};

// Joins the page bench's engine, port and manual clock to the register model and collects what the
// transfer reports.
struct Bench {
    PageBench bench;
    Transducer device;
    // Declared after bench, so the engine it is built on already exists when it is constructed.
    SettingsTransfer transfer{&bench.engine};
    // Empty until finished fires; each test resets it before starting an operation, because run()
    // stops as soon as it holds a value.
    std::optional<SettingsTransfer::Result> result;
    QList<std::tuple<int, int, int>> followed;
    // Index into port.written of the next request to answer; it is kept across runs so a second
    // operation never answers the first one's requests again.
    qsizetype answered = 0;  // requests the device has seen

    Bench() {
        // The remote indicator read is off by default; only the absent-indicator test switches it
        // on.
        transfer.setReadRemoteIndicator(false);
        QObject::connect(&transfer, &SettingsTransfer::finished, &transfer,
                         [this](const SettingsTransfer::Result& r) { result = r; });
        QObject::connect(&transfer, &SettingsTransfer::linkSettingsChanged, &transfer,
                         [this](int b, int p, int a) {
                             followed.append({b, p, a});
                             // The bench's hook address follows each announced address, together
                             // with the recorded (baud, parity, address) triple.
                             bench.hooks.address = a;
                         });
    }

    // Answers every request until the transfer ends; the clock runs through pauses and
    // time-outs.
    void run() {
        // Each pass answers at most the oldest unanswered request. A delivered reply loops again
        // without moving time; silence or nothing sent advances the clock by 100 ms. 2000 passes
        // bound a run to 200 s of manual time.
        qsizetype seen = answered;
        for (int i = 0; i < 2000 && !result; ++i) {
            QCoreApplication::processEvents();
            if (bench.port.written.size() > seen) {
                const QByteArray reply = device.answer(bench.port.written[seen++]);
                answered = seen;
                if (!reply.isEmpty()) {
                    bench.port.deliver(reply);
                    continue;
                }
            }
            bench.clock.advance(100);
        }
    }
    // Starts a fresh read and returns its settings; a failure is only warned about and yields
    // default Settings, so callers that care check result themselves.
    Settings read() {
        result.reset();
        transfer.read();
        run();
        if (!result || !result->ok)
            qWarning() << (result ? result->message : QStringLiteral("no result"));
        return result ? result->settings : Settings{};
    }
};

// Field names of the rows marked as differing, in the order Compare produced them.
QStringList differing(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        if (r.differs)
            out << r.field;
    return out;
}

}  // namespace

class UnitSettingsTransfer : public QObject {
    Q_OBJECT
  private slots:
    // Runs a full backup against the model, checks decoded values, then serialises to JSON and
    // parses it back; the parsed copy must compare equal field by field and keep readAt.
    void backupKeepsEveryBlockAndTheFileRoundTrips() {
        Bench b;
        const Settings s = b.read();
        QVERIFY(b.result && b.result->ok);
        QCOMPARE(s.deviceNumber(), 4321);
        QCOMPARE(s.baud(), 9600);
        QCOMPARE(s.displayed[2], quint16(25));
        // The stored raw value is 130; QCOMPARE compares floats fuzzily, so the division by 1.3
        // needs no exact bit match.
        QCOMPARE(s.ratios[0], 100.0f);  // as written: read value / 1.3
        QCOMPARE(s.ratios[3], 5.0f);
        QVERIFY(!s.remote);
        QVERIFY(s.readAt.isValid());
        const QByteArray json = ToJson(s);
        QVERIFY(json.contains("\"primaryVoltage\": 100"));
        QVERIFY(json.contains("\"raw\": ["));
        QString error;
        const std::optional<Settings> back = FromJson(json, &error);
        QVERIFY2(back, qPrintable(error));
        QVERIFY(differing(Compare(*back, s)).isEmpty());
        QCOMPARE(back->readAt, s.readAt);
    }

    void compareShowsExactlyTheChangedSettings() {
        Bench b;
        const Settings file = b.read();
        b.device.regs[512 + 5] = 2020;  // year
        b.device.regs[1024 + 1] = 7;    // indicator line 2
        const Settings now = b.read();
        const QList<Row> rows = Compare(file, now);
        QCOMPARE(differing(rows), (QStringList{QStringLiteral("mainParameters.year"),
                                               QStringLiteral("displayedParameters.lines[1]")}));
        QCOMPARE(ItemsToWrite(rows), (QList<Item>{Item::DisplayedParameters, Item::Year}));
        // The text form is tab-separated: caption, file value, device value, verdict.
        QVERIFY(RowsAsText(rows).contains(QStringLiteral("Год выпуска\t2019\t2020\tотличается")));
    }

    // Year, ratios, speed and logical number differ from the device; the restore sends the year
    // first, then the ratio chain, with the link settings last and the logical number after the
    // speed.
    void restoreWritesOnlyWhatDiffersLinkSettingsLastAndFollowsThem() {
        Bench b;
        Settings file = b.read();
        file.main[size_t(MainWord::Year)] = 2001;
        // Speed code 4 is what the port is expected to switch to as 19200 after the restore.
        file.main[size_t(MainWord::Speed)] = 4;  // 19200
        file.main[size_t(MainWord::LogicalNumber)] = 9;
        file.ratios[0] = 400.0f;
        file.scheme = 1;
        const Settings device = b.read();
        const QList<Item> items = ItemsToWrite(Compare(file, device));
        QCOMPARE(items, (QList<Item>{Item::Year, Item::Ratios, Item::Speed, Item::LogicalNumber}));
        b.device.writes.clear();
        b.result.reset();
        b.transfer.restore(file, items);
        b.run();
        QVERIFY(b.result);
        QVERIFY2(b.result->ok, qPrintable(b.result->message));
        // Year, then the ratio group's chain (scheme, four values, store), then speed and the
        // logical number.
        QCOMPARE(b.device.writes, (QList<int>{522, 528, 2048, 2052, 2056, 2060, 767, 524, 516}));
        QCOMPARE(b.result->written.size(), 4);
        QVERIFY(b.result->notWritten.isEmpty());
        QCOMPARE(b.bench.port.baud(), 19200);
        QCOMPARE(b.transfer.address(), 9);
        QCOMPARE(b.followed.last(), std::make_tuple(19200, 0, 9));
        // The device, read back at its new address, holds the file's settings.
        b.device.address = 9;
        const Settings after = b.read();
        QVERIFY(b.result->ok);
        // Joining the names makes a failure print the rows that still differ rather than just a
        // count.
        QCOMPARE(differing(Compare(file, after)).join(QLatin1Char(' ')), QString());
    }

    // Displayed parameters, year and parity differ, and the model refuses the year, so only the
    // first item is reported as written.
    void aRefusedWriteStopsTheRestoreAndSaysWhatWasWritten() {
        Bench b;
        Settings file = b.read();
        file.displayed[0] = 5;
        file.main[size_t(MainWord::Year)] = 2001;
        file.main[size_t(MainWord::Parity)] = 1;
        b.device.refuse = 522;  // the year
        const QList<Item> items = ItemsToWrite(Compare(file, b.read()));
        b.device.writes.clear();
        b.result.reset();
        b.transfer.restore(file, items);
        b.run();
        QVERIFY(b.result);
        QVERIFY(!b.result->ok);
        QCOMPARE(b.result->written, QStringList{ItemName(Item::DisplayedParameters)});
        QCOMPARE(b.result->notWritten, (QStringList{ItemName(Item::Year), ItemName(Item::Parity)}));
        QCOMPARE(b.device.writes, (QList<int>{1024, 522}));  // nothing after the refusal
        QVERIFY(b.result->message.contains(QStringLiteral("Не записано: год выпуска, паритет")));
        // The parity write is never sent, so the port keeps parity 0 and no link change is
        // announced.
        QCOMPARE(b.bench.port.parity(), 0);
        QVERIFY(b.followed.isEmpty());
    }

    // The device is silenced after the initial read, so the first write, the brightness, goes
    // unanswered and the restore stops with nothing written. Afterwards the reply timer is back at
    // the standard time-out.
    void anUnansweredWriteStopsTooAndTheTimeoutIsTheLongOneOnlyForTheScheme() {
        Bench b;
        Settings file = b.read();
        file.main[size_t(MainWord::Brightness)] = 2;
        file.scheme = 1;
        b.device.silent = true;
        b.result.reset();
        b.transfer.restore(file, {Item::Brightness, Item::Ratios});
        b.run();
        QVERIFY(b.result && !b.result->ok);
        QVERIFY(b.result->written.isEmpty());
        QVERIFY(b.result->message.contains(QStringLiteral("Нет ответа")));
        QCOMPARE(b.bench.engine.timerWaitAnsw()->interval(), LinkEngine::kReplyTimeoutMs);
    }

    void aFailedReadFailsTheBackup() {
        Bench b;
        // The ratio block read at 2048 goes unanswered, and the failure message must name the
        // transformation ratios.
        b.device.silentRead = 2048;
        b.result.reset();
        b.transfer.read();
        b.run();
        QVERIFY(b.result && !b.result->ok);
        QVERIFY(b.result->message.contains(QStringLiteral("коэффициенты трансформации")));
    }

    // The port starts at 19200 and odd parity. Partway through the read the port is found at 9600,
    // and after the read it is back at 19200 and parity 1. A remote indicator that is absent
    // leaves remote empty but does not fail the backup.
    void anAbsentRemoteIndicatorIsNoFailureAndThePortComesBack() {
        Bench b;
        b.bench.port.setBaud(19200);
        b.bench.port.setParity(1);
        b.transfer.setReadRemoteIndicator(true);
        b.result.reset();
        b.transfer.read();
        int sideBaud = 0;
        QObject::connect(&b.transfer, &SettingsTransfer::progress, &b.transfer,
                         [&](const QString&, int done, int) {
                             // The baud is sampled in a zero-delay timer, so it is taken when
                             // run() next processes events after progress 4 rather than inside the
                             // signal.
                             if (done == 4)
                                 QTimer::singleShot(0, &b.transfer,
                                                    [&] { sideBaud = b.bench.port.baud(); });
                         });
        b.device.silentRead = -1;
        b.run();
        QVERIFY(b.result && b.result->ok);
        QVERIFY(!b.result->settings.remote);
        QCOMPARE(sideBaud, 9600);
        QCOMPARE(b.bench.port.baud(), 19200);
        QCOMPARE(b.bench.port.parity(), 1);
    }

    // An edit is either "path=value" with one or two keys, where an empty value removes the key,
    // or a whole replacement text; named must appear in the error FromJson returns.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("edit");  // "path=value" or a whole text
        QTest::addColumn<QString>("named");
        QTest::newRow("newer version") << QByteArray("formatVersion=2") << "formatVersion";
        QTest::newRow("damaged") << QByteArray("{\"format\": \"tervex-settings\", ") << "повреждён";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "повреждён";
        QTest::newRow("other format") << QByteArray("format=\"x\"") << "format";
        QTest::newRow("speed 38400")
            << QByteArray("mainParameters.speed=38400") << "mainParameters.speed";
        QTest::newRow("speed text")
            << QByteArray("mainParameters.speed=\"fast\"") << "mainParameters.speed";
        QTest::newRow("logical 0")
            << QByteArray("mainParameters.logicalNumber=0") << "mainParameters.logicalNumber";
        QTest::newRow("logical 248")
            << QByteArray("mainParameters.logicalNumber=248") << "mainParameters.logicalNumber";
        QTest::newRow("brightness 3")
            << QByteArray("mainParameters.brightness=3") << "mainParameters.brightness";
        QTest::newRow("year 1.5") << QByteArray("mainParameters.year=1.5") << "mainParameters.year";
        QTest::newRow("line 29") << QByteArray("displayedParameters.lines=[0,29,1]")
                                 << "displayedParameters.lines[1]";
        QTest::newRow("two lines")
            << QByteArray("displayedParameters.lines=[0,1]") << "displayedParameters.lines";
        QTest::newRow("zero ratio")
            << QByteArray("ratios.primaryCurrent=0") << "ratios.primaryCurrent";
        QTest::newRow("missing ratios") << QByteArray("ratios=") << "ratios";
        QTest::newRow("missing field")
            << QByteArray("mainParameters.year=") << "mainParameters.year";
        QTest::newRow("scheme not bool")
            << QByteArray("scheme.twoElement=1") << "scheme.twoElement";
        QTest::newRow("bad date") << QByteArray("readAt=\"yesterday\"") << "readAt";
        QTest::newRow("setpoint 200")
            << QByteArray(
                   "remoteIndicator={\"lines\":[{\"parameter\":1,\"overPercent\":200,"
                   "\"underPercent\":0},{\"parameter\":1,\"overPercent\":1,"
                   "\"underPercent\":0},{\"parameter\":1,\"overPercent\":1,"
                   "\"underPercent\":0}],\"scheme\":1}")
            << "remoteIndicator.lines[0].overPercent";
    }
    // Builds valid settings, serialises them, applies one edit and requires FromJson to refuse the
    // result with an error naming the field.
    void refusedFiles() {
        QFETCH(QByteArray, edit);
        QFETCH(QString, named);
        Settings s;
        s.readAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        s.main = {201, 29, 1, 0, 4321, 2019, 3, 0, 0, 1};
        s.ratios = {100, 100, 5, 5};
        QByteArray text = ToJson(s);
        const int eq = int(edit.indexOf('='));
        // A text with no '=' or one starting with '{' replaces the file as a whole: the damaged
        // and not-an-object rows.
        if (eq > 0 && !edit.startsWith('{')) {
            QJsonObject root = QJsonDocument::fromJson(text).object();
            const QList<QByteArray> path = edit.left(eq).split('.');
            const QByteArray value = edit.mid(eq + 1);
            // Wrapping the value in brackets lets scalars such as 38400 or "fast" parse as JSON;
            // the first array element is taken.
            const QJsonValue v = value.isEmpty()
                                     ? QJsonValue(QJsonValue::Undefined)
                                     : QJsonDocument::fromJson("[" + value + "]").array().at(0);
            if (path.size() == 1) {
                if (v.isUndefined())
                    root.remove(QString::fromLatin1(path[0]));
                else
                    root[QString::fromLatin1(path[0])] = v;
            } else {
                // QJsonObject is a value type, so the nested object is copied out, edited and
                // stored back into root.
                QJsonObject inner = root[QString::fromLatin1(path[0])].toObject();
                if (v.isUndefined())
                    inner.remove(QString::fromLatin1(path[1]));
                else
                    inner[QString::fromLatin1(path[1])] = v;
                root[QString::fromLatin1(path[0])] = inner;
            }
            text = QJsonDocument(root).toJson();
        } else {
            text = edit;
        }
        QString error;
        QVERIFY(!FromJson(text, &error));
        QVERIFY2(error.contains(named), qPrintable(error));
    }

    // A save into a missing directory fails and its error names the path. After one good save the
    // directory is made read-only, and a second save must fail while the first file stays loadable
    // with year 2019 and no other file is left behind.
    void aFailedSaveLeavesNoFileAndAnOlderFileIntact() {
        QTemporaryDir dir;
        Settings s;
        s.readAt = QDateTime::currentDateTime();
        s.main = {201, 29, 1, 0, 4321, 2019, 3, 0, 0, 1};
        s.ratios = {100, 100, 5, 5};
        QString error;
        QVERIFY(!SaveFile(s, dir.filePath(QStringLiteral("no/such/dir/a.json")), &error));
        QVERIFY(error.contains(QStringLiteral("no/such/dir")));
        const QString path = dir.filePath(QStringLiteral("a.json"));
        QVERIFY(SaveFile(s, path, &error));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        s.main[size_t(MainWord::Year)] = 1999;
        const bool saved = SaveFile(s, path, &error);
        // Write permission is restored before any check, so QTemporaryDir can still remove the
        // directory whatever the outcome.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (saved)
            QSKIP("the directory stays writable (running as root)");
        const std::optional<Settings> back = LoadFile(path, &error);
        QVERIFY(back);
        QCOMPARE(back->word(MainWord::Year), quint16(2019));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.json")});
    }
};

// A console QCoreApplication is enough; this test builds no widgets.
QTEST_GUILESS_MAIN(UnitSettingsTransfer)
#include "unit_settingstransfer.moc"

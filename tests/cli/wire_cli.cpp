// tervex-cli on a virtual line: every command against the simulated transducer, `read` also
// against an independent libmodbus slave, and the program itself once, to see that its streams
// stay apart.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "cliharness.h"
#include "link/exceptiontexts.h"
#include "measure/catalogue.h"
#include "measure/measurementlog.h"
#include "ptypair.h"
#include "simprocess.h"
#include "testslave.h"

using namespace cli;

namespace {

// The value of each `name<TAB>value` line.
QMap<QString, QString> fields(const CliRun& r) {
    // Each output line is split at tabs: the first field becomes the key and the second the value,
    // further fields are dropped, a line without a tab maps to an empty value, and a repeated key
    // keeps the later line's value, since QMap::insert replaces.
    QMap<QString, QString> m;
    for (const QString& line : r.outLines())
        m.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1, 1));
    return m;
}

// A file that is missing or cannot be opened reads as empty, so callers waiting for rows see zero
// lines instead of an error.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each slot starts its own simulator, slave or process, so the slots share no device state.
class CliWireTest : public QObject {
    Q_OBJECT
  private slots:
    void readFormats();
    void readFromLibmodbusSlave();
    void noReplyAndException();
    void pollAppendsToTheLog();
    void info();
    void setReadsBackAndJournals();
    void setFollowsAddressSpeedAndParity();
    void clock();
    void detect();
    void backupCompareRestore();
    void programKeepsStreamsApart();
    void pollEndsOnSigterm();
    void programSpeaksEnglish();
};

// The simulator is started with options under which parameter 25 carries no information; the same
// read is then checked in the table, CSV and JSON formats, each showing that lack in its own way.
void CliWireTest::readFormats() {
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--no-info"), QStringLiteral("F")}),
             qPrintable(sim.errorString()));
    const QStringList line{QStringLiteral("-p"), sim.path()};

    // The table has one line per parameter, in catalogue order, beginning with ShortName(k) and
    // ending with ItemText(k).
    CliRun r = RunCli(QStringList{QStringLiteral("read")} + line);
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QStringList rows = r.outLines();
    QCOMPARE(rows.size(), kParameterCount);
    for (int k = 0; k < kParameterCount; ++k)
        QVERIFY2(rows[k].startsWith(ShortName(k)) && rows[k].endsWith(ItemText(k)),
                 qPrintable(rows[k]));
    QVERIFY2(rows[25].contains(QStringLiteral("нет информ.")), qPrintable(rows[25]));

    // The CSV output is the log's header line followed by one row: a first cell and then one cell
    // per parameter, separated by semicolons.
    r = RunCli(
        QStringList{QStringLiteral("read"), QStringLiteral("--format"), QStringLiteral("csv")} +
        line);
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.outLines().size(), 2);
    QCOMPARE(r.outLines()[0] + QLatin1Char('\n'), QString::fromUtf8(MeasurementLog::HeaderLine()));
    const QStringList cells = r.outLines()[1].split(QLatin1Char(';'));
    QCOMPARE(cells.size(), 1 + kParameterCount);
    QVERIFY(cells[1 + 25].isEmpty());  // no information: an empty cell, as in the log

    // JSON output is a single object whose values array holds one object per parameter with unit,
    // value and noInformation.
    r = RunCli(
        QStringList{QStringLiteral("read"), QStringLiteral("--format"), QStringLiteral("json")} +
        line);
    QCOMPARE(r.status, kExitOk);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray values = doc.object().value(QStringLiteral("values")).toArray();
    QCOMPARE(values.size(), kParameterCount);
    QCOMPARE(values[0].toObject().value(QStringLiteral("unit")).toString(), QStringLiteral("B"));
    // Only that the first value exceeds 100 is checked, so the test does not depend on the exact
    // simulated reading.
    QVERIFY(values[0].toObject().value(QStringLiteral("value")).toDouble() > 100);
    QVERIFY(values[25].toObject().value(QStringLiteral("value")).isNull());
    QVERIFY(values[25].toObject().value(QStringLiteral("noInformation")).toBool());
}

// The slave's holding register i starts as i * 3 + 1: the row is known in advance.
void CliWireTest::readFromLibmodbusSlave() {
    // The pair joins two terminal ends: the libmodbus slave serves end B and the program reads
    // through end A.
    PtyPair pty;
    QVERIFY2(pty.ok(), qPrintable(pty.errorString()));
    TestSlave slave;
    QVERIFY(slave.start(pty.pathB(), 1));
    const CliRun r = RunCli({QStringLiteral("read"), QStringLiteral("--format"),
                             QStringLiteral("csv"), QStringLiteral("-p"), pty.pathA()});
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The expected registers are laid out high byte first, as Modbus carries them; register 2, for
    // example, holds 2 * 3 + 1 = 7 and becomes bytes 00 07, and MeasuredRow turns the block into
    // the row the log would hold.
    QByteArray block;
    for (int i = 0; i < kMeasuredBlockRegisters; ++i) {
        const quint16 w = quint16(i * 3 + 1);
        block.append(char(w >> 8)).append(char(w & 0xFF));
    }
    const QByteArray expected = MeasurementLog::MeasuredRow(
        QDateTime::currentDateTime(), reinterpret_cast<const quint8*>(block.constData()));
    // The first cell is the time of reading and differs between the two rows, so both are compared
    // from the second cell on; value(1) gives an empty string if the program printed no row, which
    // fails the comparison instead of crashing.
    QCOMPARE(r.outLines().value(1).section(QLatin1Char(';'), 1),
             QString::fromUtf8(expected.trimmed()).section(QLatin1Char(';'), 1));
}

// The short -t keeps the wait for the missing device brief; the run must end with the link status,
// no output and one error line carrying the no-reply text.
void CliWireTest::noReplyAndException() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // Nobody answers at logical number 7.
    CliRun r =
        RunCli({QStringLiteral("read"), QStringLiteral("-p"), sim.path(), QStringLiteral("-a"),
                QStringLiteral("7"), QStringLiteral("-t"), QStringLiteral("300")});
    QCOMPARE(r.status, kExitLink);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.err.contains(QStringLiteral("Нет ответа от устройства")), qPrintable(r.err));

    // With these options the simulator refuses requests; each of five commands that read, write or
    // back up must end with kExitRefused, print nothing on standard output and show the stored
    // text of exception 2.
    SimProcess refusing;
    QVERIFY2(refusing.start({QStringLiteral("--exception-rate"), QStringLiteral("1"),
                             QStringLiteral("--exception-code"), QStringLiteral("2")}),
             qPrintable(refusing.errorString()));
    for (const QStringList& args :
         {QStringList{QStringLiteral("read")}, QStringList{QStringLiteral("info")},
          QStringList{QStringLiteral("set"), QStringLiteral("year"), QStringLiteral("2011")},
          QStringList{QStringLiteral("clock"), QStringLiteral("--set-now")},
          QStringList{QStringLiteral("backup"),
                      QDir::current().filePath(QStringLiteral("b.json"))}}) {
        r = RunCli(args + QStringList{QStringLiteral("-p"), refusing.path()});
        QCOMPARE(r.status, kExitRefused);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.err.contains(ExceptionReplyText(2)), qPrintable(r.err));
    }
}

// The same poll runs twice on one file: the second run appends, so the file keeps one header and
// six rows, and the header begins with the UTF-8 byte order mark.
void CliWireTest::pollAppendsToTheLog() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    const QStringList args{
        QStringLiteral("poll"),     QStringLiteral("-p"),    sim.path(),
        QStringLiteral("--period"), QStringLiteral("20"),    QStringLiteral("--count"),
        QStringLiteral("3"),        QStringLiteral("--csv"), path};
    CliRun r = RunCli(args);
    QCOMPARE(r.status, kExitOk);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    r = RunCli(args);
    QCOMPARE(r.status, kExitOk);
    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 1 + 6 + 1);  // header, six rows, the empty rest after the last break
    QCOMPARE(lines[0] + '\n', "\xEF\xBB\xBF" + MeasurementLog::HeaderLine());
    // Each row has one semicolon per parameter, after its time cell.
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(lines[i].count(';'), kParameterCount);

    // Unanswered polls are each reported and counted in the status; nothing is written for them.
    const QString silent = dir.filePath(QStringLiteral("silent.csv"));
    // No device answers at 9; each of the two polls gives an error line, the status is the link
    // one, and the file keeps only the mark and the header.
    r = RunCli({QStringLiteral("poll"), QStringLiteral("-p"), sim.path(), QStringLiteral("-a"),
                QStringLiteral("9"), QStringLiteral("-t"), QStringLiteral("200"),
                QStringLiteral("--period"), QStringLiteral("10"), QStringLiteral("--count"),
                QStringLiteral("2"), QStringLiteral("--csv"), silent});
    QCOMPARE(r.status, kExitLink);
    QCOMPARE(r.errLines().size(), 2);
    QCOMPARE(readAll(silent), "\xEF\xBB\xBF" + MeasurementLog::HeaderLine());

    // "-": the rows on standard output, after the header.
    r = RunCli({QStringLiteral("poll"), QStringLiteral("-p"), sim.path(),
                QStringLiteral("--period"), QStringLiteral("10"), QStringLiteral("--count"),
                QStringLiteral("2"), QStringLiteral("--csv"), QStringLiteral("-")});
    // With "-" as the file, the header and the two rows go to standard output, three lines in all.
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.outLines().size(), 3);
}

// The simulator answers at 12 and the program is told the same address; info prints one
// name-tab-value line per field.
void CliWireTest::info() {
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--address"), QStringLiteral("12")}),
             qPrintable(sim.errorString()));
    const CliRun r = RunCli({QStringLiteral("info"), QStringLiteral("-p"), sim.path(),
                             QStringLiteral("-a"), QStringLiteral("12")});
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QMap<QString, QString> f = fields(r);
    QCOMPARE(f.value(QStringLiteral("logical-number")), QStringLiteral("12"));
    // The parameter count, speed and parity have fixed expected values; the other fields need only
    // be present.
    QCOMPARE(f.value(QStringLiteral("parameter-count")), QStringLiteral("29"));
    QCOMPARE(f.value(QStringLiteral("speed")), QStringLiteral("9600"));
    QCOMPARE(f.value(QStringLiteral("parity")), QStringLiteral("none"));
    for (const char* key : {"program-version", "brightness", "device-number", "year", "scheme",
                            "variant", "display", "line1", "line2", "line3"})
        QVERIFY2(f.contains(QLatin1String(key)), key);
    // The display field lists three comma-separated items.
    QCOMPARE(f.value(QStringLiteral("display")).split(QLatin1Char(',')).size(), 3);
}

// Each set prints its name and the value read back from the device; record collects the WriteEntry
// that each run hands to its journal.
void CliWireTest::setReadsBackAndJournals() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QStringList line{QStringLiteral("-p"), sim.path()};
    QList<WriteEntry> journal;
    auto record = [&journal](const WriteEntry& e) { journal << e; };

    struct Case {
        const char* name;
        const char* value;
        const char* readBack;
    };
    // Brightness is accepted as a Russian word or a number and read back in English; display item
    // 3 is given by number and reads back by its name, Ia.
    const Case cases[] = {{"year", "2015", "2015"},
                          {"device-number", "4321", "4321"},
                          {"brightness", "низкая", "low"},
                          {"brightness", "1", "medium"},
                          {"display", "Ub,F,3", "Ub,F,Ia"}};
    for (const Case& c : cases) {
        const CliRun r = RunCli(
            QStringList{QStringLiteral("set"), QLatin1String(c.name), QString::fromUtf8(c.value)} +
                line,
            record);
        QCOMPARE(r.status, kExitOk);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.out,
                 QStringLiteral("%1\t%2\n").arg(QLatin1String(c.name), QLatin1String(c.readBack)));
    }
    // A separate info run shows that the written values stayed on the device.
    const QMap<QString, QString> f = fields(RunCli(QStringList{QStringLiteral("info")} + line));
    QCOMPARE(f.value(QStringLiteral("year")), QStringLiteral("2015"));
    QCOMPARE(f.value(QStringLiteral("device-number")), QStringLiteral("4321"));
    QCOMPARE(f.value(QStringLiteral("display")), QStringLiteral("Ub,F,Ia"));

    // Every write reaches the journal with what it replaced and what was read back.
    QCOMPARE(journal.size(), 5);
    QCOMPARE(journal[0].name, QStringLiteral("year"));
    QCOMPARE(journal[0].reg, quint16(522));
    QCOMPARE(journal[0].words, QList<quint16>{2015});
    QCOMPARE(journal[0].after, QStringLiteral("2015"));
    QVERIFY(!journal[0].before.isEmpty());
    QVERIFY(journal[0].confirmed);
    QVERIFY(journal[0].failure.isEmpty());
    // The display write "Ub,F,3" reaches register 1024 as the words 1, 25 and 3.
    QCOMPARE(journal[4].reg, quint16(1024));
    QCOMPARE(journal[4].words, (QList<quint16>{1, 25, 3}));

    // A listener attached to the engine (as the journal of writes attaches) sees the write frame.
    QList<QByteArray> frames;
    // The observer is handed the run's engine, and the connection made there to frameSent catches
    // the frames the run sends.
    const CliRun r = RunCli(
        QStringList{QStringLiteral("set"), QStringLiteral("year"), QStringLiteral("2016")} + line,
        {}, {}, [&frames](LinkEngine& engine, const QString&) {
            QObject::connect(&engine, &LinkEngine::frameSent, &engine,
                             [&frames](const QByteArray& frame) { frames << frame; });
        });
    QCOMPARE(r.status, kExitOk);
    // Read before, the write (function 6 at 522 = 0x020A, 2016 = 0x07E0), read back.
    QVERIFY(std::any_of(frames.begin(), frames.end(), [](const QByteArray& frame) {
        // startsWith leaves out the CRC that follows these six bytes.
        return frame.startsWith(QByteArray::fromHex("0106020a07e0"));
    }));
}

// After a confirmed write of the logical number, speed or parity the program talks to the device
// at the new value, as the window does.
void CliWireTest::setFollowsAddressSpeedAndParity() {
    // Each run must pass the settings the previous run left: after the logical number becomes 5
    // the speed is set with -a 5, and the parity with -a 5 and the new speed, 19200.
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--strict-speed")}), qPrintable(sim.errorString()));
    const QString p = sim.path();
    CliRun r = RunCli({QStringLiteral("set"), QStringLiteral("logical-number"), QStringLiteral("5"),
                       QStringLiteral("-p"), p});
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.out, QStringLiteral("logical-number\t5\n"));
    r = RunCli({QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("19200"),
                QStringLiteral("-p"), p, QStringLiteral("-a"), QStringLiteral("5")});
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.out, QStringLiteral("speed\t19200\n"));
    // A pty refuses to be opened at odd parity, but takes it on an open port: the parity is
    // changed from none.
    r = RunCli({QStringLiteral("set"), QStringLiteral("parity"), QStringLiteral("odd"),
                QStringLiteral("-p"), p, QStringLiteral("-a"), QStringLiteral("5"),
                QStringLiteral("-b"), QStringLiteral("19200")});
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.out, QStringLiteral("parity\todd\n"));
    // The device no longer answers at the old settings.
    r = RunCli({QStringLiteral("read"), QStringLiteral("-p"), p, QStringLiteral("-t"),
                QStringLiteral("300")});
    // This read uses the default settings again, so it reaches no device and ends with the link
    // status.
    QCOMPARE(r.status, kExitLink);
}

// clock --set-now prints the device time and the computer time, both in ISO form, and the offset
// in seconds between them; the run's write goes to the journal.
void CliWireTest::clock() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QList<WriteEntry> journal;
    const CliRun r = RunCli(
        {QStringLiteral("clock"), QStringLiteral("--set-now"), QStringLiteral("-p"), sim.path()},
        [&journal](const WriteEntry& e) { journal << e; });
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QMap<QString, QString> f = fields(r);
    QVERIFY(QDateTime::fromString(f.value(QStringLiteral("device")), Qt::ISODate).isValid());
    QVERIFY(QDateTime::fromString(f.value(QStringLiteral("computer")), Qt::ISODate).isValid());
    // Set a moment ago and read at once: within a few seconds however busy the machine.
    QVERIFY2(qAbs(f.value(QStringLiteral("offset-seconds")).toInt()) <= 5, qPrintable(r.out));
    // The clock write is one journal entry: six words at register 2304.
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal[0].reg, quint16(2304));
    QCOMPARE(journal[0].words.size(), 6);
}

// Speeds, parities and addresses tried until the device answers; only there does it answer.
void CliWireTest::detect() {
    // The simulator answers only at address 9 and 4800 baud; the scan tries 9600 and 4800 with no
    // parity over the addresses given.
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--address"), QStringLiteral("9"), QStringLiteral("--baud"),
                        QStringLiteral("4800"), QStringLiteral("--strict-speed")}),
             qPrintable(sim.errorString()));
    const QStringList scan{
        QStringLiteral("detect"),   QStringLiteral("-p"),        sim.path(),
        QStringLiteral("--speeds"), QStringLiteral("9600,4800"), QStringLiteral("--parities"),
        QStringLiteral("none")};
    CliRun r = RunCli(scan + QStringList{QStringLiteral("--addresses"), QStringLiteral("1-12")});
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.outLines().size(), 1);
    // The single combination found is printed as speed, parity, address and reply, tab-separated.
    QVERIFY2(r.out.startsWith(QStringLiteral("4800\tnone\t9\treply\t")), qPrintable(r.out));

    // Addresses 1 to 3 leave out 9, so nothing is found: link status, nothing on standard output
    // and one error line.
    r = RunCli(scan + QStringList{QStringLiteral("--addresses"), QStringLiteral("1-3")});
    QCOMPARE(r.status, kExitLink);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.errLines().size(), 1);
}

// A backup, the comparison that finds what changed since, a dry run that writes nothing, a
// restore refused without confirmation, and the restore that brings the device back.
void CliWireTest::backupCompareRestore() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QStringList line{QStringLiteral("-p"), sim.path()};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.json"));
    // Collects the names of fields that compare marks as differs; a failed compare is added as an
    // entry of its own, so every list check below fails with its error text.
    auto differing = [&] {
        const CliRun r = RunCli(QStringList{QStringLiteral("compare"), file} + line);
        QStringList fields;
        if (r.status != kExitOk)
            fields << QStringLiteral("compare failed: ") + r.err;
        for (const QString& row : r.outLines()) {
            if (row.endsWith(QLatin1String("\tdiffers")))
                fields << row.section(QLatin1Char('\t'), 0, 0);
        }
        return fields;
    };

    CliRun r = RunCli(QStringList{QStringLiteral("backup"), file} + line);
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The backup file carries the settings format name.
    QVERIFY(readAll(file).contains("tervex-settings"));
    QCOMPARE(differing(), QStringList());

    QCOMPARE(
        RunCli(QStringList{QStringLiteral("set"), QStringLiteral("year"), QStringLiteral("2001")} +
               line)
            .status,
        kExitOk);
    QCOMPARE(RunCli(QStringList{QStringLiteral("set"), QStringLiteral("brightness"),
                                QStringLiteral("low")} +
                    line)
                 .status,
             kExitOk);
    // compare finds both changed fields under their mainParameters names.
    const QStringList changed = differing();
    QVERIFY2(changed.contains(QStringLiteral("mainParameters.year")),
             qPrintable(changed.join(',')));
    QVERIFY2(changed.contains(QStringLiteral("mainParameters.brightness")),
             qPrintable(changed.join(',')));

    // The dry run prints one line per differing field, its name followed by the value now on the
    // device, and leaves the device unchanged.
    r = RunCli(QStringList{QStringLiteral("restore"), QStringLiteral("--dry-run"), file} + line);
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.outLines().size(), changed.size());
    QVERIFY2(r.out.contains(QStringLiteral("mainParameters.year\t2001\t")), qPrintable(r.out));
    QCOMPARE(differing(), changed);

    // Without --yes: asked, and a refusal writes nothing.
    QString asked;
    // The confirmation callback records the question and refuses; the refusal ends with the usage
    // status, the question names the year field in Russian, and compare shows that nothing was
    // written.
    r = RunCli(QStringList{QStringLiteral("restore"), file} + line, {},
               [&asked](const QString& question) {
                   asked = question;
                   return false;
               });
    QCOMPARE(r.status, kExitUsage);
    QVERIFY2(asked.contains(QStringLiteral("год выпуска")), qPrintable(asked));
    QCOMPARE(differing(), changed);

    QList<WriteEntry> journal;
    // With --yes no question is asked; each field is reported as written, the journal holds one
    // entry per output line, and afterwards compare finds no difference.
    r = RunCli(QStringList{QStringLiteral("restore"), QStringLiteral("--yes"), file} + line,
               [&journal](const WriteEntry& e) { journal << e; });
    QCOMPARE(r.status, kExitOk);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("written\tyear\n")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("written\tbrightness\n")), qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("not-written")));
    QCOMPARE(journal.size(), r.outLines().size());
    QVERIFY(journal[0].confirmed);
    QCOMPARE(differing(), QStringList());
}

// The built program runs as its own process, so standard output and standard error arrive on
// separate pipes; --lang ru fixes the language whatever the test's locale.
void CliWireTest::programKeepsStreamsApart() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess p;
    p.start(QStringLiteral(TERVEX_CLI_PATH),
            {QStringLiteral("read"), QStringLiteral("--format"), QStringLiteral("csv"),
             QStringLiteral("-p"), sim.path(), QStringLiteral("--lang"), QStringLiteral("ru")});
    // Thirty seconds bound the run, so a hung program fails the test instead of blocking it.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // A successful CSV read is two lines on standard output and nothing on standard error.
    QCOMPARE(p.readAllStandardOutput().count('\n'), 2);
    QCOMPARE(p.readAllStandardError(), QByteArray());

    // Nobody answers at address 3: nothing may appear on standard output and exactly one newline
    // on standard error.
    p.start(QStringLiteral(TERVEX_CLI_PATH),
            {QStringLiteral("read"), QStringLiteral("-p"), sim.path(), QStringLiteral("-a"),
             QStringLiteral("3"), QStringLiteral("-t"), QStringLiteral("200"),
             QStringLiteral("--lang"), QStringLiteral("ru")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), int(kExitLink));
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(QStringLiteral("Нет ответа от устройства")), qPrintable(err));
}

// A poll without a count runs until it is told to stop; it stops between two rows, with success.
void CliWireTest::pollEndsOnSigterm() {
    // The poll has no --count, so only the signal ends it.
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QProcess p;
    p.start(QStringLiteral(TERVEX_CLI_PATH),
            {QStringLiteral("poll"), QStringLiteral("-p"), sim.path(), QStringLiteral("--period"),
             QStringLiteral("20"), QStringLiteral("--csv"), path, QStringLiteral("--lang"),
             QStringLiteral("ru")});
    QVERIFY(p.waitForStarted());
    QDeadlineTimer deadline(20000);
    // Waits in 20 ms steps, for up to 20 s, until the log holds at least three line breaks: the
    // header and two rows.
    while (readAll(path).count('\n') < 3 && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY2(readAll(path).count('\n') >= 3, "no rows within 20 s");
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QByteArray log = readAll(path);
    // A log that ends in a line break shows the signal did not cut a row in half.
    QVERIFY(log.endsWith('\n'));
    // Splitting on breaks gives one piece more than there are breaks; mid skips the header and the
    // empty last piece, so 4 breaks give 5 pieces and mid(1, 3) yields the three rows.
    for (const QByteArray& row : log.split('\n').mid(1, log.count('\n') - 1))
        QCOMPARE(row.count(';'), kParameterCount);
}

namespace {

// The outcome of the built program; status -1 stands for a time-out or an abnormal exit.
struct ProgramRun {
    int status = -1;
    QString out, err;
};

// The program itself, with the locale given (LC_ALL; empty: the test's own).
ProgramRun runProgram(const QStringList& args, const QString& locale = {}) {
    QProcess p;
    // LANGUAGE is removed so that LC_ALL alone picks the language from the child's environment.
    if (!locale.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.remove(QStringLiteral("LANGUAGE"));
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(TERVEX_CLI_PATH), args);
    ProgramRun r;
    // A run that does not finish within 30 seconds returns status -1 with empty streams.
    if (!p.waitForFinished(30000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Matches any character of the Unicode Cyrillic block, U+0400 to U+04FF.
bool hasCyrillic(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return cyrillic.match(text).hasMatch();
}

// A read table with its numbers (and the blanks that align them) blanked: what stays does not
// depend on the moment.
QString withoutNumbers(QString table) {
    // Each number, with the blanks before it, becomes " #", so column widths do not matter: "Ua
    // 231.40 B" becomes "Ua # B", and "  -5" also becomes " #".
    static const QRegularExpression number(QStringLiteral(" *-?\\d+(\\.\\d+)?"));
    return table.replace(number, QStringLiteral(" #"));
}

}  // namespace

// In English the program's messages and help carry no Russian; what it prints as results is
// the same in both languages, since scripts read it. The language follows the locale unless
// --lang says otherwise, and a language it does not have is a usage error.
void CliWireTest::programSpeaksEnglish() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimProcess refusing;
    QVERIFY2(refusing.start({QStringLiteral("--exception-rate"), QStringLiteral("1"),
                             QStringLiteral("--exception-code"), QStringLiteral("2")}),
             qPrintable(refusing.errorString()));
    const QStringList en{QStringLiteral("--lang"), QStringLiteral("en")};

    // The general help and two commands' helps, in English, must mention --lang and contain no
    // Cyrillic.
    for (const QStringList& args : {QStringList{QStringLiteral("--help")},
                                    QStringList{QStringLiteral("read"), QStringLiteral("--help")},
                                    QStringList{QStringLiteral("set"), QStringLiteral("--help")}}) {
        const ProgramRun r = runProgram(args + en);
        QCOMPARE(r.status, int(kExitOk));
        QVERIFY2(r.out.contains(QLatin1String("--lang")) && !hasCyrillic(r.out), qPrintable(r.out));
        QVERIFY(r.err.isEmpty());
    }

    struct Failure {
        QStringList args;
        int status;
        const char* says;
    };
    // Each failure, in English, must give its status, nothing on standard output and one line on
    // standard error containing the fragment.
    const QList<Failure> failures = {
        {{QStringLiteral("read"), QStringLiteral("-p"), sim.path(), QStringLiteral("-a"),
          QStringLiteral("7"), QStringLiteral("-t"), QStringLiteral("300")},
         kExitLink,
         "No reply from the device"},
        {{QStringLiteral("read"), QStringLiteral("-p"), refusing.path()},
         kExitRefused,
         "exception 2"},
        {{QStringLiteral("read"), QStringLiteral("--format"), QStringLiteral("xml"),
          QStringLiteral("-p"), sim.path()},
         kExitUsage,
         "xml"},
    };
    for (const Failure& f : failures) {
        const ProgramRun r = runProgram(f.args + en);
        QCOMPARE(r.status, f.status);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(QLatin1String(f.says)) && !hasCyrillic(r.err), qPrintable(r.err));
    }

    // The same read in both languages must match once the numbers are blanked, so the result text
    // does not follow the language.
    const QStringList read{QStringLiteral("read"), QStringLiteral("-p"), sim.path()};
    const ProgramRun english = runProgram(read + en);
    const ProgramRun russian = runProgram(read + QStringList{QStringLiteral("--lang=ru")});
    QCOMPARE(english.status, int(kExitOk));
    QCOMPARE(russian.status, int(kExitOk));
    QVERIFY2(english.err.isEmpty(), qPrintable(english.err));
    QCOMPARE(english.out.count(QLatin1Char('\n')), kParameterCount);
    QCOMPARE(withoutNumbers(english.out), withoutNumbers(russian.out));

    // No --lang: the locale's language, English only for English.
    const QStringList unknown{QStringLiteral("frob")};
    // Without --lang, en_US gives English, while German, Russian and the C locale all give
    // Russian; --lang ru overrides an English locale.
    ProgramRun r = runProgram(unknown, QStringLiteral("en_US.UTF-8"));
    QCOMPARE(r.status, int(kExitUsage));
    QVERIFY2(r.err.contains(QLatin1String("Unknown command: frob")), qPrintable(r.err));
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8", "C"}) {
        r = runProgram(unknown, QString::fromLatin1(locale));
        QVERIFY2(r.err.contains(QStringLiteral("Неизвестная команда: frob")), qPrintable(r.err));
    }
    r = runProgram(unknown + QStringList{QStringLiteral("--lang"), QStringLiteral("ru")},
                   QStringLiteral("en_US.UTF-8"));
    QVERIFY2(r.err.contains(QStringLiteral("Неизвестная команда: frob")), qPrintable(r.err));

    // A language it does not have: one line, in the locale's language, and the usage status.
    r = runProgram({QStringLiteral("read"), QStringLiteral("-p"), sim.path(),
                    QStringLiteral("--lang"), QStringLiteral("xx")},
                   QStringLiteral("en_US.UTF-8"));
    QCOMPARE(r.status, int(kExitUsage));
    QVERIFY(r.out.isEmpty());
    // The refused language is reported in English, as the locale chose, with a pointer to --help,
    // and this line is the whole of standard error.
    QCOMPARE(r.err, QStringLiteral("tervex-cli: Language must be ru or en: xx "
                                   "(help: tervex-cli --help)\n"));
}

// Generates main without a GUI application, running every slot of CliWireTest.
QTEST_GUILESS_MAIN(CliWireTest)
#include "wire_cli.moc"

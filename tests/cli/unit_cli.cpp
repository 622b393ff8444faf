// tervex-cli without a device: arguments it must refuse and with which status, help and version,
// and the failures that come before any exchange (a port that does not exist, files).
#include <QTemporaryDir>
#include <QtTest>

#include "cliharness.h"
#include "tervexversion.h"

using namespace cli;

// Qt Test runs each private slot as a test; badArguments_data feeds its rows to badArguments,
// which then runs once per row.
class CliUnitTest : public QObject {
    Q_OBJECT
  private slots:
    void badArguments_data();
    void badArguments();
    void helpAndVersion();
    void missingPortIsALinkFailure();
    void iniMapsComNumbers();
};

// Each row gives the arguments after the program name, the exit status expected and a fragment
// that the single error line must contain; the fragments are read as UTF-8, so the Russian texts
// are matched as the program prints them.
void CliUnitTest::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");  // part of the one line on standard error

    // No test creates this path, yet rows that pass it still expect a usage or file status, so
    // those checks have to happen before the port is opened, which would otherwise end with
    // kExitLink.
    const QString dev = QStringLiteral("/dev/tervex-cli-test-none");
    // A settings file that is no JSON, in the test's own temporary working directory.
    const QString broken = QDir::current().filePath(QStringLiteral("broken.json"));
    QFile brokenFile(broken);
    if (brokenFile.open(QIODevice::WriteOnly))
        brokenFile.write("{\"format\": \"tervex-settings\", ");
    // Rows are named so that a failing case is reported by its name; the fragment is converted
    // from UTF-8 so that Cyrillic text arrives intact.
    auto row = [&](const char* name, QStringList args, int status, const char* says) {
        QTest::newRow(name) << args << status << QString::fromUtf8(says);
    };
    row("no command", {}, kExitUsage, "Команда не задана");
    // No fragment is required here, so the status and the single error line carry the check;
    // compare needs no port, so the broken file is the first thing to fail.
    row("broken settings file", {"compare", broken}, kExitFile, "");
    row("unknown command", {"frob"}, kExitUsage, "frob");
    row("unknown option", {"read", "--frob"}, kExitUsage, "frob");
    row("language unknown", {"--lang", "xx", "read", "-p", dev}, kExitUsage, "xx");
    row("language missing", {"read", "-p", dev, "--lang"}, kExitUsage, "ru или en");
    row("extra argument", {"read", "x"}, kExitUsage, "x");
    row("bad format", {"read", "--format", "xml", "-p", dev}, kExitUsage, "xml");
    // A COM number the program does not accept is a usage error found while parsing, not a failed
    // open; the message spells the number as "COM 17".
    row("port 17", {"read", "-p", "COM17"}, kExitUsage, "Ошибочный номер порта: COM 17");
    row("port word", {"read", "-p", "serial"}, kExitUsage, "serial");
    // This refused speed gets the same port-speed message as the one given to set further down.
    row("speed 38400", {"read", "-b", "38400"}, kExitUsage, "Ошибочная скорость порта: 38400");
    row("speed word", {"read", "-b", "fast"}, kExitUsage, "fast");
    row("parity", {"info", "--parity", "mark"}, kExitUsage, "mark");
    // The accepted logical numbers run from 1 to 247; zero, 248 and a number followed by text all
    // get the same range message rather than separate ones.
    row("address 0", {"read", "-a", "0"}, kExitUsage, "от 1 до 247");
    row("address 248", {"read", "-a", "248"}, kExitUsage, "от 1 до 247");
    row("address text", {"read", "-a", "1x"}, kExitUsage, "от 1 до 247");
    // A time-out of 5 is refused, and the message names 100.
    row("timeout short", {"read", "-t", "5"}, kExitUsage, "100");
    // poll needs both --period and --csv, and the missing one is named; a zero period or count is
    // refused even with both given.
    row("poll without csv", {"poll", "--period", "100"}, kExitUsage, "--csv");
    row("poll without period", {"poll", "--csv", "x.csv"}, kExitUsage, "--period");
    row("poll period 0", {"poll", "--period", "0", "--csv", "x.csv"}, kExitUsage, "Период");
    row("poll count 0", {"poll", "--period", "10", "--count", "0", "--csv", "x.csv"}, kExitUsage,
        "Число");
    row("set one argument", {"set", "year"}, kExitUsage, "ИМЯ ЗНАЧЕНИЕ");
    row("set unknown", {"set", "colour", "red"}, kExitUsage, "colour");
    // Set values pass a 16-bit range check: 70000 and 65536 both exceed 65535.
    row("set year too big", {"set", "year", "70000"}, kExitUsage, "от 0 до 65535");
    // The letter o in place of a zero makes the value not a number; the message echoes it as
    // given.
    row("set year text", {"set", "year", "2o15"}, kExitUsage, "2o15");
    row("set device number", {"set", "device-number", "65536"}, kExitUsage, "от 0 до 65535");
    row("set logical 248", {"set", "logical-number", "248"}, kExitUsage, "от 1 до 247");
    // An empty value has its own message, apart from the range and format ones.
    row("set logical empty", {"set", "logical-number", ""}, kExitUsage, "Информация не задана");
    row("set speed 38400", {"set", "speed", "38400"}, kExitUsage,
        "Ошибочная скорость порта: 38400");
    // 600 is refused with the general message, whereas 38400 gets the same port-speed message as
    // -b.
    row("set speed 600", {"set", "speed", "600"}, kExitUsage, "Информация не корректна");
    row("set parity", {"set", "parity", "mark"}, kExitUsage, "Информация не корректна");
    row("set brightness", {"set", "brightness", "3"}, kExitUsage, "Информация не корректна");
    // The display takes exactly three items, and 29 is not accepted as one of them.
    row("set display two", {"set", "display", "Ua,Ub"}, kExitUsage, "Информация не корректна");
    row("set display 29", {"set", "display", "Ua,Ub,29"}, kExitUsage, "Информация не корректна");
    // An unreadable configuration file is a file failure, not a usage one, and the message names
    // its path.
    row("missing ini", {"read", "--ini", "/nonexistent/Tervex.ini"}, kExitFile,
        "/nonexistent/Tervex.ini");
    // In a detect list the refused element is named on its own, while a refused address range is
    // echoed whole, as with 0-5 and the reversed 9-3.
    row("detect speeds", {"detect", "--speeds", "9600,57600"}, kExitUsage, "57600");
    row("detect parities", {"detect", "--parities", "none,mark"}, kExitUsage, "mark");
    row("detect addresses 0", {"detect", "--addresses", "0-5"}, kExitUsage, "0-5");
    row("detect addresses reversed", {"detect", "--addresses", "9-3"}, kExitUsage, "9-3");
    row("backup without file", {"backup"}, kExitUsage, "ФАЙЛ");
    // --dry-run and --yes together are refused, with the message naming --dry-run.
    row("restore dry-run and yes", {"restore", "--dry-run", "--yes", dev}, kExitUsage, "--dry-run");
    // Files that cannot be created or read end with kExitFile and name the path; the unwritable
    // log row also gives a port that does not exist, so the log file must be opened before the
    // port.
    row("backup into no directory", {"backup", "/nonexistent/dir/b.json"}, kExitFile,
        "/nonexistent/dir/b.json");
    row("compare missing file", {"compare", "/nonexistent/b.json"}, kExitFile,
        "/nonexistent/b.json");
    row("restore missing file", {"restore", "--yes", "/nonexistent/b.json"}, kExitFile,
        "/nonexistent/b.json");
    row("unwritable log", {"poll", "-p", dev, "--period", "10", "--csv", "/nonexistent/x.csv"},
        kExitFile, "/nonexistent");
}

// Refused before anything goes to a device: the status, one line on standard error that names
// the fault, and nothing on standard output.
void CliUnitTest::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, says);
    // No journal, confirmation or observer is given, so nothing in these runs can be journalled or
    // confirmed.
    const CliRun r = RunCli(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // Exactly one line remains after splitting on newlines and dropping empty pieces, so a
    // trailing newline is allowed.
    QCOMPARE(r.errLines().size(), 1);
    // Every message starts with the program name and a colon.
    QVERIFY2(r.err.startsWith(QLatin1String("tervex-cli: ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
}

// --version prints only the name and TERVEX_VERSION on standard output with success; --help must
// list every command.
void CliUnitTest::helpAndVersion() {
    CliRun r = RunCli({QStringLiteral("--version")});
    QCOMPARE(r.status, kExitOk);
    QCOMPARE(r.out, QStringLiteral("tervex-cli %1\n").arg(QLatin1String(TERVEX_VERSION)));
    QVERIFY(r.err.isEmpty());

    r = RunCli({QStringLiteral("--help")});
    QCOMPARE(r.status, kExitOk);
    // Each command must appear indented by two spaces and followed by a space, as a line of the
    // command list, so a mention elsewhere in the text does not count.
    for (const char* command :
         {"read", "poll", "info", "set", "clock", "detect", "backup", "compare", "restore"})
        QVERIFY2(r.out.contains(QStringLiteral("  %1 ").arg(QLatin1String(command))), command);
    QVERIFY(r.err.isEmpty());

    // Each command's own help names its own options, and only the command runs no exchange.
    const QList<QPair<QString, QString>> own = {
        {"read", "--format"},   {"poll", "--period"}, {"info", "--timeout"},   {"set", "display"},
        {"clock", "--set-now"}, {"detect", "--all"},  {"restore", "--dry-run"}};
    // A port that does not exist is given as well: --help must win over it, since opening it would
    // end with kExitLink.
    for (const auto& [command, option] : own) {
        r = RunCli({command, QStringLiteral("--help"), QStringLiteral("-p"),
                    QStringLiteral("/dev/tervex-cli-test-none")});
        QCOMPARE(r.status, kExitOk);
        // A command's help may start with the usage line or carry the synopsis further on; either
        // form passes.
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: tervex-cli")) ||
                     r.out.contains(QStringLiteral("tervex-cli [")),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(option), qPrintable(command + QLatin1Char(' ') + option));
        QVERIFY(r.err.isEmpty());
    }
}

// These three commands need no further arguments, so the run reaches the opening of the port,
// which fails for a path nobody created; the status is the link one and the single line names the
// path.
void CliUnitTest::missingPortIsALinkFailure() {
    for (const char* command : {"read", "info", "clock"}) {
        const CliRun r = RunCli({QString::fromLatin1(command), QStringLiteral("-p"),
                                 QStringLiteral("/dev/tervex-cli-test-none")});
        QCOMPARE(r.status, kExitLink);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.err.contains(QLatin1String("/dev/tervex-cli-test-none")), qPrintable(r.err));
    }
}

// COM n of a given configuration file is the device its [Порты] names, as in the window; its
// stored port is the default, and a value out of range is reported and replaced.
void CliUnitTest::iniMapsComNumbers() {
    // Port=3 selects COM3, which [Порты] maps to a path that does not exist, and Паритет=7 is out
    // of range; the run must warn about the parity on the first line and still go on to fail the
    // link on the second, naming both the COM number and its device.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Tervex.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Соединение]\nПорт=3\nПаритет=7\n[Порты]\nCOM3=/dev/tervex-cli-mapped\n");
    f.close();
    // Only --ini is given, so the port comes from the file, not from -p.
    const CliRun r = RunCli({QStringLiteral("read"), QStringLiteral("--ini"), ini});
    QCOMPARE(r.status, kExitLink);
    // Two lines here, unlike the single-line rule of badArguments, because the replaced setting is
    // reported before the link failure.
    QCOMPARE(r.errLines().size(), 2);
    QVERIFY2(
        r.errLines()[0].contains(QStringLiteral("Ошибка в задании контроля четности порта: 7")),
        qPrintable(r.err));
    QVERIFY2(r.errLines()[1].contains(QStringLiteral("COM3 (/dev/tervex-cli-mapped)")),
             qPrintable(r.err));
}

// Generates main with a core application and no GUI, running every slot of CliUnitTest.
QTEST_GUILESS_MAIN(CliUnitTest)
#include "unit_cli.moc"

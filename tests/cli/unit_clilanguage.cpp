// The language of tervex-cli: how --lang is found, and what the English built into the program
// does to the texts of the link and the command line. The Russian stays the source and is what
// the records keep.
#include <QRegularExpression>
#include <QtTest>

#include "cli/clilanguage.h"
#include "cliharness.h"
#include "fakeport.h"
#include "link/engine.h"
#include "link/exceptiontexts.h"
#include "link/qtserialport.h"
#include "link/trafficlog.h"
#include "manualclock.h"
#include "replies.h"

using namespace cli;

Q_DECLARE_METATYPE(std::optional<cli::Language>)

namespace {

bool hasCyrillic(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return cyrillic.match(text).hasMatch();
}

// The codes with a text of their own; the others have a Modbus name or nothing.
QList<quint8> codesWithText() {
    QList<quint8> codes;
    for (int code = 0; code < 256; ++code) {
        if (hasCyrillic(ExceptionReplyText(quint8(code))))
            codes << quint8(code);
    }
    return codes;
}

// The engine on a fake port, with what it shows and what it hands to its listeners.
struct Link {
    FakePort port;
    ManualClock clock;
    LinkHooks hooks;
    ProcedureState procedures;
    LinkEngine engine{&port, &clock, &hooks, &procedures};
    QStringList statuses, messages, errors, signalTexts;

    Link() {
        QObject::connect(&engine, &LinkEngine::statusText, &engine,
                         [this](const QString& t) { statuses << t; });
        QObject::connect(&engine, &LinkEngine::message, &engine,
                         [this](const QString& t) { messages << t; });
        QObject::connect(&engine, &LinkEngine::errorReport, &engine,
                         [this](const QString& t) { errors << t; });
        QObject::connect(&engine, &LinkEngine::exceptionReply, &engine,
                         [this](quint8, const QString& t) { signalTexts << t; });
        engine.setReplyHandler(nullptr, RequestCode::MainParameters, [](const quint8*, int) {});
    }
    bool read(quint16 address = 1) {
        RequestRecord r = PreparedRecord(RequestCode::MainParameters);
        r.SlaveAddress = address;
        return engine.SendInquiry(r);
    }
    QByteArray goodReply() const {
        return replies::read(QList<quint16>((engine.outstandingReplyLength() - 5) / 2, 0));
    }
};

}  // namespace

class CliLanguageTest : public QObject {
    Q_OBJECT
  private slots:
    void findsTheLanguageArgument_data();
    void findsTheLanguageArgument();
    void russianWithoutTranslator();
    // From here on the English is installed, as `--lang en` does in the program.
    void linkSpeaksEnglish();
    void trafficLogSpeaksEnglish();
    void everyHelpAndUsageErrorInEnglish();
};

void CliLanguageTest::findsTheLanguageArgument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::optional<Language>>("language");
    const std::optional<Language> none;
    auto row = [](const char* name, const QStringList& args, bool given, const char* value,
                  std::optional<Language> language) {
        QTest::newRow(name) << (QStringList{QStringLiteral("tervex-cli")} + args) << given
                            << QString::fromLatin1(value) << language;
    };
    row("none", {"read", "-p", "COM2"}, false, "", none);
    row("before the command", {"--lang", "en", "read"}, true, "en", Language::English);
    row("after the command", {"read", "--lang=ru"}, true, "ru", Language::Russian);
    row("upper case", {"--lang", "EN"}, true, "EN", Language::English);
    row("unknown", {"read", "--lang", "de"}, true, "de", none);
    row("without value", {"read", "--lang"}, true, "", none);
    row("empty after =", {"--lang=", "read"}, true, "", none);
    row("the last counts", {"--lang", "xx", "read", "--lang", "en"}, true, "en", Language::English);
    row("after --", {"read", "--", "--lang", "en"}, false, "", none);
    row("only the exact option", {"--language", "en", "--langx=en"}, false, "", none);
}

void CliLanguageTest::findsTheLanguageArgument() {
    QFETCH(QStringList, args);
    QFETCH(bool, given);
    QFETCH(QString, value);
    QFETCH(std::optional<Language>, language);
    const LanguageArgument found = FindLanguageArgument(args);
    QCOMPARE(found.given, given);
    QCOMPARE(found.value, value);
    QVERIFY(found.language == language);
}

// Without a translator every shown text is the stored one: today's program, byte for byte.
void CliLanguageTest::russianWithoutTranslator() {
    QVERIFY(codesWithText().size() >= 15);
    for (int code = 0; code < 256; ++code)
        QCOMPARE(ExceptionReplyDisplayText(quint8(code)), ExceptionReplyText(quint8(code)));
    QCOMPARE(LinkEngine::tr(linktext::kNoReply), QString::fromUtf8(linktext::kNoReply));
    QVERIFY(InstallLanguage(Language::Russian));
    QCOMPARE(LinkEngine::tr(linktext::kNoReply), QString::fromUtf8(linktext::kNoReply));
}

void CliLanguageTest::linkSpeaksEnglish() {
    QVERIFY2(InstallLanguage(Language::English), "the English texts are not built in");

    // Exception texts: shown in English, kept in Russian (the journal of writes and the
    // calibration reports store what the exception signal carries).
    for (quint8 code : codesWithText()) {
        const QString shown = ExceptionReplyDisplayText(code);
        QVERIFY2(!shown.isEmpty() && !hasCyrillic(shown), qPrintable(shown));
        QVERIFY(hasCyrillic(ExceptionReplyText(code)));
    }
    QCOMPARE(ExceptionReplyDisplayText(0), QStringLiteral("MB_EX_NONE"));
    QVERIFY(ExceptionReplyDisplayText(9).isEmpty());

    Link l;
    QVERIFY(l.read());
    l.port.deliver(l.goodReply());
    QVERIFY(l.read());
    QByteArray bad = l.goodReply();
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x01);
    l.port.deliver(bad);
    QVERIFY(l.read());
    l.clock.advance(LinkEngine::kReplyTimeoutMs);
    QVERIFY(l.read());
    l.port.deliver(replies::exception(3, 2));
    QVERIFY(!l.read(0));  // address 0 is never sent

    // The status line's texts keep their blanks and their " !", as the status line lays them out.
    QCOMPARE(l.statuses,
             (QStringList{QStringLiteral("  Operation successful"), QStringLiteral("  CRC error !"),
                          QStringLiteral("  No reply from the device !")}));
    QCOMPARE(l.messages, QStringList{ExceptionReplyDisplayText(2)});
    QCOMPARE(l.signalTexts, QStringList{ExceptionReplyText(2)});
    QCOMPARE(l.errors.size(), 1);
    QVERIFY2(!hasCyrillic(l.errors[0]) && l.errors[0].contains(QLatin1String("(0)")),
             qPrintable(l.errors[0]));
    QVERIFY(!hasCyrillic(linktext::NotANumber(QStringLiteral("x"))));

    // The serial port's own reasons.
    QtSerialPort port([](int) { return QStringLiteral("/dev/tervex-cli-test-none"); });
    QVERIFY(!port.flushOutBuffer());
    QVERIFY2(port.errorString().contains(QLatin1String("/dev/tervex-cli-test-none")) &&
                 !hasCyrillic(port.errorString()),
             qPrintable(port.errorString()));
}

// The monitor describes frames when it shows them, so its lines follow the language; a
// time-out's request is told without its right checksum in English too.
void CliLanguageTest::trafficLogSpeaksEnglish() {
    QVERIFY(InstallLanguage(Language::English));
    ManualClock clock;
    TrafficLogModel model(&clock);
    const QByteArray request = replies::withCrc(QByteArray::fromHex("010300000002"));
    model.addRequest(request);
    model.addTimeout();
    model.addRequest(request);
    model.addReply(replies::exception(3, 2), TrafficKind::Exception);
    model.addReply(QByteArray::fromHex("0103"), TrafficKind::BadChecksum);
    model.flush();
    QCOMPARE(model.rowCount(), 5);

    QCOMPARE(DescribeFrame(request, FrameDirection::Request),
             QStringLiteral("addr. 1, fn 03 read, reg. 0x0000 (0), count 2, CRC right"));
    QCOMPARE(TrafficLogModel::ColumnText(model.line(1), TrafficLogModel::DecodedColumn),
             QStringLiteral("no reply to: addr. 1, fn 03 read, reg. 0x0000 (0), count 2"));
    const QString exception =
        TrafficLogModel::ColumnText(model.line(3), TrafficLogModel::DecodedColumn);
    QVERIFY2(exception.contains(ExceptionReplyDisplayText(2)), qPrintable(exception));
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < TrafficLogModel::kColumnCount; ++column) {
            const QString text = model.data(model.index(row, column), Qt::DisplayRole).toString();
            QVERIFY2(!hasCyrillic(text), qPrintable(text));
            const QString header =
                model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            QVERIFY2(!header.isEmpty() && !hasCyrillic(header), qPrintable(header));
        }
    }
}

// Every help text and the usage errors of the command line itself; what other folders' checks
// say (a refused value, a broken file) is theirs.
void CliLanguageTest::everyHelpAndUsageErrorInEnglish() {
    QVERIFY(InstallLanguage(Language::English));
    const QString none = QStringLiteral("/dev/tervex-cli-test-none");
    QList<QStringList> runs = {{"--help"}, {"frob"}, {}, {"--lang", "de"}};
    for (const char* command :
         {"read", "poll", "info", "set", "clock", "detect", "backup", "compare", "restore"})
        runs << QStringList{QString::fromLatin1(command), QStringLiteral("--help")};
    runs << QStringList{"read", "--format", "xml", "-p", none} << QStringList{"read", "x"}
         << QStringList{"set", "year"} << QStringList{"set", "colour", "red"}
         << QStringList{"read", "-p", "COM17"} << QStringList{"read", "-p", "serial"}
         << QStringList{"read", "-b", "38400"} << QStringList{"read", "--parity", "mark"}
         << QStringList{"read", "-t", "5"} << QStringList{"poll", "--period", "100"}
         << QStringList{"poll", "--period", "0", "--csv", "x.csv"}
         << QStringList{"poll", "--period", "10", "--count", "0", "--csv", "x.csv"}
         << QStringList{"detect", "--addresses", "9-3"}
         << QStringList{"restore", "--dry-run", "--yes", none}
         << QStringList{"backup", "/nonexistent/dir/b.json"}
         << QStringList{"read", "--ini", "/nonexistent/Tervex.ini"}
         << QStringList{"read", "-p", none};
    for (const QStringList& args : runs) {
        const CliRun r = RunCli(args);
        const QString shown = r.out + r.err;
        QVERIFY2(!shown.isEmpty(), qPrintable(args.join(QLatin1Char(' '))));
        QVERIFY2(!hasCyrillic(shown), qPrintable(args.join(QLatin1Char(' ')) + u'\n' + shown));
    }
}

QTEST_GUILESS_MAIN(CliLanguageTest)
#include "unit_clilanguage.moc"

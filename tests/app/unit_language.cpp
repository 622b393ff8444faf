// The choice of language: --lang over the configuration file over the system locale, a bad
// --lang refused, the choice kept in "Tervex.ini" without disturbing the rest of the file, and
// the translations it installs.
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QtTest>

#include "app/inifile.h"
#include "app/language.h"
#include "inifiles.h"

namespace {

// The file the tests write and read in the working directory; init deletes it before each row, and
// programRefusesBadValue uses its absence to show nothing was stored.
const QString kIni = QStringLiteral("Tervex.ini");

}  // namespace

// Registering Language as a meta-type lets it serve as a QTest data column and be fetched and
// compared by QFETCH and QCOMPARE.
Q_DECLARE_METATYPE(Language)

class LanguageTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test function and before each of its data rows, so a file written for one
    // row never affects the next.
    void init() { QFile::remove(kIni); }
    // installSwitchesTranslations ends with English installed, so Russian is put back once all
    // tests are done.
    void cleanupTestCase() { language::install(*qApp, Language::Russian); }

    // Each row gives the arguments without the program name, the file's bytes (empty means no file
    // at all), the system locale, and what choose must return. The rows show that --lang beats the
    // file, the file beats the locale, section, key and value match in any case with spaces around
    // "=", English locales give English and any other locale, C included, gives Russian.
    void precedence_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Language>("expected");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QLocale de(QLocale::German, QLocale::Germany);
        const QByteArray en = "[Язык]\nЯзык=en\n";
        const QByteArray rus = "[Язык]\nЯзык=ru\n";
        QTest::newRow("--lang over the file")
            << QStringList{"--lang", "en"} << rus << ru << Language::English;
        QTest::newRow("--lang= over the file and locale")
            << QStringList{"--lang=ru"} << en << us << Language::Russian;
        QTest::newRow("file over the locale") << QStringList{} << en << ru << Language::English;
        QTest::newRow("file ru in an English locale")
            << QStringList{} << rus << gb << Language::Russian;
        QTest::newRow("file in upper case")
            << QStringList{} << QByteArray("[язык]\nязык = EN\n") << ru << Language::English;
        QTest::newRow("English locale") << QStringList{} << QByteArray() << us << Language::English;
        QTest::newRow("British locale") << QStringList{} << QByteArray() << gb << Language::English;
        QTest::newRow("C locale stays Russian")
            << QStringList{} << QByteArray() << QLocale::c() << Language::Russian;
        QTest::newRow("another locale is Russian")
            << QStringList{} << QByteArray() << de << Language::Russian;
        QTest::newRow("unknown stored value: the locale")
            << QStringList{} << QByteArray("[Язык]\nЯзык=fr\n") << us << Language::English;
        // The appended NUL byte is what makes this file unreadable; the stored ru is then ignored
        // and the US locale decides, giving English.
        QTest::newRow("unreadable file: the locale")
            << QStringList{} << QByteArray("[Язык]\nЯзык=ru\n") + QByteArray(1, '\0') << us
            << Language::English;
    }
    void precedence() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, ini);
        QFETCH(QLocale, locale);
        QFETCH(Language, expected);
        // An empty ini writes nothing; init already removed any file, so choose sees none.
        if (!ini.isEmpty())
            writeIni(ini);
        // takeOption expects argv's shape with the program name first; the final compare checks
        // that only the name survives once the --lang words are taken out.
        arguments.prepend(QStringLiteral("tervex"));
        const language::Option option = language::takeOption(arguments);
        QVERIFY(option.error.isEmpty());
        // The IniFile built here reads the file written above, so the write has to come first.
        QCOMPARE(language::choose(option.language, IniFile(), locale), expected);
        QCOMPARE(arguments, QStringList{QStringLiteral("tervex")});
    }

    // Rows: the arguments, whether takeOption must report an error, and what must remain after
    // every --lang form and its value is removed.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("rest");
        QTest::newRow("none") << QStringList{"-p", "COM1"} << false << QStringList{"-p", "COM1"};
        // Both the separated and the "=" forms are removed, while the unrelated "x" between them
        // stays.
        QTest::newRow("the last counts")
            << QStringList{"--lang", "en", "x", "--lang=ru"} << false << QStringList{"x"};
        // A refused value is still consumed along with its flag, so "de" does not remain among the
        // arguments.
        QTest::newRow("unknown") << QStringList{"--lang", "de", "x"} << true << QStringList{"x"};
        QTest::newRow("empty") << QStringList{"--lang="} << true << QStringList{};
        QTest::newRow("missing") << QStringList{"x", "--lang"} << true << QStringList{"x"};
        // A bad value followed by a good one is not refused: the error stays empty and both pairs
        // are removed.
        QTest::newRow("a later good one counts")
            << QStringList{"--lang", "xx", "--lang", "en"} << false << QStringList{};
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, refused);
        QFETCH(QStringList, rest);
        arguments.prepend(QStringLiteral("tervex"));
        const language::Option option = language::takeOption(arguments);
        // Refusal is defined by a non-empty error text alone.
        QCOMPARE(!option.error.isEmpty(), refused);
        if (refused) {
            // A refused option also carries no language.
            QVERIFY(!option.language);
            // Said in both languages, naming what to type.
            QVERIFY(option.error.contains(QStringLiteral("--lang ru")));
            QVERIFY(option.error.contains(QStringLiteral("язык")));
            QVERIFY(option.error.contains(QStringLiteral("language")));
        }
        // The program name is prepended to the expected list because takeOption leaves it in
        // place.
        rest.prepend(QStringLiteral("tervex"));
        QCOMPARE(arguments, rest);
    }

    // The program itself refuses a bad value with status 2, before it needs a display.
    void programRefusesBadValue() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With DISPLAY removed and the minimal platform forced, the run cannot show a window, so
        // exit code 2 and the message on stderr show that the value is checked first.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TERVEX_PATH), {QStringLiteral("--lang"), QStringLiteral("fr")});
        // Bounds the wait at 20 s so a hung program fails the test.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // The message must quote the rejected value; the stderr text is printed on failure.
        QVERIFY2(err.contains(QStringLiteral("\"fr\"")), qPrintable(err));
        QVERIFY(!QFile::exists(kIni));
    }

    // The choice goes into its own section; every other byte of the file stays, whatever the
    // file's line ends and encoding, and a second choice changes only its value.
    void storedChoiceLeavesTheRest_data() {
        // Rows: the file's bytes before (empty means no file), the whole file after storing
        // English, and after then storing Russian.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("afterEnglish");
        QTest::addColumn<QByteArray>("afterRussian");
        const QByteArray body =
            "; Стенд 3\n[Соединение]\nПорт=3\n\n[Скины]\nSkinName=Wood (internal)";
        QTest::newRow("no file") << QByteArray() << QByteArray("[Язык]\nЯзык=en\n")
                                 << QByteArray("[Язык]\nЯзык=ru\n");
        // Without a final line break, store adds one, then a blank line, then the section at the
        // end.
        QTest::newRow("UTF-8, no final line break") << body << body + "\n\n[Язык]\nЯзык=en\n"
                                                    << body + "\n\n[Язык]\nЯзык=ru\n";
        // The existing section keeps its comment, its spaces around "=", its CRLF ends and the
        // section after it; only the value changes, so storing Russian gives back the original
        // bytes.
        QTest::newRow("section there, CRLF")
            << QByteArray("[Язык]\r\n; by hand\r\nЯзык = ru\r\n[Порты]\r\nCOM1=/dev/x\r\n")
            << QByteArray("[Язык]\r\n; by hand\r\nЯзык = en\r\n[Порты]\r\nCOM1=/dev/x\r\n")
            << QByteArray("[Язык]\r\n; by hand\r\nЯзык = ru\r\n[Порты]\r\nCOM1=/dev/x\r\n");
        // Windows-1251: "[Язык]" is DF E7 FB EA.
        QTest::newRow("Windows-1251")
            << QByteArray("[\xD1\xEA\xE8\xED\xFB]\nSkinName=Wood (internal)\n")
            << QByteArray(
                   "[\xD1\xEA\xE8\xED\xFB]\nSkinName=Wood (internal)\n\n"
                   "[\xDF\xE7\xFB\xEA]\n\xDF\xE7\xFB\xEA=en\n")
            << QByteArray(
                   "[\xD1\xEA\xE8\xED\xFB]\nSkinName=Wood (internal)\n\n"
                   "[\xDF\xE7\xFB\xEA]\n\xDF\xE7\xFB\xEA=ru\n");
    }
    void storedChoiceLeavesTheRest() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, afterEnglish);
        QFETCH(QByteArray, afterRussian);
        if (!before.isEmpty())
            writeIni(before);
        // A single IniFile serves both stores and both stored reads, so it must see its own
        // writes.
        IniFile ini;
        QVERIFY2(language::store(ini, Language::English), qPrintable(ini.error()));
        QCOMPARE(readIni(), afterEnglish);
        QCOMPARE(language::stored(ini), std::optional(Language::English));
        // The second store has to edit the section the first one added rather than append another.
        QVERIFY(language::store(ini, Language::Russian));
        QCOMPARE(readIni(), afterRussian);
        QCOMPARE(language::stored(ini), std::optional(Language::Russian));
    }

    // English brings the program's English texts and leaves Qt's own in English; Russian
    // takes the program's back and gives Qt's dialogs their Russian.
    void installSwitchesTranslations() {
        // The "TForm1" text comes from the program's own translations, the "QPlatformTheme" text
        // from Qt's.
        const auto exitText = [] { return QCoreApplication::translate("TForm1", "Выход"); };
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        QVERIFY(language::install(*qApp, Language::English));
        QCOMPARE(language::current(), Language::English);
        QCOMPARE(exitText(), QStringLiteral("Exit"));
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        // install's result for Russian must equal whether Qt's Russian catalogue is present, so a
        // Qt without it fails that call but still switches the program's texts.
        const bool qtRussian = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                             QStringLiteral("/qtbase_ru.qm"));
        QCOMPARE(language::install(*qApp, Language::Russian), qtRussian);
        QCOMPARE(language::current(), Language::Russian);
        QCOMPARE(exitText(), QStringLiteral("Выход"));
        // Qt's Cancel is checked only when its Russian catalogue was found.
        if (qtRussian)
            QCOMPARE(cancel(), QStringLiteral("Отмена"));
        // Again English: Qt's Russian goes with the switch.
        QVERIFY(language::install(*qApp, Language::English));
        // Switching back to English must remove Qt's Russian translator too, not just the
        // program's.
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
    }
};

// No window is shown here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(LanguageTest)
#include "unit_language.moc"

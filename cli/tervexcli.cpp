/*
 * Implements the tervex-cli commands on top of CliLink. `run` parses the top-level options, finds
 * the command's Spec by name, and `runCommand` parses the whole argument list again with that
 * command's own options. It then resolves the line target from --ini and the line options, builds
 * a CliLink, hands its engine to the link observer, and calls the command's member function.
 * Commands talk to the device through the link, print tab-separated or formatted results to out_,
 * and report errors once through `fail`, whose return value is the exit status. Long work (poll
 * waits, detect scans, settings transfers) runs in nested QEventLoops that `requestStop` can end
 * through stop_, cancel_ and waitLoop_. Each write is handed as a WriteEntry to the journal_
 * callback, including failed ones.
 */
#include "cli/tervexcli.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <array>
#include <cmath>

#include "app/inifile.h"
#include "app/portsettings.h"
#include "cli/clilanguage.h"
#include "link/serialport.h"
#include "measure/catalogue.h"
#include "measure/measurementlog.h"
#include "service/devicescanner.h"
#include "service/devicesettings.h"
#include "service/settingstransfer.h"
#include "settings/deviceclock.h"
#include "settings/mainparameters.h"
#include "tervexversion.h"
#include "widgets/messagebox.h"

namespace cli {

namespace {

// Prefix of every error and warning line, and the name put in place of the executable's path in
// help text.
constexpr char kProgram[] = "tervex-cli";
// Inclusive bounds for --timeout; both the option's check and its usage message use these two
// constants.
constexpr int kMinTimeoutMs = 100;
constexpr int kMaxTimeoutMs = 60000;
// Upper bound of --period in milliseconds: 3600000 ms is one hour.
constexpr int kMaxPeriodMs = 3600000;
// The speeds a port is run at; 38400 is on the device's list but the window refuses it, and so
// does this program.
constexpr std::array<int, 6> kLineSpeeds = {600, 1200, 2400, 4800, 9600, 19200};

// A message from the device texts may carry line breaks for a message box; the program's
// report is one line.
QString oneLine(QString text) {
    // Any run of CR and LF becomes one space; simplified() then trims and collapses the remaining
    // whitespace, so "No reply\r\n\r\nfrom device " becomes "No reply from device".
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return text.simplified();
}

// Parses a decimal integer after trimming and accepts it only inside [lo, hi], both ends included.
// " 42 " is accepted, "0x10" and "4.0" are not, and an empty text fails the conversion.
std::optional<int> wholeNumber(const QString& text, int lo, int hi) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// An item of a list given by its index, an English word or the device's own text.
int itemOf(const QString& text, const QStringList& words, const QStringList& items) {
    // Entries are tried in index order and the first index that matches by word, device text or
    // plain index digit wins. With kParityWords, "ODD" and "1" both give 1. The digit must be
    // exact, so "01" matches nothing.
    const QString t = text.trimmed();
    for (int i = 0; i < words.size(); ++i) {
        if (t.compare(words[i], Qt::CaseInsensitive) == 0 ||
            t.compare(items.value(i), Qt::CaseInsensitive) == 0 || t == QString::number(i))
            return i;
    }
    // Callers treat any negative result as a refused value.
    return -1;
}

// The position of each word is the number stored for it, so parity 0, 1 and 2 print as none, odd
// and even. listText uses the same lists to turn device words back into these words.
const QStringList kParityWords = {QStringLiteral("none"), QStringLiteral("odd"),
                                  QStringLiteral("even")};
const QStringList kBrightnessWords = {QStringLiteral("max"), QStringLiteral("medium"),
                                      QStringLiteral("low")};

// A parameter of the catalogue by its index or its short name.
int parameterOf(const QString& text) {
    const QString t = text.trimmed();
    // A whole number is taken as an index before short names are tried, so "5" always means
    // parameter 5.
    if (const std::optional<int> n = wholeNumber(t, 0, kParameterCount - 1))
        return *n;
    for (int k = 0; k < kParameterCount; ++k) {
        if (t.compare(ShortName(k), Qt::CaseInsensitive) == 0)
            return k;
    }
    // Stays -1 for an unknown name; `set display` passes it on so that DisplayedParameterWords can
    // refuse it.
    return -1;
}

QByteArray dataOf(const Outcome& o) {
    // Drops the first three bytes of the reply, leaving the register data that the decoders below
    // index from zero.
    return o.reply.mid(3);
}

const quint8* bytes(const QByteArray& b) {
    // Reinterprets the array's storage without copying it, so the pointer is valid only while that
    // QByteArray lives. This is why callers keep the `data` locals around.
    return reinterpret_cast<const quint8*>(b.constData());
}

// The settings `set` writes, and the register word each of them is read back from.
enum class Setting { LogicalNumber, Speed, Parity, Brightness, DeviceNumber, Year, Display };

// Pairs each Setting with the word used on the command line and in output. `cmdSet` looks names up
// here and `settingName` does the reverse lookup.
struct SettingName {
    Setting setting;
    const char* name;
};
constexpr std::array<SettingName, 7> kSettings = {{
    {Setting::LogicalNumber, "logical-number"},
    {Setting::Speed, "speed"},
    {Setting::Parity, "parity"},
    {Setting::Brightness, "brightness"},
    {Setting::DeviceNumber, "device-number"},
    {Setting::Year, "year"},
    {Setting::Display, "display"},
}};

}  // namespace

// What a command gets: its parsed arguments and, for commands that talk to a device, the line.
struct TervexCli::Context {
    // Gives each command the parser that ran, so the command can read its own options.
    const QCommandLineParser& parser;
    QStringList positional;  // after the command's name
    // Built by runCommand only for specs with needsLine; null otherwise.
    std::unique_ptr<CliLink> link;
};

// One row of the command table: everything runCommand needs to build the command's parser and to
// check and dispatch a call.
struct TervexCli::Spec {
    const char* name;
    const char* summary;    // Russian source text, translated in context TervexCli
    const char* arguments;  // positional arguments for the usage line, Russian source text
    int positionalCount;    // how many the command takes
    // When set, a LineTarget is resolved and a CliLink opened before `run` is called.
    bool needsLine;
    // Adds the command's own options; may be null when the command has none.
    std::function<void(QCommandLineParser&)> options;
    // Member function the command runs; its return value is the process exit status.
    int (TervexCli::*run)(Context&);
};

// Every time stamp the commands print or journal comes through now_, which defaults to the system
// clock.
TervexCli::TervexCli(QTextStream& out, QTextStream& err)
    : out_(out), err_(err), now_([] { return QDateTime::currentDateTime(); }) {}

TervexCli::~TervexCli() = default;

QString TervexCli::VersionText() {
    return QStringLiteral("%1 %2").arg(QLatin1String(kProgram), QLatin1String(TERVEX_VERSION));
}

// May arrive during any command. It marks stop_ for loops that check it, cancels a running scan or
// transfer through cancel_, and quits a poll wait through waitLoop_. If none of these is active,
// only stop_ is set.
void TervexCli::requestStop() {
    stop_ = true;
    if (cancel_)
        cancel_();
    if (waitLoop_)
        waitLoop_->quit();
}

// Flushes stdout first so earlier results come out before the error. The error line reads
// "tervex-cli: command: text", or "tervex-cli: text" before a command is known. It returns `code`
// so callers can `return fail(...)`.
int TervexCli::fail(int code, const QString& text) {
    out_.flush();
    err_ << kProgram;
    if (!command_.isEmpty())
        err_ << ": " << command_;
    err_ << ": " << oneLine(text) << Qt::endl;
    return code;
}

// Reports without changing the exit status; the ini checks use it when they replace a bad value
// with its default.
void TervexCli::warn(const QString& text) {
    err_ << kProgram << ": " << tr("предупреждение: %1").arg(oneLine(text)) << Qt::endl;
}

// Adds a pointer to the right help. simplified() removes the double space left when no command is
// known, so the hint reads "tervex-cli --help".
QString TervexCli::usageError(const QString& text) {
    return tr("%1 (справка: %2)")
        .arg(text,
             QStringLiteral("%1 %2 --help").arg(QLatin1String(kProgram), command_).simplified());
}

namespace {

// Usage lines name the program, not the path it was started by.
QString helpOf(const QCommandLineParser& p) {
    // QCommandLineParser puts the executable path into the usage line; only that first line is
    // rewritten, so the same text elsewhere in the help is kept.
    QString text = p.helpText();
    const QStringList args = QCoreApplication::arguments();
    const QString exe = args.isEmpty() ? QString() : args.constFirst();
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString first = text.left(end);
    if (!exe.isEmpty())
        first.replace(exe, QLatin1String(kProgram));
    return first + text.mid(end);
}

// Taken before parsing (FindLanguageArgument); declared so that both parsers accept it.
void addLanguageOption(QCommandLineParser& p) {
    // Takes a value, so "--lang en" passes parsing; the value itself is checked at the start of
    // `run`.
    p.addOption({QStringLiteral("lang"),
                 TervexCli::tr("Язык сообщений и справки: ru или en. По умолчанию язык системы "
                               "(английский, если язык системы английский, иначе русский). "
                               "Вывод результатов от языка не зависит."),
                 QStringLiteral("ru|en")});
}

// Both the top parser and every command parser get these options, so line options are accepted
// before or after the command name.
void addLineOptions(QCommandLineParser& p) {
    p.addOption({{QStringLiteral("p"), QStringLiteral("port")},
                 TervexCli::tr("Порт: COMn, номер n (1-16) или путь к устройству. По умолчанию "
                               "порт из файла настроек или COM1."),
                 TervexCli::tr("порт")});
    p.addOption({{QStringLiteral("b"), QStringLiteral("speed")},
                 TervexCli::tr("Скорость, бод: 600, 1200, 2400, 4800, 9600, 19200. По умолчанию из "
                               "файла настроек или 9600."),
                 TervexCli::tr("скорость")});
    p.addOption({QStringLiteral("parity"),
                 TervexCli::tr("Паритет: none, odd, even (или 0, 1, 2). По умолчанию из файла "
                               "настроек или none."),
                 TervexCli::tr("паритет")});
    // Defaults to "1", so p.value("address") always has text unless an empty value is given
    // explicitly.
    p.addOption({{QStringLiteral("a"), QStringLiteral("address")},
                 TervexCli::tr("Логический номер устройства, 1-247. По умолчанию 1."),
                 TervexCli::tr("номер"),
                 QStringLiteral("1")});
    p.addOption({QStringLiteral("ini"),
                 TervexCli::tr("Файл настроек (как Tervex.ini): порт, скорость и паритет из "
                               "раздела [Соединение], устройства портов из раздела [Порты]."),
                 TervexCli::tr("файл")});
    // The default comes from LinkEngine's reply timeout, so the help shows the engine's own value.
    p.addOption({{QStringLiteral("t"), QStringLiteral("timeout")},
                 TervexCli::tr("Время ожидания ответа, мс (100-60000). По умолчанию 3000."),
                 TervexCli::tr("мс"),
                 QString::number(LinkEngine::kReplyTimeoutMs)});
}

}  // namespace

// Entry point for one invocation; args is the full list including the program path. It returns the
// exit status.
int TervexCli::run(const QStringList& args) {
    // Both are reset per call, so errors from a new run never carry an earlier command's name and
    // an earlier stop does not end a new run at once.
    command_.clear();
    stop_ = false;
    // main() has already chosen the language by it; a value it could not use is refused here.
    const LanguageArgument language = FindLanguageArgument(args);
    // A --lang that was given but is neither ru nor en is refused here with a usage error, before
    // any command is looked up.
    if (language.given && !language.language) {
        return fail(kExitUsage,
                    usageError(tr("Язык задаётся как ru или en: %1").arg(language.value)));
    }
    // Built once. Entry order is the order of the help listing. Summaries are only marked for
    // translation here and are translated where they are shown, while the tr() calls inside the
    // option lambdas run at parse time in the installed language. Every entry sets needsLine.
    static const std::array<Spec, 9> specs = {{
        {"read",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Прочитать 29 измеряемых величин с наименованиями и единицами."),
         "", 0, true,
         [](QCommandLineParser& p) {
             p.addOption({QStringLiteral("format"),
                          tr("Вид вывода: table (таблица), csv (строка журнала CSV), json."),
                          tr("вид"), QStringLiteral("table")});
         },
         &TervexCli::cmdRead},
        {"poll",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Опрашивать измеряемые величины с заданным периодом и записывать их "
                           "в журнал CSV (формат журнала окна)."),
         "", 0, true,
         [](QCommandLineParser& p) {
             p.addOption(
                 {QStringLiteral("period"), tr("Период опроса, мс (1-3600000)."), tr("мс")});
             p.addOption({QStringLiteral("count"),
                          tr("Число опросов; без него - до прерывания (Ctrl+C)."), tr("число")});
             p.addOption({QStringLiteral("csv"),
                          tr("Файл журнала CSV (дополняется, не перезаписывается); - для "
                             "стандартного вывода."),
                          tr("файл")});
         },
         &TervexCli::cmdPoll},
        {"info",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Прочитать основные параметры и отображаемые параметры индикатора."),
         "", 0, true, nullptr, &TervexCli::cmdInfo},
        {"set",
         QT_TRANSLATE_NOOP(
             "TervexCli",
             "Записать основной параметр и прочитать его обратно. Имена: logical-number (1-247), "
             "speed (1200-19200), parity (none, odd, even), brightness (max, medium, low или "
             "0-2), device-number (0-65535), year (0-65535), display (три параметра индикатора "
             "через запятую: номера 0-28 или краткие имена, например Ua,Ia,F)."),
         QT_TRANSLATE_NOOP("TervexCli", "ИМЯ ЗНАЧЕНИЕ"), 2, true, nullptr, &TervexCli::cmdSet},
        {"clock",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Прочитать часы устройства и сравнить с часами компьютера."),
         "", 0, true,
         [](QCommandLineParser& p) {
             p.addOption({QStringLiteral("set-now"),
                          tr("Сначала установить часы устройства по часам компьютера.")});
         },
         &TervexCli::cmdClock},
        {"detect",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Найти преобразователь на линии: перебрать скорости, паритеты и "
                           "логические номера. Только читает. Выводит найденные: скорость, "
                           "паритет, номер, ответ."),
         "", 0, true,
         [](QCommandLineParser& p) {
             p.addOption({QStringLiteral("speeds"),
                          tr("Скорости через запятую, по порядку; по умолчанию "
                             "19200,9600,4800,2400,1200."),
                          tr("список")});
             p.addOption({QStringLiteral("parities"),
                          tr("Паритеты через запятую (none, odd, even); по умолчанию все."),
                          tr("список")});
             p.addOption({QStringLiteral("addresses"),
                          tr("Логические номера: n или n-m; по умолчанию 1-247."), tr("номера")});
             p.addOption({QStringLiteral("all"),
                          tr("Не останавливаться на первом найденном: перечислить все.")});
         },
         &TervexCli::cmdDetect},
        {"backup",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Прочитать все настройки прибора в файл (формат файла настроек окна)."),
         QT_TRANSLATE_NOOP("TervexCli", "ФАЙЛ"), 1, true, nullptr, &TervexCli::cmdBackup},
        {"compare",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Сравнить настройки прибора с файлом. Выводит строки: поле, в файле, "
                           "в приборе, differs или same."),
         QT_TRANSLATE_NOOP("TervexCli", "ФАЙЛ"), 1, true, nullptr, &TervexCli::cmdCompare},
        {"restore",
         QT_TRANSLATE_NOOP("TervexCli",
                           "Записать в прибор настройки файла, которые отличаются. Скорость, "
                           "паритет и логический номер записываются последними."),
         QT_TRANSLATE_NOOP("TervexCli", "ФАЙЛ"), 1, true,
         [](QCommandLineParser& p) {
             p.addOption({QStringLiteral("dry-run"),
                          tr("Только показать, что было бы записано: поле, в приборе, в файле.")});
             p.addOption({QStringLiteral("yes"), tr("Записать без вопроса.")});
         },
         &TervexCli::cmdRestore},
    }};

    // Sees only the options that come before the command name.
    QCommandLineParser top;
    top.setApplicationDescription(
        tr("Преобразователь Tervex по Modbus RTU из командной строки: чтение измерений, "
           "параметров и часов, запись основных параметров."));
    // Everything from the command name onwards becomes positional for this parser, so command
    // options such as --format do not make this parse fail. They also mean "read --help" reaches
    // runCommand instead of the top-level help.
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    top.addOption({{QStringLiteral("h"), QStringLiteral("help")}, tr("Показать эту справку.")});
    top.addOption({{QStringLiteral("v"), QStringLiteral("version")}, tr("Показать версию.")});
    addLanguageOption(top);
    addLineOptions(top);
    top.addPositionalArgument(QStringLiteral("command"), tr("Команда (см. ниже)."),
                              tr("команда [параметры]"));
    // Only an unknown or malformed option before the command can fail here.
    if (!top.parse(args))
        return fail(kExitUsage, usageError(top.errorText()));
    const QStringList positional = top.positionalArguments();
    // Top-level help lists every command with the first sentence of its summary, then the exit
    // codes.
    if (top.isSet(QStringLiteral("help"))) {
        out_ << helpOf(top) << '\n' << tr("Команды:") << '\n';
        for (const Spec& s : specs) {
            // section() keeps the text before the first full stop, and the full stop is added
            // back; for `set` this gives "Записать основной параметр и прочитать его обратно.".
            out_ << "  " << QString::fromLatin1(s.name).leftJustified(8) << ' '
                 << tr(s.summary).section(QLatin1Char('.'), 0, 0) << ".\n";
        }
        out_ << '\n'
             << tr("Справка по команде: %1 КОМАНДА --help").arg(QLatin1String(kProgram)) << '\n'
             << tr("Коды выхода: 0 успех, 1 ошибка в аргументах, 2 нет ответа или ошибка порта, "
                   "3 устройство отказало (исключение), 4 ошибка файла.")
             << Qt::endl;
        return kExitOk;
    }
    // With no command, --version prints the version and anything else is a usage error. When a
    // command is given, --version is ignored and the command runs.
    if (positional.isEmpty()) {
        if (!top.isSet(QStringLiteral("version")))
            return fail(kExitUsage, usageError(tr("Команда не задана.")));
        out_ << VersionText() << Qt::endl;
        return kExitOk;
    }
    const QString name = positional.constFirst();
    // Command names match exactly and are case-sensitive.
    for (const Spec& s : specs) {
        if (name == QLatin1String(s.name)) {
            command_ = name;
            return runCommand(s, args);
        }
    }
    return fail(kExitUsage, usageError(tr("Неизвестная команда: %1").arg(name)));
}

// Parses the whole argument list again, program path and command name included, this time with the
// command's own options. Options may then appear anywhere.
int TervexCli::runCommand(const Spec& spec, const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(tr(spec.summary));
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, tr("Показать эту справку.")});
    addLanguageOption(p);
    addLineOptions(p);
    if (spec.options)
        spec.options(p);
    // The command name is declared as the first positional so that it shows in the usage line; it
    // is removed from the list again below.
    p.addPositionalArgument(command_, QString(), command_);
    // One "args" entry serves only the usage line; the real count is checked against
    // positionalCount after parsing.
    if (spec.positionalCount > 0)
        p.addPositionalArgument(QStringLiteral("args"), {}, tr(spec.arguments));
    if (!p.parse(args))
        return fail(kExitUsage, usageError(p.errorText()));
    if (p.isSet(QStringLiteral("help"))) {
        out_ << helpOf(p);
        out_.flush();
        return kExitOk;
    }
    QStringList positional = p.positionalArguments();
    positional.removeFirst();  // the command's name
    // For example, `set speed` has one argument where two are needed and gets "Нужны аргументы:
    // ИМЯ ЗНАЧЕНИЕ"; a command that takes none lists the extra ones.
    if (positional.size() != spec.positionalCount) {
        return fail(
            kExitUsage,
            usageError(spec.positionalCount == 0
                           ? tr("Лишние аргументы: %1").arg(positional.join(QLatin1Char(' ')))
                           : tr("Нужны аргументы: %1").arg(tr(spec.arguments))));
    }
    Context c{p, positional, nullptr};
    if (spec.needsLine) {
        int code = kExitOk;
        // On failure resolveTarget has already printed the error and stored its exit code in
        // `code`.
        const std::optional<LineTarget> target = resolveTarget(p, &code);
        if (!target)
            return code;
        c.link = std::make_unique<CliLink>(*target);
        // Called before the command runs, so anything attached to the engine (main attaches the
        // write journal) sees every exchange. The --ini path is empty when the option is absent.
        if (observer_)
            observer_(c.link->engine(), p.value(QStringLiteral("ini")));
    }
    return (this->*spec.run)(c);
}

// Builds the line settings in layers. An --ini file supplies port, speed and parity, and bad
// stored values only warn and fall back to defaults. Explicit --port, --speed and --parity then
// override, and bad values there are usage errors. Address and timeout come only from options.
std::optional<LineTarget> TervexCli::resolveTarget(const QCommandLineParser& p, int* exitCode) {
    LineTarget t;
    std::optional<IniFile> ini;
    if (p.isSet(QStringLiteral("ini"))) {
        const QString path = p.value(QStringLiteral("ini"));
        // A missing path or a directory both end with the file exit code before anything is read.
        if (!QFileInfo(path).isFile()) {
            *exitCode = fail(kExitFile, tr("Файл настроек не найден: %1").arg(path));
            return std::nullopt;
        }
        ini.emplace(path);
        const QString section = QStringLiteral("Соединение");
        bool ok = true;
        // The window's checks of the stored values, with its messages; a bad value is replaced
        // by its default as there.
        const int port = ini->readInt(section, QStringLiteral("Порт"), 1, &ok);
        if (!ok) {
            *exitCode = fail(kExitFile, tr("Файл настроек не читается: %1").arg(path));
            return std::nullopt;
        }
        t.comNumber = port;
        // Out-of-range port numbers fall back to COM1 with a warning, as do out-of-range values
        // below.
        if (port <= 0 || port > PortSettings::kPortCount) {
            warn(tr("Ошибочный номер порта: COM %1").arg(port));
            t.comNumber = 1;
        }
        t.baud = ini->readInt(section, QStringLiteral("Скорость"), 9600);
        // Only the range is checked here, so a stored value from 600 to 19200 is kept even when it
        // is not one of kLineSpeeds.
        if (t.baud < 600 || t.baud > 19200) {
            warn(tr("Ошибочная скорость порта: %1").arg(t.baud));
            t.baud = 9600;
        }
        t.parity = ini->readInt(section, QStringLiteral("Паритет"), 0);
        if (t.parity < 0 || t.parity > 2) {
            warn(tr("Ошибка в задании контроля четности порта: %1").arg(t.parity));
            t.parity = 0;
        }
    }

    // Accepted forms: "COM3", "com3" or "3" select port 3; any text containing '/' is used as a
    // device path; anything else is a usage error.
    if (p.isSet(QStringLiteral("port"))) {
        const QString port = p.value(QStringLiteral("port")).trimmed();
        static const QRegularExpression com(QStringLiteral("^(?:COM)?(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = com.match(port);
        if (m.hasMatch()) {
            // The digits must name a port from 1 to kPortCount; "COM0" is refused here rather than
            // being replaced by a default.
            const std::optional<int> n = wholeNumber(m.captured(1), 1, PortSettings::kPortCount);
            if (!n) {
                *exitCode = fail(
                    kExitUsage, usageError(tr("Ошибочный номер порта: COM %1").arg(m.captured(1))));
                return std::nullopt;
            }
            t.comNumber = *n;
        } else if (port.contains(QLatin1Char('/'))) {
            t.comNumber = 1;
            t.devicePath = port;
        } else {
            *exitCode = fail(kExitUsage, usageError(tr("Порт задаётся как COMn, номер или путь к "
                                                       "устройству: %1")
                                                        .arg(port)));
            return std::nullopt;
        }
    }
    // A COM number becomes a device path, with [Порты] entries from the ini file consulted first.
    // Without --ini no override is offered.
    if (t.devicePath.isEmpty()) {
        t.devicePath = ComDevicePath(
            t.comNumber, [&ini](int n) { return ini ? ini->portOverride(n) : QString(); });
    }

    if (p.isSet(QStringLiteral("speed"))) {
        const QString text = p.value(QStringLiteral("speed"));
        // The text must parse and also be one of kLineSpeeds, so "38400" and "9601" are both
        // refused.
        const std::optional<int> baud = wholeNumber(text, 1, 1000000);
        if (!baud ||
            std::find(kLineSpeeds.begin(), kLineSpeeds.end(), *baud) == kLineSpeeds.end()) {
            *exitCode = fail(kExitUsage, usageError(tr("Ошибочная скорость порта: %1").arg(text)));
            return std::nullopt;
        }
        t.baud = *baud;
    }
    if (p.isSet(QStringLiteral("parity"))) {
        const QString text = p.value(QStringLiteral("parity"));
        // Accepts none, odd or even, the device's own parity texts, or 0 to 2.
        t.parity = itemOf(text, kParityWords, PortSettings::kParityItems);
        if (t.parity < 0) {
            *exitCode =
                fail(kExitUsage,
                     usageError(tr("Ошибка в задании контроля четности порта: %1").arg(text)));
            return std::nullopt;
        }
    }
    const QString address = p.value(QStringLiteral("address"));
    // The empty check catches an explicitly empty "--address=". The accepted range, 1 to 247, is
    // enforced by CheckLogicalNumber.
    if (address.isEmpty() || CheckLogicalNumber(address) != LogicalNumberCheck::Accept) {
        *exitCode = fail(kExitUsage, usageError(QCoreApplication::translate(
                                         "PortSettings", kLogicalNumberRangeMessage)));
        return std::nullopt;
    }
    t.address = address.toInt();
    const std::optional<int> timeout =
        wholeNumber(p.value(QStringLiteral("timeout")), kMinTimeoutMs, kMaxTimeoutMs);
    if (!timeout) {
        *exitCode = fail(kExitUsage, usageError(tr("Время ожидания должно быть от %1 до %2 мс")
                                                    .arg(kMinTimeoutMs)
                                                    .arg(kMaxTimeoutMs)));
        return std::nullopt;
    }
    t.timeoutMs = *timeout;
    return t;
}

// A Modbus exception from the device maps to exit 3; every other failure (no reply, port error,
// bad reply) maps to exit 2.
int TervexCli::linkFailure(const Outcome& o) {
    const int code = o.failure == Failure::Exception ? kExitRefused : kExitLink;
    return fail(code, o.message);
}

// ---- read ----------------------------------------------------------------------------------

int TervexCli::cmdRead(Context& c) {
    // The format is checked before any exchange, so a bad --format never touches the line.
    const QString format = c.parser.value(QStringLiteral("format"));
    if (format != QLatin1String("table") && format != QLatin1String("csv") &&
        format != QLatin1String("json"))
        return fail(kExitUsage, usageError(tr("Неизвестный вид вывода: %1").arg(format)));
    // One read of the whole measured block; all three output formats decode it from the same
    // bytes.
    const Outcome o =
        c.link->read(RequestCode::MeasuredBlock, reg::MeasuredBlock, kMeasuredBlockRegisters);
    if (!o.ok())
        return linkFailure(o);
    // The time stamp is taken after the reply arrives.
    const QDateTime time = now_();
    const QByteArray data = dataOf(o);
    const quint8* block = bytes(data);

    if (format == QLatin1String("csv")) {
        // A header line followed by one row, in the same form as the poll log, so the output can
        // start a log file.
        out_ << QString::fromUtf8(MeasurementLog::HeaderLine())
             << QString::fromUtf8(MeasurementLog::MeasuredRow(time, block));
    } else if (format == QLatin1String("json")) {
        QJsonArray values;
        for (int k = 0; k < kParameterCount; ++k) {
            const MeasuredFloat v = FloatAt(block, k);
            QJsonObject item;
            item[QStringLiteral("index")] = k;
            item[QStringLiteral("name")] = ShortName(k);
            item[QStringLiteral("text")] = ItemText(k);
            item[QStringLiteral("unit")] = UnitSymbol(k);
            // As many decimals as the page shows; a value that is no number is null.
            if (v.noInfo || !std::isfinite(v.value))
                item[QStringLiteral("value")] = QJsonValue::Null;
            else
                item[QStringLiteral("value")] =
                    QString::number(double(v.value), 'f', MeasuredDecimals(k)).toDouble();
            // Kept next to value so that a null caused by the device's no-information mark can be
            // told apart from a value that is not a finite number.
            item[QStringLiteral("noInformation")] = v.noInfo;
            values.append(item);
        }
        QJsonObject doc;
        doc[QStringLiteral("time")] = QString::fromLatin1(MeasurementLog::TimeText(time));
        // The address the request was sent to, from the resolved target.
        doc[QStringLiteral("address")] = c.link->target().address;
        doc[QStringLiteral("values")] = values;
        out_ << QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
    } else {
        // Fixed-width columns: name padded to 4, value right-aligned in 16, unit padded to 3, then
        // the device's text.
        for (int k = 0; k < kParameterCount; ++k) {
            const MeasuredFloat v = FloatAt(block, k);
            out_
                << ShortName(k).leftJustified(4) << ' '
                << FormatMeasured(double(v.value), v.noInfo, MeasuredDecimals(k)).rightJustified(16)
                << ' ' << UnitSymbol(k).leftJustified(3) << ' ' << ItemText(k) << '\n';
        }
    }
    out_.flush();
    return kExitOk;
}

// ---- poll ----------------------------------------------------------------------------------

bool TervexCli::waitFor(int ms) {
    // Returns false when a stop was requested before or during the wait. ms of 0 skips the loop
    // but still checks stop_.
    if (stop_)
        return false;
    if (ms > 0) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        // Published so that requestStop can quit this loop early; it is cleared right after exec
        // so it never points at a destroyed loop.
        waitLoop_ = &loop;
        loop.exec();
        waitLoop_ = nullptr;
    }
    return !stop_;
}

int TervexCli::cmdPoll(Context& c) {
    // Both options are required; there is no default period or log file.
    if (!c.parser.isSet(QStringLiteral("period")) || !c.parser.isSet(QStringLiteral("csv")))
        return fail(kExitUsage, usageError(tr("Нужны --period и --csv")));
    const std::optional<int> period =
        wholeNumber(c.parser.value(QStringLiteral("period")), 1, kMaxPeriodMs);
    if (!period)
        return fail(kExitUsage,
                    usageError(tr("Период должен быть от 1 до %1 мс").arg(kMaxPeriodMs)));
    std::optional<int> count;
    if (c.parser.isSet(QStringLiteral("count"))) {
        // The upper bound keeps the count inside int.
        count = wholeNumber(c.parser.value(QStringLiteral("count")), 1, 2000000000);
        if (!count)
            return fail(kExitUsage, usageError(tr("Число опросов должно быть целым больше 0")));
    }
    const QString path = c.parser.value(QStringLiteral("csv"));
    // "-" sends the log to stdout: the header is written once here and each row is stamped with
    // now_. Otherwise MeasurementLog writes to the file.
    const bool toStdout = path == QLatin1String("-");
    MeasurementLog log;
    if (toStdout) {
        out_ << QString::fromUtf8(MeasurementLog::HeaderLine());
        out_.flush();
    } else if (!log.open(path)) {
        return fail(kExitFile, log.errorString());
    }

    int result = kExitOk;
    QElapsedTimer clock;
    // Without --count the loop ends only on a stop, a port failure or a file error.
    for (int done = 0; !count || done < *count; ++done) {
        // The wait is the period minus the time since the previous exchange started. With period
        // 1000 and a 300 ms exchange it waits 700 ms; an exchange slower than the period gives 0,
        // so the next poll starts at once. There is no wait before the first poll.
        if (done > 0 && !waitFor(int(std::max<qint64>(0, *period - clock.elapsed()))))
            break;
        clock.start();
        const Outcome o =
            c.link->read(RequestCode::MeasuredBlock, reg::MeasuredBlock, kMeasuredBlockRegisters);
        // A port failure ends the poll at once with exit 2, because no further exchange can
        // succeed.
        if (o.failure == Failure::Port)
            return linkFailure(o);
        if (!o.ok()) {
            // One missed block does not end a log; the status says that something was missed.
            result = linkFailure(o);
            continue;
        }
        const QByteArray data = dataOf(o);
        if (toStdout) {
            out_ << QString::fromUtf8(MeasurementLog::MeasuredRow(now_(), bytes(data)));
            out_.flush();
        } else if (!log.appendMeasuredBlock(data)) {
            return fail(kExitFile, log.errorString());
        }
        // Checked after the row is written, so a stop that arrives during an exchange still ends
        // the log with a whole row.
        if (stop_)
            break;
    }
    return result;
}

// ---- info ----------------------------------------------------------------------------------

namespace {

struct DeviceSettings {
    // Both fields hold register data without the reply header, as dataOf gives it.
    QByteArray main;     // data area of the main parameter block
    QByteArray display;  // of the displayed-parameter block
};

QString speedText(quint16 word) {
    // A word that SpeedOfItem does not know prints as "#" and the raw word, e.g. "#7".
    const int baud = SpeedOfItem(word);
    return baud > 0 ? QString::number(baud) : QStringLiteral("#%1").arg(word);
}

QString listText(const QStringList& words, quint16 word) {
    // Out-of-range words print as "#n" instead of indexing past the list.
    return word < words.size() ? words[word] : QStringLiteral("#%1").arg(word);
}

// A setting's value as `info` prints it and `set` takes it.
QString settingValue(Setting s, const DeviceSettings& d) {
    const quint8* m = bytes(d.main);
    // Each case reads its word from the main block, except Display, which decodes the
    // displayed-parameter block.
    switch (s) {
        case Setting::LogicalNumber:
            return QString::number(WordAt(m, int(MainWord::LogicalNumber)));
        case Setting::Speed:
            return speedText(WordAt(m, int(MainWord::Speed)));
        case Setting::Parity:
            return listText(kParityWords, WordAt(m, int(MainWord::Parity)));
        case Setting::Brightness:
            return listText(kBrightnessWords, WordAt(m, int(MainWord::Brightness)));
        case Setting::DeviceNumber:
            return QString::number(WordAt(m, int(MainWord::DeviceNumber)));
        case Setting::Year:
            return QString::number(WordAt(m, int(MainWord::Year)));
        case Setting::Display: {
            // An undecodable display block gives an empty string. A line whose code is not a known
            // item shows "#" and its code.
            const std::optional<IndicatorSetup> setup =
                DecodeDisplayedParameterBlock(bytes(d.display), int(d.display.size()));
            QStringList names;
            if (setup) {
                for (const IndicatorLineSetup& line : *setup)
                    names << (line.item() >= 0 ? line.name : QStringLiteral("#%1").arg(line.code));
            }
            return names.join(QLatin1Char(','));
        }
    }
    // Reached only for a value outside the enum.
    return {};
}

// Reverse lookup in kSettings; it gives an empty name for a Setting that is not listed there.
const char* settingName(Setting s) {
    for (const SettingName& n : kSettings) {
        if (n.setting == s)
            return n.name;
    }
    return "";
}

}  // namespace

namespace {

// Reads the main block, then the displayed-parameter block, stopping at the first failure. Each
// field is filled only by a successful read, and the second read's outcome is returned, so ok()
// means both blocks are present.
Outcome readSettings(CliLink& link, DeviceSettings* d) {
    Outcome o = link.read(RequestCode::MainParameters, reg::MainParameters, kMainParameterWords);
    if (!o.ok())
        return o;
    d->main = dataOf(o);
    o = link.read(RequestCode::IndicatorSetup, reg::IndicatorSetup, kDisplayedParameterWords);
    if (o.ok())
        d->display = dataOf(o);
    return o;
}

// Writes one line as name, tab, value, and a third tab-separated column only when text is not
// empty.
void printLine(QTextStream& out, const QString& name, const QString& value,
               const QString& text = {}) {
    out << name << '\t' << value;
    if (!text.isEmpty())
        out << '\t' << text;
    out << '\n';
}

}  // namespace

// Prints one tab-separated line per setting, using the same text for speed, parity, brightness and
// display that `set` takes.
int TervexCli::cmdInfo(Context& c) {
    DeviceSettings d;
    const Outcome o = readSettings(*c.link, &d);
    if (!o.ok())
        return linkFailure(o);
    const std::optional<MainParameters> m =
        DecodeMainParameterBlock(bytes(d.main), int(d.main.size()));
    const std::optional<IndicatorSetup> setup =
        DecodeDisplayedParameterBlock(bytes(d.display), int(d.display.size()));
    // Blocks that read but do not decode are reported as a receive error with exit 2.
    if (!m || !setup)
        return fail(kExitLink, LinkEngine::tr(linktext::kReceiveError));
    const quint8* w = bytes(d.main);
    const quint16 brightness = WordAt(w, int(MainWord::Brightness));
    const quint16 parity = WordAt(w, int(MainWord::Parity));
    printLine(out_, QStringLiteral("program-version"), m->versPrg);
    printLine(out_, QStringLiteral("parameter-count"), m->numMeasureParam);
    printLine(out_, QStringLiteral("logical-number"), m->readLog);
    printLine(out_, QStringLiteral("speed"), settingValue(Setting::Speed, d));
    // The third column is the device's own parity text when the stored word indexes the list,
    // otherwise empty.
    printLine(out_, QStringLiteral("parity"), settingValue(Setting::Parity, d),
              parity < PortSettings::kParityItems.size() ? PortSettings::kParityItems[parity]
                                                         : QString());
    printLine(out_, QStringLiteral("brightness"), settingValue(Setting::Brightness, d),
              brightness < kBrightnessItems.size() ? kBrightnessItems[brightness] : QString());
    printLine(out_, QStringLiteral("device-number"), m->numDev);
    printLine(out_, QStringLiteral("year"), m->readYear);
    // A zero scheme word prints as 3 and any other word as 2, followed by the decoded scheme text.
    printLine(out_, QStringLiteral("scheme"),
              QString::number(WordAt(w, int(MainWord::Scheme)) == 0 ? 3 : 2), m->schInp);
    printLine(out_, QStringLiteral("variant"), QString::number(WordAt(w, int(MainWord::Variant))),
              m->versDev);
    printLine(out_, QStringLiteral("display"), settingValue(Setting::Display, d));
    // One line per indicator line, numbered from 1: parameter code, item text (empty for an
    // unknown code), scale as 10^exponent, and unit.
    for (int i = 0; i < kIndicatorLines; ++i) {
        const IndicatorLineSetup& line = (*setup)[size_t(i)];
        printLine(out_, QStringLiteral("line%1").arg(i + 1), QString::number(line.code),
                  QStringList{line.item() >= 0 ? ItemText(line.item()) : QString(),
                              QStringLiteral("10^%1").arg(line.exponent), line.unit}
                      .join(QLatin1Char('\t')));
    }
    out_.flush();
    return kExitOk;
}

// ---- set -----------------------------------------------------------------------------------

int TervexCli::cmdSet(Context& c) {
    // runCommand has already checked that exactly two positionals are present, so both at() calls
    // are in range.
    const QString name = c.positional.at(0);
    const QString text = c.positional.at(1);
    std::optional<Setting> setting;
    for (const SettingName& n : kSettings) {
        if (name == QLatin1String(n.name))
            setting = n.setting;
    }
    if (!setting) {
        QStringList names;
        for (const SettingName& n : kSettings)
            names << QLatin1String(n.name);
        return fail(kExitUsage, usageError(tr("Неизвестный параметр: %1 (есть: %2)")
                                               .arg(name, names.join(QStringLiteral(", ")))));
    }

    // The page's checks, with its messages.
    WriteValue value =
        WriteValue::refuse(QCoreApplication::translate("MessageBox", kIncorrectInformation));
    std::array<quint16, kIndicatorLines> displayWords{};
    quint16 reg = 0;
    switch (*setting) {
        case Setting::LogicalNumber:
            value = LogicalNumberValue(text.trimmed());
            reg = MainWordAddress(MainWord::LogicalNumber);
            break;
        case Setting::Speed: {
            // The text must equal one of kBaudItems exactly (after trimming); SpeedValue checks
            // the resulting index.
            const qsizetype item = PortSettings::kBaudItems.indexOf(text.trimmed());
            value = SpeedValue(int(item));
            reg = MainWordAddress(MainWord::Speed);
            break;
        }
        case Setting::Parity:
            // Parity is checked against three choices, matching kParityWords.
            value = SelectionValue(itemOf(text, kParityWords, PortSettings::kParityItems), 3);
            reg = MainWordAddress(MainWord::Parity);
            break;
        case Setting::Brightness:
            value = SelectionValue(itemOf(text, kBrightnessWords, kBrightnessItems),
                                   int(kBrightnessItems.size()));
            reg = MainWordAddress(MainWord::Brightness);
            break;
        case Setting::DeviceNumber:
            value = RegisterWordValue(text.trimmed());
            reg = MainWordAddress(MainWord::DeviceNumber);
            break;
        case Setting::Year:
            value = RegisterWordValue(text.trimmed());
            reg = MainWordAddress(MainWord::Year);
            break;
        case Setting::Display: {
            const QStringList parts = text.split(QLatin1Char(','));
            // All three items start at -1, so a wrong number of parts, as in "Ua,Ia", leaves every
            // item refused.
            std::array<int, kIndicatorLines> items{-1, -1, -1};
            if (parts.size() == kIndicatorLines) {
                for (int i = 0; i < kIndicatorLines; ++i)
                    items[size_t(i)] = parameterOf(parts[i]);
            }
            if (const auto words = DisplayedParameterWords(items)) {
                displayWords = *words;
                // Marks the value as accepted so the check below passes; the words actually
                // written are displayWords.
                value = WriteValue::send(0);
            }
            reg = reg::IndicatorSetup;
            break;
        }
    }
    // Every refusal happens before any exchange, so a bad value never touches the device.
    if (!value.word)
        return fail(kExitUsage, usageError(value.refusal));

    CliLink& link = *c.link;
    DeviceSettings before;
    // The read before the write gives the journal its before value and checks that the device
    // answers with these line settings.
    Outcome o = readSettings(link, &before);
    if (!o.ok())
        return linkFailure(o);

    WriteEntry entry;
    entry.device = link.target().devicePath;
    entry.address = link.target().address;
    entry.name = name;
    entry.reg = reg;
    entry.before = settingValue(*setting, before);
    if (*setting == Setting::Display) {
        entry.words = QList<quint16>(displayWords.begin(), displayWords.end());
        entry.time = now_();
        // The display goes out as a three-word block write; every other setting goes out as a
        // single-register write.
        o = link.writeBlock(reg, displayWords.data(), kIndicatorLines);
    } else {
        entry.words = {*value.word};
        entry.time = now_();
        o = link.write06(reg, *value.word);
    }
    // Set from the write's own outcome. A failed write is still journalled, with the link's
    // message.
    entry.confirmed = o.ok();
    if (!o.ok()) {
        entry.failure = o.message;
        if (journal_)
            journal_(entry);
        return linkFailure(o);
    }

    // The device answers at its new number, speed or parity once it has confirmed them.
    QString lineError;
    bool lineOk = true;
    // Once a new logical number, speed or parity is confirmed, the device answers only at the new
    // value, so the link switches before reading back; otherwise the read-back would go
    // unanswered.
    if (*setting == Setting::LogicalNumber)
        link.setAddress(*value.word);
    else if (*setting == Setting::Speed)
        lineOk = link.setLine(SpeedOfItem(*value.word), link.target().parity, &lineError);
    else if (*setting == Setting::Parity)
        lineOk = link.setLine(link.target().baud, *value.word, &lineError);

    DeviceSettings after;
    // A failed line switch is turned into a port failure carrying lineError, so it is handled like
    // a failed read-back.
    o = lineOk ? readSettings(link, &after) : Outcome{Failure::Port, {}, 0, lineError};
    if (o.ok())
        entry.after = settingValue(*setting, after);
    else
        entry.failure = tr("Запись подтверждена, обратное чтение не удалось: %1").arg(o.message);
    bool kept = false;
    if (o.ok() && *setting == Setting::Display) {
        QByteArray expected;
        for (quint16 w : displayWords)
            expected.append(char(w >> 8)).append(char(w & 0xFF));
        // Each written word is laid out high byte first and compared with the start of the
        // read-back block; word 0x0102 must read back as bytes 01 02.
        kept = after.display.left(expected.size()) == expected;
    } else if (o.ok()) {
        // Reads back the same main-block word that was written, located from reg relative to the
        // block's start address.
        kept = WordAt(bytes(after.main), (reg - reg::MainParameters) / 2) == *value.word;
    }
    // The write was confirmed but the device holds a different value; the journal and the error
    // both show what it holds.
    if (o.ok() && !kept)
        entry.failure = tr("Устройство сохранило другое значение: %1").arg(entry.after);
    if (journal_)
        journal_(entry);
    // A failed read-back keeps its own exit code, while a changed value is a refusal with exit 3.
    if (!o.ok())
        return fail(o.failure == Failure::Exception ? kExitRefused : kExitLink, entry.failure);
    if (!kept)
        return fail(kExitRefused, entry.failure);
    // Prints the value as read back from the device, not as typed.
    printLine(out_, QLatin1String(settingName(*setting)), entry.after);
    out_.flush();
    return kExitOk;
}

// ---- clock ---------------------------------------------------------------------------------

int TervexCli::cmdClock(Context& c) {
    CliLink& link = *c.link;
    // --set-now writes the clock first and journals that write, then goes on to the normal read
    // and comparison.
    if (c.parser.isSet(QStringLiteral("set-now"))) {
        // One reading of the computer clock is used for the encoded words, the journal time and
        // the journalled value alike.
        const QDateTime t = now_();
        const std::array<quint16, deviceclock::kWriteWords> words = deviceclock::EncodeClockBlock(
            t.time().second(), t.time().minute(), t.time().hour(), t.date());
        WriteEntry entry;
        entry.time = t;
        entry.device = link.target().devicePath;
        entry.address = link.target().address;
        entry.name = QStringLiteral("clock");
        entry.reg = reg::Clock;
        entry.words = QList<quint16>(words.begin(), words.end());
        entry.after = t.toString(Qt::ISODate);
        const Outcome o = link.writeBlock(reg::Clock, words.data(), deviceclock::kWriteWords);
        entry.confirmed = o.ok();
        if (!o.ok())
            entry.failure = o.message;
        if (journal_)
            journal_(entry);
        if (!o.ok())
            return linkFailure(o);
    }
    // The read runs with or without --set-now, so a write is followed by a check of what the
    // device now shows.
    const Outcome o = link.read(RequestCode::ClockRead, reg::Clock, deviceclock::kReadWords);
    if (!o.ok())
        return linkFailure(o);
    // Taken after the reply, so the offset does not include the exchange time.
    const QDateTime computer = now_();
    const QByteArray data = dataOf(o);
    const deviceclock::ClockWords w = deviceclock::DecodeClockBlock(bytes(data));
    // Null when the device's date is not a valid date; the raw clock text is printed instead.
    const std::optional<QDateTime> device = deviceclock::DeviceWallClock(w);
    const std::optional<deviceclock::ClockDifference> diff =
        deviceclock::DifferenceFrom(computer, w);
    printLine(out_, QStringLiteral("device"),
              // The device keeps no time zone: its reading is shown without one.
              device ? device->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                     : deviceclock::DeviceClockText(w),
              deviceclock::DeviceClockText(w));
    printLine(out_, QStringLiteral("computer"),
              computer.toOffsetFromUtc(computer.offsetFromUtc()).toString(Qt::ISODate));
    if (device && diff) {
        // Both as wall-clock readings, as the window compares them; the sign says which is
        // ahead: positive when the device is.
        const QDateTime wallComputer(computer.date(), computer.time());
        const QDateTime wallDevice(device->date(), device->time());
        // Seconds from computer to device as wall-clock times: with the computer at 12:00:00 and
        // the device at 12:00:05 this prints 5.
        const qint64 ahead = wallComputer.secsTo(wallDevice);
        printLine(out_, QStringLiteral("offset-seconds"), QString::number(ahead),
                  deviceclock::DifferenceText(*diff));
    }
    out_.flush();
    // The lines above are already printed; an invalid device date still ends with exit 3.
    if (!device)
        return fail(kExitRefused, tr("Часы устройства показывают неверную дату: %1")
                                      .arg(deviceclock::DeviceClockText(w)));
    return kExitOk;
}

// ---- detect -------------------------------------------------------------------------------

namespace {

// A comma-separated list, each item through `one`; nullopt when an item is refused.
std::optional<QList<int>> listOf(const QString& text,
                                 const std::function<int(const QString&)>& one) {
    QList<int> values;
    // Empty items are skipped, so "19200,,9600," gives two speeds.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int v = one(item.trimmed());
        if (v < 0)
            return std::nullopt;
        values << v;
    }
    // A list with no items, such as ",", is refused like a bad item.
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

// The kind of answer a scan hit got, as printed in the last column of detect's output; exception
// hits carry the exception code.
QString hitKind(const scan::Hit& h) {
    switch (h.kind) {
        case scan::HitKind::Reply:
            return QStringLiteral("reply");
        case scan::HitKind::Exception:
            return QStringLiteral("exception-%1").arg(h.exceptionCode);
        case scan::HitKind::ChecksumError:
            return QStringLiteral("checksum-error");
    }
    return {};
}

}  // namespace

// Options not given keep the defaults of scan::Options; the help gives them as 19200 down to 1200,
// all parities and addresses 1 to 247.
int TervexCli::cmdDetect(Context& c) {
    scan::Options o;
    const QCommandLineParser& p = c.parser;
    if (p.isSet(QStringLiteral("speeds"))) {
        // 38400 too: a device may have been set to it by another tool.
        const auto speeds = listOf(p.value(QStringLiteral("speeds")), [](const QString& t) {
            // Same check as --speed, with 38400 also accepted.
            const std::optional<int> v = wholeNumber(t, 1, 1000000);
            return v && (*v == 38400 ||
                         std::find(kLineSpeeds.begin(), kLineSpeeds.end(), *v) != kLineSpeeds.end())
                       ? *v
                       : -1;
        });
        if (!speeds)
            return fail(
                kExitUsage,
                usageError(
                    tr("Ошибочная скорость порта: %1").arg(p.value(QStringLiteral("speeds")))));
        o.speeds = *speeds;
    }
    if (p.isSet(QStringLiteral("parities"))) {
        const auto parities = listOf(p.value(QStringLiteral("parities")), [](const QString& t) {
            return itemOf(t, kParityWords, PortSettings::kParityItems);
        });
        if (!parities)
            return fail(kExitUsage, usageError(tr("Ошибка в задании контроля четности порта: %1")
                                                   .arg(p.value(QStringLiteral("parities")))));
        o.parities = *parities;
    }
    if (p.isSet(QStringLiteral("addresses"))) {
        const QString text = p.value(QStringLiteral("addresses")).trimmed();
        // "5" gives first = last = 5 and "10-20" gives 10 to 20. "1-2-3", "20-10" and "-5" are
        // refused; "-5" splits into an empty first end, which does not parse.
        const QStringList ends = text.split(QLatin1Char('-'));
        const std::optional<int> first = wholeNumber(ends.value(0), 1, 247);
        const std::optional<int> last = wholeNumber(ends.value(ends.size() - 1), 1, 247);
        if (ends.size() > 2 || !first || !last || *last < *first)
            return fail(kExitUsage,
                        usageError(tr("Логические номера задаются как n или n-m в пределах "
                                      "1-247: %1")
                                       .arg(text)));
        o.firstAddress = *first;
        o.lastAddress = *last;
        // The factory address first when it is in the range; otherwise the range in order.
        o.firstAddresses = *first <= 1 ? QList<int>{1} : QList<int>{*first};
    }
    o.findAll = p.isSet(QStringLiteral("all"));

    // The scanner drives the link's port and clock directly rather than going through the link's
    // requests.
    DeviceScanner scanner(c.link->port(), c.link->clock());
    QEventLoop loop;
    QObject::connect(&scanner, &DeviceScanner::finished, &loop, &QEventLoop::quit);
    // Lets requestStop cancel the scan while the loop below runs.
    cancel_ = [&scanner] { scanner.cancel(); };
    // The loop is entered only when the scan started, is still running and no stop was requested,
    // so a scan that ends inside start() cannot leave the loop waiting forever.
    if (scanner.start(o) && scanner.running() && !stop_)
        loop.exec();
    // Covers a stop that arrived before the loop was entered.
    if (scanner.running())
        scanner.cancel();
    // Cleared before the scanner goes out of scope, because the lambda holds a reference to it.
    cancel_ = nullptr;

    const scan::Outcome& outcome = scanner.outcome();
    // Speed and parity pairs the scan could not try are reported as warnings and do not change the
    // exit status.
    for (const scan::Skipped& skipped : outcome.skipped) {
        warn(tr("не проверено: %1 бод, паритет %2: %3")
                 .arg(skipped.baud)
                 .arg(kParityWords.value(skipped.parity), skipped.reason));
    }
    for (const scan::Hit& h : outcome.hits) {
        QStringList cells{QString::number(h.baud), kParityWords.value(h.parity),
                          QString::number(h.address), hitKind(h)};
        // A plain reply that carries enough words gets one more column with the device number.
        if (h.kind == scan::HitKind::Reply && h.words.size() > int(MainWord::DeviceNumber))
            cells << QString::number(h.words[int(MainWord::DeviceNumber)]);
        out_ << cells.join(QLatin1Char('\t')) << '\n';
    }
    out_.flush();
    // Exit 0 only when the scan ended with Found; otherwise exit 2 with the scan's message, or
    // "Прибор не найден" when it has none.
    if (outcome.end == scan::End::Found)
        return kExitOk;
    return fail(kExitLink, outcome.message.isEmpty() ? tr("Прибор не найден") : outcome.message);
}

// ---- backup, compare, restore --------------------------------------------------------------

struct TervexCli::DeviceRead {
    // kExitOk when the read succeeded; otherwise the exit code `fail` should use with `message`.
    int status = kExitOk;
    QString message;
    devicesettings::Settings settings;
};

namespace {

// How a transfer went wrong: a refusal by the device is told apart from a silent line.
struct TransferWatch {
    // Set by any exception reply during the watch's lifetime, not only the last one.
    bool exception = false;
    QList<QMetaObject::Connection> connections;

    explicit TransferWatch(LinkEngine& engine) {
        connections << QObject::connect(&engine, &LinkEngine::exceptionReply, &engine,
                                        [this](quint8, const QString&) { exception = true; });
    }
    // The connections capture `this`, so they must not outlive the watch.
    ~TransferWatch() {
        for (const QMetaObject::Connection& c : connections)
            QObject::disconnect(c);
    }
    // A failed transfer with any exception reply maps to exit 3; otherwise the line is taken to
    // have failed, exit 2.
    int status() const { return exception ? kExitRefused : kExitLink; }
};

// Runs one read or restore of `transfer` to its end; `start` begins it.
SettingsTransfer::Result runTransfer(SettingsTransfer& transfer, CliLink& link,
                                     const std::function<bool()>& start,
                                     std::function<void()>& cancel) {
    // Result of the transfer's finished signal; when start() fails it stays at its defaults except
    // for ok and message.
    SettingsTransfer::Result result;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&transfer, &SettingsTransfer::finished, &loop,
                     [&](const SettingsTransfer::Result& r) {
                         result = r;
                         // `finished` covers a transfer that ends inside start(): the loop is then
                         // never entered.
                         finished = true;
                         loop.quit();
                     });
    // A written speed, parity or logical number: the link follows, as the window does.
    QObject::connect(&transfer, &SettingsTransfer::linkSettingsChanged, &loop,
                     [&link](int baud, int parity, int address) {
                         // The link follows a speed, parity or logical number written during the
                         // transfer, so later requests in the same transfer reach the device.
                         link.noteLine(baud, parity);
                         link.setAddress(address);
                     });
    // `cancel` is the caller's cancel_, so requestStop reaches this transfer. It is cleared before
    // returning because the transfer lives in the caller's scope.
    cancel = [&transfer] { transfer.cancel(); };
    if (!start()) {
        // start() returns false when the transfer is already busy.
        result.ok = false;
        result.message = TervexCli::tr("Обмен с прибором уже идёт");
    } else if (!finished) {
        loop.exec();
    }
    cancel = nullptr;
    return result;
}

// Gives the keys used for restore's output lines and its journal entry names; Item::None gets an
// empty key.
QString itemKey(devicesettings::Item item) {
    using devicesettings::Item;
    switch (item) {
        case Item::DisplayedParameters:
            return QStringLiteral("display");
        case Item::Brightness:
            return QStringLiteral("brightness");
        case Item::Year:
            return QStringLiteral("year");
        case Item::Ratios:
            return QStringLiteral("ratios");
        case Item::RemoteIndicator:
            return QStringLiteral("remote-indicator");
        case Item::Speed:
            return QStringLiteral("speed");
        case Item::Parity:
            return QStringLiteral("parity");
        case Item::LogicalNumber:
            return QStringLiteral("logical-number");
        case Item::None:
            break;
    }
    return {};
}

}  // namespace

// Reads all settings through a SettingsTransfer at the target's address, using the TransferWatch
// to tell a device refusal from a silent line.
TervexCli::DeviceRead TervexCli::readDevice(CliLink& link) {
    SettingsTransfer transfer(&link.engine());
    transfer.setAddress(link.target().address);
    TransferWatch watch(link.engine());
    const SettingsTransfer::Result r = runTransfer(
        transfer, link, [&transfer] { return transfer.read(); }, cancel_);
    DeviceRead d;
    // Copied even on failure; callers look only at status first.
    d.settings = r.settings;
    if (!r.ok) {
        d.status = watch.status();
        d.message = r.message;
    }
    return d;
}

// The destination is checked before the device is read, so a bad path does not cost a full read. A
// directory is refused, as is a path whose parent directory does not exist.
int TervexCli::cmdBackup(Context& c) {
    const QString path = c.positional.at(0);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists() || info.isDir())
        return fail(kExitFile, tr("Файл не может быть записан: %1").arg(path));
    const DeviceRead d = readDevice(*c.link);
    if (d.status != kExitOk)
        return fail(d.status, d.message);
    QString error;
    // Any save error, with its message from SaveFile, maps to the file exit code.
    if (!devicesettings::SaveFile(d.settings, path, &error))
        return fail(kExitFile, error);
    return kExitOk;
}

// The file is loaded first, so a bad file ends with exit 4 before the line is used.
int TervexCli::cmdCompare(Context& c) {
    QString error;
    const std::optional<devicesettings::Settings> file =
        devicesettings::LoadFile(c.positional.at(0), &error);
    if (!file)
        return fail(kExitFile, error);
    const DeviceRead d = readDevice(*c.link);
    if (d.status != kExitOk)
        return fail(d.status, d.message);
    // One row per compared field: field, file value, device value, differs or same.
    for (const devicesettings::Row& r : devicesettings::Compare(*file, d.settings)) {
        out_ << r.field << '\t' << r.fileValue << '\t' << r.deviceValue << '\t'
             << (r.differs ? "differs" : "same") << '\n';
    }
    out_.flush();
    return kExitOk;
}

// Loads the file, reads the device, and compares them. ItemsToWrite then picks the items with
// differences in their write order; the summary says speed, parity and logical number go last.
// After confirmation the items are written in one transfer.
int TervexCli::cmdRestore(Context& c) {
    const bool dryRun = c.parser.isSet(QStringLiteral("dry-run"));
    const bool yes = c.parser.isSet(QStringLiteral("yes"));
    // The two are refused together before the file or the device is touched.
    if (dryRun && yes)
        return fail(kExitUsage, usageError(tr("--dry-run и --yes вместе не имеют смысла")));
    QString error;
    const QString path = c.positional.at(0);
    const std::optional<devicesettings::Settings> file = devicesettings::LoadFile(path, &error);
    if (!file)
        return fail(kExitFile, error);

    CliLink& link = *c.link;
    const DeviceRead d = readDevice(link);
    if (d.status != kExitOk)
        return fail(d.status, d.message);
    const QList<devicesettings::Row> rows = devicesettings::Compare(*file, d.settings);
    const QList<devicesettings::Item> items = devicesettings::ItemsToWrite(rows);
    // The differing rows of one item, used both for the dry-run listing and for the journal's
    // before and after texts.
    auto rowsOf = [&rows](devicesettings::Item item) {
        QList<devicesettings::Row> of;
        for (const devicesettings::Row& r : rows) {
            if (r.item == item && r.differs)
                of << r;
        }
        return of;
    };

    // A dry run asks nothing and writes and journals nothing. Its columns are field, device value,
    // then file value, the reverse of compare's order.
    if (dryRun) {
        for (devicesettings::Item item : items) {
            for (const devicesettings::Row& r : rowsOf(item))
                out_ << r.field << '\t' << r.deviceValue << '\t' << r.fileValue << '\n';
        }
        out_.flush();
        return kExitOk;
    }
    // Nothing differs, so nothing is written and no question is asked; the exit status is 0 with
    // no output.
    if (items.isEmpty())
        return kExitOk;
    if (!yes) {
        QStringList names;
        for (devicesettings::Item item : items)
            names << devicesettings::ItemName(item);
        const QString question =
            tr("Записать в прибор (%1) из файла %2?").arg(names.join(QStringLiteral(", ")), path);
        // Without a confirmation function, which main installs only on a terminal, the restore is
        // refused as a usage error with a hint to use --yes.
        if (!confirm_ || !confirm_(question))
            return fail(kExitUsage, usageError(tr("Запись не подтверждена (без вопроса: --yes)")));
    }

    SettingsTransfer transfer(&link.engine());
    transfer.setAddress(link.target().address);
    TransferWatch watch(link.engine());
    // One start time stamps every journal entry of this restore.
    const QDateTime started = now_();
    const SettingsTransfer::Result r = runTransfer(
        transfer, link, [&] { return transfer.restore(*file, items); }, cancel_);

    // Every planned item is listed as written or not-written, whether or not the transfer
    // succeeded.
    for (devicesettings::Item item : items) {
        const bool written = r.writtenItems.contains(item);
        out_ << (written ? "written" : "not-written") << '\t' << itemKey(item) << '\n';
        if (!journal_)
            continue;
        WriteEntry e;
        e.time = started;
        e.device = link.target().devicePath;
        e.address = link.target().address;
        e.name = itemKey(item);
        QStringList before, after;
        for (const devicesettings::Row& row : rowsOf(item)) {
            before << row.field + QLatin1Char('=') + row.deviceValue;
            after << row.field + QLatin1Char('=') + row.fileValue;
        }
        e.before = before.join(QStringLiteral("; "));
        // The file values are journalled as the new state only for items the transfer reports as
        // written; the others carry the transfer's message as their failure.
        e.after = written ? after.join(QStringLiteral("; ")) : QString();
        e.confirmed = written;
        if (!written)
            e.failure = r.message;
        journal_(e);
    }
    out_.flush();
    // Items that were written stay written; the status tells a device refusal (exit 3) from a line
    // failure (exit 2).
    if (!r.ok)
        return fail(watch.status(), r.message);
    return kExitOk;
}

}  // namespace cli

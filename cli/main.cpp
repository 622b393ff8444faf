// tervex-cli: the transducer from scripts. The work is in TervexCli (cli/tervexcli.h).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTextStream>
#include <memory>

#include "app/inifile.h"
#include "cli/clilanguage.h"
#include "cli/tervexcli.h"
#include "link/eventloop.h"
#include "records/writejournal.h"

namespace {

// SIGINT and SIGTERM end a running poll between two exchanges, so the log file ends with a
// whole row; the handler only writes to a pipe.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    PreferUnixEventDispatcher();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tervex-cli"));
    // Link diagnostics would mix with the messages; QT_LOGGING_RULES can bring them back.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("tervex.*=false"));

    // The language of every text: --lang, else the system's locale; a --lang that is neither ru
    // nor en leaves the system's and is refused by the tool with the other usage errors.
    const cli::LanguageArgument language = cli::FindLanguageArgument(QCoreApplication::arguments());
    cli::InstallLanguage(language.language.value_or(cli::SystemLanguage()));

    QTextStream out(stdout);
    QTextStream err(stderr);
    cli::TervexCli tool(out, err);
    // A restore without --yes asks at a terminal, and only there: a script must say --yes.
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
        tool.setConfirmation([&err](const QString& question) {
            err << question << ' ' << QCoreApplication::translate("TervexCli", "[да/нет]") << ' '
                << Qt::flush;
            QTextStream in(stdin);
            const QString answer = in.readLine().trimmed().toLower();
            return answer == QLatin1String("y") || answer == QLatin1String("yes") ||
                   answer == QStringLiteral("д") || answer == QStringLiteral("да");
        });
    }

    // Every write a command sends goes to the journal of writes the window keeps too.
    std::unique_ptr<records::WriteJournal> journal;
    tool.setLinkObserver([&journal](LinkEngine& engine, const QString& iniPath) {
        journal = std::make_unique<records::WriteJournal>(records::WriteJournal::DefaultDirectory(
            iniPath.isEmpty() ? IniFile() : IniFile(iniPath)));
        journal->attach(&engine);
    });

    std::unique_ptr<QSocketNotifier> notifier;
    if (pipe(stopPipe) == 0) {
        for (int fd : stopPipe)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        notifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&tool] {
            char c;
            [[maybe_unused]] const ssize_t n = read(stopPipe[0], &c, 1);
            tool.requestStop();
        });
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }

    const int status = tool.run(QCoreApplication::arguments());
    out.flush();
    err.flush();
    return status;
}

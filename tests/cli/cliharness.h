#pragma once
// tervex-cli run in the test's own process: what it printed on each stream and its exit status.
#include <QStringList>
#include <QTextStream>

#include "cli/tervexcli.h"

struct CliRun {
    int status = -1;
    QString out, err;

    // The lines on standard error; each failure must be exactly one.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline CliRun RunCli(const QStringList& args, cli::WriteJournal journal = {},
                     std::function<bool(const QString&)> confirm = {},
                     cli::TervexCli::LinkObserver observer = {}) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    cli::TervexCli tool(out, err);
    tool.setWriteJournal(std::move(journal));
    tool.setConfirmation(std::move(confirm));
    tool.setLinkObserver(std::move(observer));
    r.status = tool.run(QStringList{QStringLiteral("tervex-cli")} + args);
    out.flush();
    err.flush();
    return r;
}

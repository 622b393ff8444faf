// A program journaling its writes is killed outright while it writes to the simulated
// transducer: the journal it leaves holds only whole lines.
//
// The program is this test itself started again in host mode: the real serial port, the
// link engine with the journal attached, and a brightness write every 50 ms.
//
//   wire_writejournal --host LINE DIRECTORY
#include <signal.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "link/engine.h"
#include "link/qtserialport.h"
#include "link/timer.h"
#include "records/writejournal.h"
#include "simprocess.h"

namespace {

constexpr int kWriteMs = 50;
constexpr int kLinesBeforeKill = 20;

int runHost(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString line = QString::fromLocal8Bit(argv[2]);
    const QString directory = QString::fromLocal8Bit(argv[3]);
    SystemClock clock;
    QtSerialPort port([line](int) { return line; });
    port.setComNumber(1);
    LinkEngine engine(&port, &clock, nullptr);
    records::WriteJournal journal(directory);
    journal.attach(&engine);

    RequestRecord r;
    r.SlaveAddress = 1;
    r.StartRegister = 518;
    r.Code = quint8(RequestCode::MainParameterWrite);
    QTimer writes;
    writes.setInterval(kWriteMs);
    QObject::connect(&writes, &QTimer::timeout, &engine, [&] {
        if (engine.awaitingReply())
            return;
        r.WordValue = quint16((r.WordValue + 1) % 3);
        engine.SendInquiryWrite06(r);
    });
    writes.start();
    return QCoreApplication::exec();
}

QString journalFile(const QString& directory) {
    const QStringList files = QDir(directory).entryList({QStringLiteral("writes-*.csv")});
    return files.isEmpty() ? QString() : QDir(directory).filePath(files.first());
}

int lineCount(const QString& directory) {
    QFile f(journalFile(directory));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

}  // namespace

class WriteJournalWireTest : public QObject {
    Q_OBJECT
  private slots:
    void killedWhileJournalingLeavesWholeLines();
};

void WriteJournalWireTest::killedWhileJournalingLeavesWholeLines() {
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QTemporaryDir dir;

    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--host"), sim.path(), dir.path()});
    QVERIFY(host.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(
        lineCount(dir.path()) > kLinesBeforeKill || host.state() == QProcess::NotRunning, 90000);
    QCOMPARE(host.state(), QProcess::Running);
    ::kill(pid_t(host.processId()), SIGKILL);
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitStatus(), QProcess::CrashExit);

    QFile f(journalFile(dir.path()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    QVERIFY(all.startsWith("\xEF\xBB\xBF" + records::WriteJournal::HeaderLine()));
    QVERIFY2(all.endsWith('\n'), all.right(200).constData());
    QList<QByteArray> lines = all.split('\n');
    lines.removeLast();   // after the last newline
    lines.removeFirst();  // the header
    QVERIFY(lines.size() >= kLinesBeforeKill);
    int confirmed = 0;
    for (const QByteArray& line : lines) {
        const std::optional<records::JournalEntry> e = records::WriteJournal::ParseLine(line);
        QVERIFY2(e, line.constData());
        QCOMPARE(e->registers, QStringLiteral("518"));
        QCOMPARE(e->name, QStringLiteral("Яркость индикатора"));
        confirmed += records::IsConfirmed(e->outcome) ? 1 : 0;
    }
    // The simulator answers; a busy machine may let a reply run late now and then.
    QVERIFY2(confirmed >= lines.size() / 2, all.constData());

    // A later run appends after what the killed one left.
    {
        records::WriteJournal again(dir.path());
        records::JournalEntry e = *records::WriteJournal::ParseLine(lines.last());
        QVERIFY(again.append(e));
    }
    QCOMPARE(lineCount(dir.path()), int(lines.size()) + 2);
}

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--host") == 0)
        return runHost(argc, argv);
    QCoreApplication app(argc, argv);
    WriteJournalWireTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "wire_writejournal.moc"

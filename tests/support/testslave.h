#pragma once
// tervex-test-slave, a libmodbus RTU slave, as a child process on one end of a line; ended by its
// PID when this goes. A test that includes this is given TERVEX_TEST_SLAVE_PATH by the build.
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <csignal>

#ifndef TERVEX_TEST_SLAVE_PATH
#error "TERVEX_TEST_SLAVE_PATH: the path of tervex-test-slave, set by the build"
#endif

class TestSlave {
  public:
    TestSlave() = default;
    TestSlave(const TestSlave&) = delete;
    TestSlave& operator=(const TestSlave&) = delete;
    ~TestSlave() {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(1000);
        }
    }

    // Starts it on `device` at `baud` without parity as slave `address`, with the slave's own
    // `options` after, and waits until it says it listens.
    bool start(const QString& device, int address, int baud = 9600,
               const QStringList& options = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TERVEX_TEST_SLAVE_PATH),
                       QStringList{device, QString::number(baud), QStringLiteral("N"),
                                   QString::number(address)} +
                           options);
        QDeadlineTimer deadline(5000);
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return process_.readLine().trimmed() == "ready";
    }

  private:
    QProcess process_;
};

/*
 * Turns SIGTERM, SIGHUP and SIGINT into the requested signal in the event loop. Each handler
 * writes the signal number as one byte into one end of a process-wide socket pair, and a notifier
 * on the other end reads it back in readSignal. The pair is made once and shared by every
 * instance; the destructor restores the default handling.
 */
#include "app/terminationsignal.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

Q_LOGGING_CATEGORY(lcTermination, "tervex.app.signals")

namespace {

// One program, one window: the pair is process-wide like the handlers that write to it.
int g_pair[2] = {-1, -1};

void onSignal(int number) {
    // The write may change errno, and the interrupted code may still be reading it.
    const int saved = errno;
    const char byte = char(number);
    // Nothing else is safe here; a full pipe means a request is already waiting.
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

}  // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    if (g_pair[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0) {
            qCWarning(lcTermination) << "no socket pair for termination signals";
            return;
        }
        ::fcntl(g_pair[0], F_SETFL, ::fcntl(g_pair[0], F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) {
        if (::sigaction(s, &action, nullptr) != 0)
            qCWarning(lcTermination) << "signal" << s << "not handled";
    }
    notifier_ = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);
}

TerminationSignal::~TerminationSignal() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Only the default handling comes back; the socket pair stays open for a later instance.
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

void TerminationSignal::readSignal() {
    char byte = 0;
    // Only one byte is read each time; any bytes left keep the socket readable, so the notifier
    // fires again.
    if (::read(g_pair[1], &byte, 1) != 1)
        return;
    qCInfo(lcTermination) << "termination signal" << int(byte);
    emit requested(int(byte));
}

// Device search against tervex-sim on a virtual line: the simulator's reply latency (the
// figure behind the scan's turnaround), the time to find a device at 9600 baud, no parity,
// logical number 1, and the time of a full scan of 5 speeds x 3 parities x 247 addresses.
//   bench_detect [--quick]   (--quick leaves the full scan out)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "link/frames.h"
#include "link/qtserialport.h"
#include "link/requestrecord.h"
#include "link/timer.h"
#include "service/devicescanner.h"
#include "simprocess.h"

namespace {

// Runs one scan to its end in a local event loop and returns its outcome. If start leaves the
// scanner not running, the loop is skipped, so out is whatever finished delivered during start, or
// a default Outcome.
scan::Outcome runScan(QtSerialPort& port, Clock& clock, const scan::Options& o) {
    DeviceScanner scanner(&port, &clock);
    scan::Outcome out;
    QEventLoop loop;
    QObject::connect(&scanner, &DeviceScanner::finished, &loop, [&](const scan::Outcome& r) {
        out = r;
        loop.quit();
    });
    scanner.start(o);
    if (scanner.running())
        loop.exec();
    return out;
}

// The reply count covers only hits of kind Reply. Settings refused is the size of skipped, and the
// time is printed in seconds.
void print(const char* what, const scan::Outcome& o) {
    std::printf("%-44s %9.2f s  attempts %5d  settings refused %d  replies %d  end %d\n", what,
                double(o.elapsedMs) / 1000.0, o.attempts, int(o.skipped.size()),
                int(std::count_if(o.hits.begin(), o.hits.end(),
                                  [](const scan::Hit& h) { return h.kind == scan::HitKind::Reply; })),
                int(o.end));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    SimProcess sim;
    // The simulator is started with --strict-speed. If it fails to start, its error goes to stderr
    // and the program exits with 1.
    if (!sim.start({QStringLiteral("--strict-speed")})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // The port's lookup maps only COM number 1 to the simulator's line; any other number gets an
    // empty path.
    QtSerialPort port([&sim](int n) { return n == 1 ? sim.path() : QString(); });
    port.setComNumber(1);
    port.setBaud(9600);
    port.setParity(0);
    SystemClock clock;

    // Latency: from the end of the request to the first reply byte, at 9600 baud.
    std::vector<double> firstByte;
    // One read request for 10 values from MainParameters at address 1, built once and sent on
    // every pass.
    quint8 frame[frames::kReadLength];
    const int n = frames::BuildRead(frame, 1, reg::MainParameters, 10);
    for (int i = 0; i < 60; ++i) {
        // Bytes left from an earlier pass are flushed, so the first byte timed belongs to this
        // request.
        port.flushInBuffer();
        port.putBlock(frame, n);
        // The clock starts only after the request has left the port, so the figure counts from its
        // end.
        port.drainOutput();
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        double at = -1;
        // The first signal fixes the time of the first byte; later signals only check whether 25
        // bytes have arrived.
        auto c = QObject::connect(&port, &SerialPort::triggerAvail, &loop, [&](int) {
            if (at < 0)
                at = double(t.nsecsElapsed()) / 1e6;
            if (port.inBuffUsed() >= 25)
                loop.quit();
        });
        // A one-second cap: a pass with no byte leaves at at -1 and is left out of the figures.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
        if (at >= 0)
            firstByte.push_back(at);
    }
    // Sorted for min, median and max. The median is the element at size / 2: with 60 samples,
    // index 30.
    std::sort(firstByte.begin(), firstByte.end());
    if (!firstByte.empty())
        std::printf("tervex-sim first reply byte after the request, 9600 baud, %zu reads: min %.2f "
                    "median %.2f max %.2f ms (4.5 characters are %.2f ms)\n",
                    firstByte.size(), firstByte.front(), firstByte[firstByte.size() / 2],
                    firstByte.back(), 4.5 * double(scan::CharUs(9600, 0)) / 1000.0);

    scan::Options o;
    std::printf("turnaround %d ms; worst case of the default scan (a real line, nothing "
                "answering): %.1f s for %d attempts\n",
                scan::kDefaultTurnaroundMs, double(DeviceScanner::worstCaseMs(o)) / 1000.0,
                DeviceScanner::attemptCount(o));
    // Runs the default search first, then the full scan reuses the same port.
    print("find 9600/none/address 1 (default order)", runScan(port, clock, o));
    if (!quick) {
        // findAll turns the search into the full scan.
        o.findAll = true;
        print("full scan, finding all (even parity refused)", runScan(port, clock, o));
    }
    sim.stop();
    return 0;
}

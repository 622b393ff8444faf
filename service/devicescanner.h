#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

class SerialPort;
class Clock;
class LinkTimer;

// Finding a transducer on a line whose speed, parity and logical number are unknown: the
// main-parameter read (function 3, 10 registers at 512) goes to each address at each speed and
// parity, with a time-out of the scan's own. It never writes. Widget-free: the window's dialog
// and the command-line program drive the same object, on any Clock and SerialPort.
//
// Order: first the "likely" addresses (Options::firstAddresses, by default 1) at every speed
// (fastest first) and parity, then the rest of the address range at every speed and parity, so
// that a device left at its factory address is found in the first second whatever its speed.
//
// While the scan runs it owns the port: it changes its speed and parity and reads every byte
// that arrives. The caller keeps every other exchange off the port, and restores the port's
// own settings afterwards (the scanner puts back the speed and parity it found at start()).
namespace scan {

enum class Parity { None = 0, Odd = 1, Even = 2 };  // the port's and the device's own codes

enum class HitKind {
    Reply,          // a well-formed main-parameter reply from the address asked
    Exception,      // a well-formed exception reply: a device answers but refuses the read
    ChecksumError,  // a reply of the right shape and address whose checksum is wrong
};

struct Hit {
    int baud = 0;
    int parity = 0;
    int address = 0;
    HitKind kind = HitKind::Reply;
    quint8 exceptionCode = 0;
    // The ten words of a Reply (program version, parameter count, logical number, ...).
    QList<quint16> words;
    QString describe() const;  // one line for a list or a terminal
};

// A speed and parity the port refused (a pty refuses even parity): not tried, so nothing is
// known about a device there.
struct Skipped {
    int baud = 0;
    int parity = 0;
    QString reason;
};

enum class End {
    Found,       // stopped at the first valid reply (or, finding all, at least one)
    NotFound,    // everything tried; nothing answered (suspects may still be listed)
    Cancelled,   // cancel() was called
    Noise,       // bytes kept arriving that no device sent in answer: the line is noisy
    PortFailed,  // the port could not be used at all
};

struct Outcome {
    End end = End::NotFound;
    QList<Hit> hits;  // valid replies and suspects (exception, checksum error), in scan order
    QList<Skipped> skipped;
    int attempts = 0;
    qint64 elapsedMs = 0;
    QString message;  // the operator's text for this end
    // The first valid Reply, or nullptr.
    const Hit* firstReply() const;
};

struct Options {
    // The lists come from out-of-line functions: GCC 12 at -O3 takes an inlined list literal
    // here for uninitialised memory.
    static QList<int> DefaultSpeeds();    // 19200, 9600, 4800, 2400, 1200
    static QList<int> DefaultParities();  // none, even, odd

    QList<int> speeds = DefaultSpeeds();  // tried in this order
    QList<int> parities = DefaultParities();
    int firstAddress = 1;
    int lastAddress = 247;
    QList<int> firstAddresses = QList<int>(1, 1);  // tried at every setting before the rest
    bool findAll = false;                          // go on after a hit and list every device
    // Time from the end of the request's last character to the device's first reply byte
    // beyond the 3.5 character times of frame silence. See kDefaultTurnaroundMs.
    int turnaroundMs = 0;  // 0: kDefaultTurnaroundMs
};

// The device's turnaround: from the end of the 3.5-character gap after the request to its first
// reply byte. tervex-sim knows a request is complete from its length, so on a pty its first
// byte came 1.2 ms after the end of the request (median of 60; at most 20 ms on a loaded
// host; bench/bench_detect). A real transducer waits out the 3.5-character gap and answers
// within a few milliseconds after it. 20 ms covers both with room for a busy host, and keeps a
// full scan of 3705 attempts against the simulator within about two and a half minutes.
constexpr int kDefaultTurnaroundMs = 20;
// After this many attempts in a row on which bytes came that no device sent as an answer (not
// the shape of a reply from the address asked), the scan ends as Noise.
constexpr int kNoiseLimit = 8;

// The name of a parity code (0 none, 1 odd, 2 even) as the window's selectors show it.
QString ParityName(int parity);

// Time of one character at `baud` (8 data bits, a start and a stop bit, and a parity bit when
// `parity` is not none), in microseconds.
qint64 CharUs(int baud, int parity);
// How long an attempt waits for the first reply byte, counted from the moment the request has
// left the port (SerialPort::drainOutput): 3.5 characters of silence, the first character
// itself and the turnaround, rounded up to whole milliseconds.
int FirstByteTimeoutMs(int baud, int parity, int turnaroundMs);
// The request's own 8 characters on the line, for the estimate of the time left.
int RequestMs(int baud, int parity);
// How long the rest of a reply of `bytes` bytes may take once it has begun: its characters
// and 3.5 characters of silence, plus a margin of a few milliseconds for the host.
int RestTimeoutMs(int baud, int parity, int bytes);

}  // namespace scan

class DeviceScanner : public QObject {
    Q_OBJECT
  public:
    DeviceScanner(SerialPort* port, Clock* clock, QObject* parent = nullptr);
    ~DeviceScanner() override;

    // Starts a scan; returns false (and does nothing) while one runs. The outcome comes as
    // finished(); a start with nothing to try finishes at once as NotFound.
    bool start(const scan::Options& options);
    // Stops the scan within one time-out: the attempt under way is abandoned at once.
    void cancel();
    bool running() const { return running_; }
    const scan::Outcome& outcome() const { return outcome_; }

    // The number of attempts the options make, and an estimate of the time they take with
    // nothing answering (the longest a scan can take).
    static int attemptCount(const scan::Options& options);
    static qint64 worstCaseMs(const scan::Options& options);

  signals:
    // Before each attempt: `done` attempts of `total` made, what is tried now, and the time
    // the remaining attempts take at most.
    void progress(int done, int total, int baud, int parity, int address, qint64 msLeft);
    void found(const scan::Hit& hit);
    void skipped(const scan::Skipped& setting);
    void finished(const scan::Outcome& outcome);

  private:
    struct Attempt {
        int baud;
        int parity;
        int address;
    };
    void next();
    void send();
    void onBytes();
    void onTimeout();
    void conclude(bool gotAnswer);
    void finish(scan::End end, const QString& message);
    static QString noiseText();
    bool applySetting(int baud, int parity);

    SerialPort* port_;
    Clock* clock_;
    LinkTimer* timer_;
    QMetaObject::Connection bytesConnection_;
    scan::Options options_;
    QList<Attempt> plan_;
    int index_ = 0;
    bool running_ = false;
    bool awaiting_ = false;
    bool restStarted_ = false;
    int noisyInARow_ = 0;
    int curBaud_ = 0, curParity_ = -1;
    int savedBaud_ = 0, savedParity_ = 0;
    qint64 startMs_ = 0;
    qint64 remainingMs_ = 0;
    QList<QPair<int, int>> refused_;
    scan::Outcome outcome_;
};

Q_DECLARE_METATYPE(scan::Hit)
Q_DECLARE_METATYPE(scan::Outcome)

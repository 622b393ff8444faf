#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a signal on the main thread, so that the program ends
// the way the close box ends it: a running procedure stops and takes the device out of its
// mode first. The handler only writes a byte to a socket pair; everything else runs in the
// event loop.
class TerminationSignal : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;
    // False when the socket pair or the handlers could not be set up (the program then ends
    // on those signals as before).
    bool installed() const { return notifier_ != nullptr; }

  signals:
    void requested(int signalNumber);

  private:
    void readSignal();
    QSocketNotifier* notifier_ = nullptr;
};

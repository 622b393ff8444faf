// The follow-up read of the main parameters inside the real window: repeated every second
// while the device does not answer it, and ended by a page change before the port is set for
// the new page.
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/tform1.h"
#include "fakeport.h"
#include "manualclock.h"
#include "messagebox_seam.h"
#include "replies.h"

class FollowUpInWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void unansweredFollowUpRepeatsUntilThePageChanges();
};

void FollowUpInWindowTest::unansweredFollowUpRepeatsUntilThePageChanges() {
    ManualClock clock;
    auto* port = new FakePort;
    MessageRecorder messages;
    auto form = std::make_unique<TForm1>(port, &clock);
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    pages->setCurrentIndex(1);
    auto* read = form->findChild<QPushButton*>(QStringLiteral("BitBtnMainParam"));
    QVERIFY(read);
    read->click();
    port->deliver(replies::read({201, 29, 1, 1, 1234, 2010, 3, 0, 0, 1}));
    port->written.clear();

    const QByteArray followUp = QByteArray::fromHex("010304000006c4f8");
    clock.advance(1000);
    QCOMPARE(port->written, QList<QByteArray>{followUp});
    // The time-out of the first send comes at 4 s; the reads go on, one a second.
    clock.advance(6000);
    QCOMPARE(port->written.size(), 7);
    for (const QByteArray& frame : port->written)
        QCOMPARE(frame, followUp);

    // The external devices page runs its own line at 9600 baud: nothing more goes out there.
    pages->setCurrentIndex(2);
    port->written.clear();
    clock.advance(5000);
    QVERIFY(port->written.isEmpty());
}

QTEST_MAIN(FollowUpInWindowTest)
#include "gui_followupinwindow.moc"

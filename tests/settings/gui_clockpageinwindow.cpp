// The clock page inside the real window: the confirmation of its write reaches the metrology
// page as every block-write confirmation does.
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <memory>

#include "app/tform1.h"
#include "calibration/metrologypage.h"
#include "fakeport.h"
#include "manualclock.h"
#include "messagebox_seam.h"
#include "replies.h"
#include "settings/clockpage.h"

class ClockPageInWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void clockWriteGivesCalibrationInputsBack();
};

void ClockPageInWindowTest::clockWriteGivesCalibrationInputsBack() {
    ManualClock clock;
    auto* port = new FakePort;
    MessageRecorder messages;
    auto form = std::make_unique<TForm1>(port, &clock);
    form->ensureAllPagesBuilt();
    auto* metrology = form->findChild<MetrologyPage*>(QStringLiteral("TSSetMetrol"));
    auto* clockPage = form->findChild<ClockPage*>(QStringLiteral("TSSetTime"));
    QVERIFY(metrology);
    QVERIFY(clockPage);

    // Metrology up to its first reading: the trims are usable.
    auto* start = metrology->findChild<QPushButton*>(QStringLiteral("BitBtnSetNet"));
    QVERIFY(start);
    start->click();
    port->deliver(replies::read({0}));
    clock.advance(1000);
    port->deliver(replies::read(replies::floatWords({75.0f, 57.74f, 6.5f, 5.0f})));
    clock.advance(1000);
    QList<float> readings(29, 1.0f);
    port->deliver(replies::measuredBlock(readings));
    QWidget* trim = metrology->findChild<QWidget*>(QStringLiteral("UpDownPa1"));
    QVERIFY(trim);
    QVERIFY(trim->isEnabled());

    // Held as while a write of the procedure is out; the clock write's confirmation (the
    // block-write code) gives them back.
    metrology->SetCalibrationInputsEnabled(false);
    QVERIFY(!trim->isEnabled());
    port->written.clear();
    clockPage->sBitBtnWriteTimeClick();
    QCOMPARE(port->written.size(), 1);
    QCOMPARE(quint8(port->lastWritten().at(1)), quint8(16));
    port->deliver(replies::withCrc(port->lastWritten().left(6)));
    QVERIFY(messages.take().contains(QStringLiteral("Информация записана ")));
    QVERIFY(trim->isEnabled());
}

QTEST_MAIN(ClockPageInWindowTest)
#include "gui_clockpageinwindow.moc"

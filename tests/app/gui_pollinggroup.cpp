// The group "Опрос" on its own: its named controls, and the reply time it shows.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/pollinggroup.h"
#include "pagebench.h"
#include "replies.h"
#include "widgets/statuslamp.h"

namespace {

struct Host : PollingHost {
    bool addressEnabled = true;
    std::optional<int> pollingAddress() override { return 1; }
    void setPollingAddressEnabled(bool on) override { addressEnabled = on; }
    bool pollingAddressEnabled() const override { return addressEnabled; }
    void setExitEnabled(bool) override {}
    Target pollTarget() override { return Target::MeasuredValues; }
};

struct Group {
    PageBench bench;
    Host host;
    LinkTimer* timerAuto = bench.clock.createTimer(&bench.engine);
    PollingGroup group{&bench.engine, timerAuto, &host};
    template <typename T>
    T* get(const char* name) {
        T* w = group.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    QString text(const char* name) { return get<QLabel>(name)->text(); }
};

}  // namespace

class PollingGroupTest : public QObject {
    Q_OBJECT
  private slots:
    void controls_data();
    void controls();
    void fieldsAreNamedByTheirCaptions();
    void largestReplyTimeIgnoresStaleStamps();
    void autoPollingRepeatsTheLastInquiry_data();
    void autoPollingRepeatsTheLastInquiry();
    void neverFilledRecordIsNotRepeated();
    void pollingWaitsWhileASequenceRuns();
    void ticksFindingTheReadOutstandingAreHeld();
};

void PollingGroupTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    const struct {
        const char* name;
        const char* cls;
        const char* text;
    } rows[] = {
        {"GroupBoxPolling", "PollingGroup", "Опрос"},
        {"BitBtnStart", "QPushButton", "     Читать"},
        {"CheckBoxAuto", "QCheckBox", "Авто опрос"},
        {"EditAuto", "QLineEdit", "100"},
        {"ApdStatusLight3", "StatusLamp", nullptr},
        {"StaticTextTimeMeasure", "QLabel", ""},
        {"StaticTextMax", "QLabel", ""},
        {"StaticTextNoAnsw", "QLabel", ""},
        {"StaticTextErrCRC", "QLabel", ""},
        {"StaticTextAllEnquiry", "QLabel", ""},
        {"ButtonStatClear", "QPushButton", "Сброс"},
    };
    for (const auto& r : rows) {
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.cls)
                              << (r.text ? QString::fromUtf8(r.text) : QString());
    }
}

void PollingGroupTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    Group g;
    QObject* o = g.group.objectName() == name ? &g.group : g.group.findChild<QObject*>(name);
    QVERIFY(o);
    QCOMPARE(QString::fromLatin1(o->metaObject()->className()), className);
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        QCOMPARE(b->text(), text);
    else if (auto* l = qobject_cast<QLabel*>(o))
        QCOMPARE(l->text(), text);
    else if (auto* e = qobject_cast<QLineEdit*>(o))
        QCOMPARE(e->text(), text);
    else if (auto* box = qobject_cast<QGroupBox*>(o))
        QCOMPARE(box->title(), text);
}

void PollingGroupTest::fieldsAreNamedByTheirCaptions() {
    Group g;
    const struct {
        const char* field;
        const char* caption;
    } rows[] = {
        {"EditAuto", "Период, мс"},
        {"StaticTextTimeMeasure", "Время ответа:"},
        {"StaticTextNoAnsw", "Нет ответа"},
        {"StaticTextAllEnquiry", "Всего запросов:"},
    };
    for (const auto& r : rows) {
        QWidget* field = g.get<QWidget>(r.field);
        QCOMPARE(field->accessibleName(), QString::fromUtf8(r.caption));
        bool hasBuddy = false;
        for (QLabel* l : g.group.findChildren<QLabel*>())
            hasBuddy = hasBuddy || l->buddy() == field;
        QVERIFY2(hasBuddy, r.field);
    }
}

// A reply to a request that takes no send time (a write, a tuning read) must not be measured
// from the stamp of an older read.
void PollingGroupTest::largestReplyTimeIgnoresStaleStamps() {
    Group g;
    g.get<QPushButton>("BitBtnStart")->click();
    g.bench.clock.advance(40);
    g.bench.port.deliver(replies::measuredBlock(QList<float>(29, 1.0f)));
    QCOMPARE(g.text("StaticTextMax"), QStringLiteral("40mc"));

    g.bench.clock.advance(120000);  // two minutes later a write is answered
    RequestRecord write = PreparedRecord(RequestCode::MainParameterWrite);
    write.SlaveAddress = 1;
    QVERIFY(g.bench.engine.SendInquiryWrite06(write));
    g.bench.clock.advance(15);
    g.bench.port.deliver(g.bench.port.lastWritten());
    QCOMPARE(g.text("StaticTextMax"), QStringLiteral("40mc"));
}

void PollingGroupTest::autoPollingRepeatsTheLastInquiry_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("main parameters")
        << int(RequestCode::MainParameters) << QByteArray("07 03 02 00 00 0a c4 13");
    QTest::newRow("clock") << int(RequestCode::ClockRead) << QByteArray("07 03 09 00 00 07 07 f2");
}

// With "Авто опрос" ticked, a read that another page sends through SendInquiry is the one the
// polling timer repeats; its replies still reach that page, and the button keeps "Читать".
void PollingGroupTest::autoPollingRepeatsTheLastInquiry() {
    QFETCH(int, code);
    QFETCH(QByteArray, frame);
    Group g;
    QObject page;
    int replies = 0;
    g.bench.engine.setReplyHandler(&page, RequestCode(code),
                                   [&](const quint8*, int) { ++replies; });
    g.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    RequestRecord read = PreparedRecord(RequestCode(code), &page);
    read.SlaveAddress = 7;
    QVERIFY(g.bench.engine.SendInquiry(read));
    QCOMPARE(g.bench.takeWritten(), QStringList{QString::fromLatin1(frame)});
    QVERIFY(g.timerAuto->isEnabled());
    QVERIFY(!g.host.addressEnabled);
    for (int round = 1; round <= 3; ++round) {
        g.bench.port.deliver(replies::read(QList<quint16>(read.RegisterCount, 1), 7));
        QCOMPARE(replies, round);
        g.bench.clock.advance(100);
        QCOMPARE(g.bench.takeWritten(), QStringList{QString::fromLatin1(frame)});
    }
    QCOMPARE(g.get<QPushButton>("BitBtnStart")->text(), QStringLiteral("     Читать"));
    QVERIFY(g.bench.messages.take().isEmpty());
    // Unticking ends the repetition.
    g.bench.port.deliver(replies::read(QList<quint16>(read.RegisterCount, 1), 7));
    g.get<QCheckBox>("CheckBoxAuto")->setChecked(false);
    g.bench.clock.advance(1000);
    QVERIFY(g.bench.port.written.isEmpty());
}

// The polling timer running before any read was sent (nothing filled the record yet) sends
// nothing and reports nothing.
void PollingGroupTest::neverFilledRecordIsNotRepeated() {
    Group g;
    g.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    g.timerAuto->start();
    g.bench.clock.advance(1000);
    QVERIFY(g.bench.port.written.isEmpty());
    QVERIFY(g.bench.messages.take().isEmpty());
    QCOMPARE(g.bench.engine.statistics().total, 0u);
}

// The polled main-parameter read starts the code-4 read on the sequencing timer, whose tick
// sends whether a reply is awaited or not: a poll sent meanwhile would have its reply judged
// against the code-4 read. Polling waits until the sequence has ended.
void PollingGroupTest::pollingWaitsWhileASequenceRuns() {
    Group g;
    QObject page;
    RequestRecord setupRead = PreparedRecord(RequestCode::IndicatorSetup, &page);
    LinkEngine& e = g.bench.engine;
    e.setReplyHandler(&page, RequestCode::MainParameters, [&](const quint8*, int) {
        e.setCurrentRequest(&setupRead);
        e.timerSetAuto()->setEnabled(true);
    });
    e.setReplyHandler(&page, RequestCode::IndicatorSetup,
                      [&](const quint8*, int) { e.timerSetAuto()->setEnabled(false); });
    g.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
    RequestRecord read = PreparedRecord(RequestCode::MainParameters, &page);
    read.SlaveAddress = 1;
    const QString mainRead = QStringLiteral("01 03 02 00 00 0a c4 75");
    const QString setupReadFrame = QStringLiteral("01 03 04 00 00 06 c4 f8");
    QVERIFY(e.SendInquiry(read));
    QCOMPARE(g.bench.takeWritten(), QStringList{mainRead});
    g.bench.port.deliver(replies::read(QList<quint16>(10, 1)));
    g.bench.clock.advance(400);
    QVERIFY(g.bench.port.written.isEmpty());
    g.bench.clock.advance(100);  // the sequencing tick
    QCOMPARE(g.bench.takeWritten(), QStringList{setupReadFrame});
    g.bench.clock.advance(100);
    QVERIFY(g.bench.port.written.isEmpty());
    g.bench.port.deliver(replies::read(QList<quint16>(6, 1)));
    g.bench.clock.advance(100);
    QCOMPARE(g.bench.takeWritten(), QStringList{mainRead});
    QCOMPARE(e.statistics().crcErrors, 0u);
}

// A tick that could only find the polled read still outstanding does not come at all, and the
// reads keep the period's beat: after a reply that outlasts a period at the next tick on the
// beat, after a short one (an exception reply) at the tick it would have had anyway, after a
// time-out at the first tick from it.
void PollingGroupTest::ticksFindingTheReadOutstandingAreHeld() {
    const struct {
        const char* name;
        int replyAfterMs;  // from the send at 100 ms; 0 for none
        QByteArray reply;
        qint64 nextSendAt;
    } cases[] = {
        {"reply over a period", 130, replies::measuredBlock(QList<float>(29, 1.0f)), 300},
        {"exception reply", 20, replies::exception(3, 2), 200},
        {"no reply", 0, {}, 3100},
    };
    for (const auto& c : cases) {
        Group g;
        g.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
        g.get<QPushButton>("BitBtnStart")->click();  // sends at 0, the ticks every 100 ms
        g.bench.port.deliver(replies::measuredBlock(QList<float>(29, 1.0f)));
        g.bench.takeWritten();
        g.bench.clock.advance(100);
        QCOMPARE(g.bench.takeWritten().size(), 1);
        QSignalSpy ticks(g.timerAuto, &LinkTimer::timeout);
        const qint64 sentAt = g.bench.clock.nowMs();
        if (c.replyAfterMs) {
            g.bench.clock.advance(c.replyAfterMs);
            g.bench.port.deliver(c.reply);
        }
        g.bench.clock.advance(sentAt + c.nextSendAt - 100 - g.bench.clock.nowMs() - 1);
        QVERIFY2(g.bench.port.written.isEmpty(), c.name);
        QCOMPARE(ticks.size(), 0);  // no tick between the two sends
        g.bench.clock.advance(1);
        QVERIFY2(g.bench.takeWritten().size() == 1, c.name);
        QCOMPARE(ticks.size(), 1);
    }
}

QTEST_MAIN(PollingGroupTest)
#include "gui_pollinggroup.moc"

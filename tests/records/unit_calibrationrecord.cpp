// The recorder on frames alone: a current-output session with its rows per output and point,
// steps and typed currents, the device leaving its mode; a session's report as JSON.
#include <functional>
#include <utility>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>

#include "fakeport.h"
#include "link/engine.h"
#include "manualclock.h"
#include "records/calibrationrecord.h"
#include "replies.h"

using namespace records;

Q_DECLARE_METATYPE(records::CalibrationReport)

namespace {

struct Bench {
    FakePort port;
    ManualClock clock;
    ProcedureState procedures;
    LinkEngine engine{&port, &clock, nullptr, &procedures};
    CalibrationRecorder recorder{&procedures};
    QSignalSpy finished{&recorder, &CalibrationRecorder::sessionFinished};

    // `beforeRecorder` connects what hears the engine before the recorder, as the pages do.
    explicit Bench(const std::function<void(Bench&)>& beforeRecorder = {}) {
        if (beforeRecorder)
            beforeRecorder(*this);
        recorder.attach(&engine);
    }
    void read(quint16 reg, QList<quint16> answer) {
        RequestRecord r;
        r.StartRegister = reg;
        r.RegisterCount = quint16(answer.size());
        r.ReplyLength = quint16(5 + 2 * answer.size());
        engine.SendInquiryTuning(r);
        port.deliver(replies::read(answer));
    }
    void write06(quint16 reg, quint16 value, bool confirm = true) {
        RequestRecord r;
        r.SlaveAddress = 1;
        r.StartRegister = reg;
        r.WordValue = value;
        r.Code = quint8(RequestCode::OutputCommand);
        engine.SendInquiryWrite06(r);
        if (confirm)
            port.deliver(port.lastWritten());
    }
    void writeFloat(quint16 reg, float v) {
        RequestRecord r;
        r.StartRegister = reg;
        r.RegisterCount = 2;
        r.LongValue = std::bit_cast<quint32>(v);
        r.Code = quint8(RequestCode::OutputMeasuredValue);
        engine.SendInquiryWrite16(r);
        port.deliver(replies::withCrc(port.lastWritten().left(6)));
    }
};

const ReportRow* row(const CalibrationReport& r, const QString& key) {
    for (const ReportRow& x : r.rows) {
        if (x.key == key)
            return &x;
    }
    return nullptr;
}

}  // namespace

class CalibrationRecordTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { qRegisterMetaType<records::CalibrationReport>(); }
    void currentOutputSession();
    void reportSurvivesJson();
    void storeRepeatedOnTimeOutIsSettledByItsOwnReply();
};

void CalibrationRecordTest::currentOutputSession() {
    Bench b;
    b.read(534, {1});  // the variant read of the start: 4..20 mA
    b.procedures.CurrentOutputActive = true;
    b.recorder.checkProcedures();
    QVERIFY(b.recorder.session(SessionKind::CurrentOutput));

    b.write06(766, 1);            // upper limit
    b.writeFloat(1924, 19.9f);    // output 2 measured at the upper limit
    b.write06(642, 4);            // x 1 up on output 2 (upper limit code n + 3)
    b.writeFloat(1924, 20.004f);  // measured again
    b.write06(766, 2);            // middle value
    b.write06(643, 20);           // x 100 down on output 1
    b.write06(767, 0, false);     // the store goes unanswered
    b.clock.advance(3000);
    b.read(532, {0x0005});                     // the device has left its correction mode
    b.procedures.CurrentOutputActive = false;  // as the page stops on it
    b.recorder.checkProcedures();

    QCOMPARE(b.finished.size(), 1);
    const auto r = b.finished[0][0].value<CalibrationReport>();
    QCOMPARE(r.kind, SessionKind::CurrentOutput);
    QCOMPARE(r.endCause, EndCause::DeviceLeftMode);
    QCOMPARE(r.outputVariant, std::optional<quint16>(1));
    QCOMPARE(r.saveAttempts, 1);
    QVERIFY(r.saves.isEmpty());
    QVERIFY(r.failed() && r.cancelled());

    const ReportRow* upper = row(r, QStringLiteral("out:0:1"));
    QVERIFY(upper);
    QCOMPARE(upper->name, QStringLiteral("Выход 2, верхний предел"));
    QCOMPARE(*upper->reference, 20.0);
    QCOMPARE(float(*upper->before), 19.9f);
    QCOMPARE(float(*upper->after), 20.004f);
    QCOMPARE(upper->trims.size(), 3);
    QCOMPARE(upper->confirmedTrims(), 3);
    QCOMPARE(Verdict(*upper, 0.5), RowVerdict::NotSaved);

    const ReportRow* middle = row(r, QStringLiteral("out:1:0"));
    QVERIFY(middle);
    QCOMPARE(*middle->reference, 12.0);
    QCOMPARE(middle->trims.size(), 1);
    QCOMPARE(middle->trims[0].what, QStringLiteral("вниз x 100"));
    QVERIFY(!middle->before);
}

void CalibrationRecordTest::reportSurvivesJson() {
    Bench b;
    QTemporaryDir dir;
    b.recorder.setReportDirectory(dir.path());
    b.read(534, {0});
    b.procedures.CurrentOutputActive = true;
    b.recorder.checkProcedures();
    b.write06(766, 1);
    b.writeFloat(1920, 5.01f);
    b.write06(767, 0);
    b.recorder.noteEndCause(EndCause::Button, SessionKind::CurrentOutput);
    b.procedures.CurrentOutputActive = false;
    b.recorder.checkProcedures();

    QCOMPARE(b.finished.size(), 1);
    const auto r = b.finished[0][0].value<CalibrationReport>();
    QCOMPARE(r.endCause, EndCause::Button);
    QVERIFY(!r.failed() && !r.cancelled());
    QVERIFY(r.rows[0].saved);
    QCOMPARE(Verdict(r.rows[0], 0.5), RowVerdict::NoReading);  // typed once: no "after"
    const QString path = b.finished[0][1].toString();
    QVERIFY(QFileInfo(path).dir() == QDir(dir.path()));
    const auto back = LoadReportJson(path);
    QVERIFY(back);
    QCOMPARE(back->toJson(), r.toJson());
    QCOMPARE(back->rows[0].trims.size(), 1);

    QFile broken(dir.filePath(QStringLiteral("broken.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"kind\": \"metrology\"");
    broken.close();
    QString error;
    QVERIFY(!LoadReportJson(broken.fileName(), &error));
    QVERIFY(error.contains(QStringLiteral("не является отчетом")));
}

// The current-output page repeats an unanswered write from its time-out handler, which runs
// before the recorder's: the first store stays unanswered, the repeat is settled by its reply.
void CalibrationRecordTest::storeRepeatedOnTimeOutIsSettledByItsOwnReply() {
    bool repeated = false;
    Bench b([&repeated](Bench& g) {
        QObject::connect(&g.engine, &LinkEngine::timedOut, &g.engine, [&g, &repeated] {
            if (!std::exchange(repeated, true))
                g.write06(767, 0, false);
        });
    });
    b.read(534, {0});
    b.procedures.CurrentOutputActive = true;
    b.recorder.checkProcedures();
    b.write06(766, 1);
    b.write06(767, 0, false);
    b.clock.advance(3000);
    QVERIFY(repeated);
    b.port.deliver(b.port.lastWritten());  // the repeat is answered
    b.recorder.noteEndCause(EndCause::Button, SessionKind::CurrentOutput);
    b.procedures.CurrentOutputActive = false;
    b.recorder.checkProcedures();

    QCOMPARE(b.finished.size(), 1);
    const auto r = b.finished[0][0].value<CalibrationReport>();
    QCOMPARE(r.saveAttempts, 2);
    QCOMPARE(r.saves.size(), 1);
}

QTEST_GUILESS_MAIN(CalibrationRecordTest)
#include "unit_calibrationrecord.moc"

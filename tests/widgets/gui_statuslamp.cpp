// The status lamp copies a picture of itself: it must look as the lamp painted directly does,
// whatever it showed before.
#include <QPainter>
#include <QtTest>

#include "app/skins.h"
#include "widgets/statuslamp.h"
#include "widgets/valuefield.h"

namespace {

// The lamp as it was painted at every paint, without a picture.
class DirectLamp : public QWidget {
  public:
    explicit DirectLamp(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QColor fill;
    bool lit = false;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        StatusLamp::paintLamp(p, rect(), fill, lit, BackdropColor(this));
    }
};

// A lamp and a directly painted lamp beside it, shown.
struct Beside {
    QWidget window;
    StatusLamp* lamp = new StatusLamp(&window);
    DirectLamp* direct = new DirectLamp(&window);
    Beside() {
        direct->move(20, 0);
        window.resize(40, 20);
        window.show();
    }
};

}  // namespace

class StatusLampTest : public QObject {
    Q_OBJECT
  private slots:
    void copiesLookAsPaintedDirectly();
    void heldLampPaintsOnlyAChangedLook();
};

void StatusLampTest::copiesLookAsPaintedDirectly() {
    Beside b;
    QVERIFY(QTest::qWaitForWindowExposed(&b.window));
    struct Look {
        const char* skin;
        bool lit;
        QColor litColour;
        QColor unlit;
    };
    // Each look changes one thing from the one before.
    const Look looks[] = {
        {"Neutral (internal)", false, Qt::green, Qt::gray},
        {"Neutral (internal)", true, Qt::green, Qt::gray},
        {"Neutral (internal)", true, Qt::red, Qt::gray},
        {"DarkGlass (internal)", true, Qt::red, Qt::gray},
        {"DarkGlass (internal)", false, Qt::red, Qt::gray},
        {"DarkGlass (internal)", false, Qt::red, QColor(0x30, 0x35, 0x3f)},
        {"Wood (internal)", true, QColor(0xff, 0xa0, 0x00), QColor(0x30, 0x35, 0x3f)},
    };
    for (const Look& look : looks) {
        QVERIFY(ApplySkin(QString::fromLatin1(look.skin)));
        QCoreApplication::processEvents();  // widgets take a new palette from events
        b.lamp->setLit(look.lit);
        b.lamp->setLitColor(look.litColour);
        b.lamp->setUnlitColor(look.unlit);
        b.direct->lit = look.lit;
        b.direct->fill = look.lit ? look.litColour : look.unlit;
        const QImage all = b.window.grab().toImage();
        const QImage mine = all.copy(b.lamp->geometry());
        const QImage theirs = all.copy(b.direct->geometry());
        QVERIFY2(mine == theirs, look.skin);
        // A lamp that does not look the same as its surroundings: the test compares something.
        QVERIFY(mine.pixel(8, 8) != mine.pixel(0, 0));
    }
}

namespace {

// Counts a widget's paints.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

// A polled exchange lights the lamp at its send and puts it out at its reply, and the lamp is held
// meanwhile: what it shows once the hold has ended is painted, and not at all where that is what
// it showed before. Whether a paint came is seen by a neighbour marked for repainting at the same
// time, which the same pass paints.
void StatusLampTest::heldLampPaintsOnlyAChangedLook() {
    Beside b;
    QVERIFY(QTest::qWaitForWindowExposed(&b.window));
    PaintCounter lampPaints;
    PaintCounter neighbourPaints;
    b.lamp->installEventFilter(&lampPaints);
    b.direct->installEventFilter(&neighbourPaints);
    auto settle = [&] {
        const int before = neighbourPaints.paints;
        b.direct->update();
        QTRY_VERIFY(neighbourPaints.paints > before);
    };
    settle();
    const int dark = lampPaints.paints;

    b.lamp->holdPainting(true);
    b.lamp->setLit(true);
    settle();
    QCOMPARE(lampPaints.paints, dark);  // lit, but held
    b.lamp->setLit(false);
    b.lamp->holdPainting(false);
    settle();
    QCOMPARE(lampPaints.paints, dark);  // dark again, as painted

    // As a reply does: the hold ends while the lamp is still lit, and it goes dark before the
    // event loop is reached.
    b.lamp->holdPainting(true);
    b.lamp->setLit(true);
    b.lamp->holdPainting(false);
    b.lamp->setLit(false);
    settle();
    QCOMPARE(lampPaints.paints, dark);

    b.lamp->holdPainting(true);
    b.lamp->setLit(true);
    b.lamp->holdPainting(false);
    settle();
    QCOMPARE(lampPaints.paints, dark + 1);
    const QImage lit = b.window.grab().toImage().copy(b.lamp->geometry());

    // Another colour while held is a changed look too.
    b.lamp->holdPainting(true);
    b.lamp->setLitColor(Qt::red);
    b.lamp->holdPainting(false);
    settle();
    QCOMPARE(lampPaints.paints, dark + 3);  // one paint for the grab, one for the colour
    QVERIFY(b.window.grab().toImage().copy(b.lamp->geometry()) != lit);

    // Unheld, a change is painted at once.
    b.lamp->setLit(false);
    settle();
    QCOMPARE(lampPaints.paints, dark + 5);
}

QTEST_MAIN(StatusLampTest)
#include "gui_statuslamp.moc"

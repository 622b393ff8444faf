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
    QWidget& window = b.window;
    StatusLamp* lamp = b.lamp;
    DirectLamp* direct = b.direct;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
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
        lamp->setLit(look.lit);
        lamp->setLitColor(look.litColour);
        lamp->setUnlitColor(look.unlit);
        direct->lit = look.lit;
        direct->fill = look.lit ? look.litColour : look.unlit;
        const QImage all = window.grab().toImage();
        const QImage mine = all.copy(lamp->geometry());
        const QImage theirs = all.copy(direct->geometry());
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
    QWidget& window = b.window;
    StatusLamp* lamp = b.lamp;
    DirectLamp* neighbour = b.direct;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter lampPaints;
    PaintCounter neighbourPaints;
    lamp->installEventFilter(&lampPaints);
    neighbour->installEventFilter(&neighbourPaints);
    auto settle = [&] {
        const int before = neighbourPaints.paints;
        neighbour->update();
        QTRY_VERIFY(neighbourPaints.paints > before);
    };
    settle();
    const int dark = lampPaints.paints;

    lamp->holdPainting(true);
    lamp->setLit(true);
    settle();
    QCOMPARE(lampPaints.paints, dark);  // lit, but held
    lamp->setLit(false);
    lamp->holdPainting(false);
    settle();
    QCOMPARE(lampPaints.paints, dark);  // dark again, as painted

    // As a reply does: the hold ends while the lamp is still lit, and it goes dark before the
    // event loop is reached.
    lamp->holdPainting(true);
    lamp->setLit(true);
    lamp->holdPainting(false);
    lamp->setLit(false);
    settle();
    QCOMPARE(lampPaints.paints, dark);

    lamp->holdPainting(true);
    lamp->setLit(true);
    lamp->holdPainting(false);
    settle();
    QCOMPARE(lampPaints.paints, dark + 1);
    const QImage lit = window.grab().toImage().copy(lamp->geometry());

    // Another colour while held is a changed look too.
    lamp->holdPainting(true);
    lamp->setLitColor(Qt::red);
    lamp->holdPainting(false);
    settle();
    QCOMPARE(lampPaints.paints, dark + 3);  // one paint for the grab, one for the colour
    QVERIFY(window.grab().toImage().copy(lamp->geometry()) != lit);

    // Unheld, a change is painted at once.
    lamp->setLit(false);
    settle();
    QCOMPARE(lampPaints.paints, dark + 5);
}

QTEST_MAIN(StatusLampTest)
#include "gui_statuslamp.moc"

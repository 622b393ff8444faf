// The built-in skins: each one applies, looks different from the others and stays legible.
#include <QtWidgets/qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>

#include "app/skins.h"
#include "widgets/valuefield.h"

namespace {

// Gives each palette a signature: the hex names of the Window, Button, Base, Text and Highlight
// colors, joined by spaces. Two palettes get the same string only if all five colors match. The
// tests use it to count distinct skins and to check that a refused name left the palette as it
// was.
QString look(const QPalette& p) {
    QStringList parts;
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::Text, QPalette::Highlight})
        parts << p.color(role).name();
    return parts.join(u' ');
}

}  // namespace

class SkinsTest : public QObject {
    Q_OBJECT
  private slots:
    void namesAsOffered();
    void everySkinIsItsOwnLegibleLook();
    void unknownOrEmptyNameChangesNothing();
    void valueFieldsSitOnTheirPageWithoutDarkCorners();
    void groupFrameIsFusionsPictureAtAnyHeight();
};

// QStringList equality depends on order, so the skins must be offered in exactly this order, not
// just as this set of names.
void SkinsTest::namesAsOffered() {
    QCOMPARE(SkinNames(),
             (QStringList{"Beijing (internal)", "BlueIce (internal)", "DarkGlass (internal)",
                          "Desert (internal)", "FalloutStyle (internal)", "Golden (internal)",
                          "Ledenets (internal)", "Neutral (internal)", "NextAlpha (internal)",
                          "SoapSky - Lime (internal)", "Terminal4bit (internal)",
                          "WMP11 (internal)", "Wood (internal)"}));
}

// The button is built once, before any skin is applied, so each pass checks a widget that already
// existed when the skin changed.
void SkinsTest::everySkinIsItsOwnLegibleLook() {
    QPushButton button(QStringLiteral("Читать"));
    QSet<QString> looks;
    for (const QString& name : SkinNames()) {
        // ApplySkin returns true for every name that SkinNames offers; the skin name goes into the
        // failure message.
        QVERIFY2(ApplySkin(name), qPrintable(name));
        // The style draws the skin; a style sheet would slow every polish and paint.
        QVERIFY(qApp->styleSheet().isEmpty());
        const QPalette p = QApplication::palette();
        // Widgets that exist already follow.
        QCoreApplication::processEvents();
        // Only the Button role is compared. That is enough to show the new application palette
        // reached a widget made earlier.
        QCOMPARE(button.palette().color(QPalette::Button), p.color(QPalette::Button));
        // A set keeps one copy of equal signatures. If two skins share all five colors, the count
        // checked at the end falls short of the number of names.
        looks.insert(look(p));

        const struct {
            QPalette::ColorRole fore, back;
        } pairs[] = {{QPalette::WindowText, QPalette::Window},
                     {QPalette::ButtonText, QPalette::Button},
                     {QPalette::Text, QPalette::Base},
                     {QPalette::HighlightedText, QPalette::Highlight}};
        for (const auto& pair : pairs) {
            // Each foreground/background pair must reach a contrast ratio of at least 4.5. On
            // failure the message gives the skin, both role numbers and the measured ratio.
            const double c = ContrastRatio(p.color(pair.fore), p.color(pair.back));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: roles %2/%3 contrast %4")
                                              .arg(name)
                                              .arg(pair.fore)
                                              .arg(pair.back)
                                              .arg(c)));
        }
        // Disabled text is told apart from enabled text, yet still readable.
        const double off = ContrastRatio(p.color(QPalette::Disabled, QPalette::WindowText),
                                         p.color(QPalette::Window));
        // Disabled text needs a ratio of at least 1.5 and strictly below the enabled text's ratio
        // on the same Window color. Disabled text painted like enabled text therefore fails.
        QVERIFY2(off >= 1.5 &&
                     off < ContrastRatio(p.color(QPalette::WindowText), p.color(QPalette::Window)),
                 qPrintable(name));
    }
    // Passes only when every skin produced a signature that no other skin has.
    QCOMPARE(looks.size(), SkinNames().size());
}

// Starts from Wood so there is a known palette and style to compare against after each refusal.
void SkinsTest::unknownOrEmptyNameChangesNothing() {
    QVERIFY(ApplySkin(QStringLiteral("Wood (internal)")));
    const QString before = look(QApplication::palette());
    const QStyle* style = QApplication::style();
    // The empty name, the name without its suffix and the name in lower case are all refused, so
    // matching is exact and case-sensitive.
    for (const QString& name :
         {QString(), QStringLiteral("Wood"), QStringLiteral("wood (internal)")}) {
        QVERIFY(!ApplySkin(name));
        QCOMPARE(look(QApplication::palette()), before);
        // The style object is compared by pointer, so a refused name must not install a new style,
        // not even an equal one.
        QCOMPARE(QApplication::style(), style);
    }
}

// A value field paints all of itself (so that a new value repaints nothing under it); it must
// still look like the plain line edit beside it, whose rounded corners show the page under it:
// under every skin, in a tab's page as in a group box.
void SkinsTest::valueFieldsSitOnTheirPageWithoutDarkCorners() {
    QTabWidget tabs;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    QList<std::pair<QWidget*, QWidget*>> pairs;
    // Builds a value field and a read-only line edit of the same fixed size in one layout. Both
    // then sit on the same background, and their pixels can be compared one for one.
    auto addPair = [&pairs](QWidget* parent, QVBoxLayout* layout) {
        auto* field = new ValueField(parent);
        auto* plain = new QLineEdit(parent);
        plain->setReadOnly(true);
        // The cast lets one loop handle both widgets, since each must be a QLineEdit.
        for (QLineEdit* e : {static_cast<QLineEdit*>(field), plain}) {
            e->setFixedSize(110, 22);
            e->setFocusPolicy(Qt::NoFocus);  // a focus frame would tell them apart
            layout->addWidget(e);
        }
        pairs.append({field, plain});
    };
    // The first pair goes on a page inside the tab widget; the second, below, goes in a group box.
    // The two have different window tops.
    addPair(page, column);
    column->addStretch(1);
    tabs.addTab(page, QStringLiteral("Прибор"));
    tabs.resize(300, 200);
    QGroupBox box(QStringLiteral("Ток"));
    addPair(&box, new QVBoxLayout(&box));
    box.resize(200, 120);
    // The field must paint opaquely; otherwise its corners would show the page simply because
    // nothing was painted there.
    QVERIFY(pairs.first().first->testAttribute(Qt::WA_OpaquePaintEvent));
    // The field's meta-object must report the same class name as the plain edit.
    QCOMPARE(QString::fromLatin1(pairs.first().first->metaObject()->className()),
             QStringLiteral("QLineEdit"));

    for (const QString& name : SkinNames()) {
        QVERIFY(ApplySkin(name));
        for (const auto& [field, plain] : pairs) {
            QWidget* top = field->window();
            top->show();
            QVERIFY(QTest::qWaitForWindowExposed(top));
            // The whole window is grabbed, so each crop includes what was painted under the widget
            // at its rounded corners.
            const QImage all = top->grab().toImage();
            const QImage mine = all.copy(QRect(field->mapTo(top, QPoint(0, 0)), field->size()));
            const QImage theirs = all.copy(QRect(plain->mapTo(top, QPoint(0, 0)), plain->size()));
            // (-1,-1) means no difference was found; both loops stop at the first pixel that
            // differs.
            QPoint differs(-1, -1);
            for (int y = 0; y < mine.height() && differs.x() < 0; ++y)
                for (int x = 0; x < mine.width() && differs.x() < 0; ++x)
                    if (mine.pixel(x, y) != theirs.pixel(x, y))
                        differs = QPoint(x, y);
            // The failure names the skin, the class of the window, the first differing pixel and
            // both colors there.
            if (differs.x() >= 0)
                QFAIL(qPrintable(
                    QStringLiteral("%1 in %2: at %3,%4 %5, plain %6")
                        .arg(name, top->metaObject()->className())
                        .arg(differs.x())
                        .arg(differs.y())
                        .arg(mine.pixelColor(differs).name(), theirs.pixelColor(differs).name())));
            // The window is hidden again, so the next pass shows it afresh under the newly applied
            // skin.
            top->hide();
        }
    }
}

// The skin draws a group's frame in bands; together they must give the picture stretched once,
// with no line lost or doubled where two bands meet, whatever the height.
void SkinsTest::groupFrameIsFusionsPictureAtAnyHeight() {
    QVERIFY(ApplySkin(QStringLiteral("Wood (internal)")));
    // This Qt resource is the picture the skin's group frame must reproduce; the test cannot
    // compare anything without it.
    const QPixmap picture(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    QVERIFY(!picture.isNull());
    QGroupBox untitled;  // no title: the frame starts 3 pixels below the top
    // Each height is drawn both ways. The smallest, 20, leaves only 8 rows between the 6-pixel top
    // and bottom margins once the 3-pixel offset is taken off.
    for (int height : {20, 35, 64, 67, 96, 97, 301}) {
        const QRect rect(5, 4, 230, height);
        // Both images start from the same opaque fill and use the same smooth scaling. Transparent
        // parts and filtered edges then come out identical whenever the drawn frames match.
        auto draw = [&](auto&& paint) {
            QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x40, 0x80, 0xC0));
            QPainter p(&image);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            paint(p);
            return image;
        };
        const QImage skin = draw([&](QPainter& p) {
            QStyleOptionFrame o;
            o.initFrom(&untitled);
            o.rect = rect;
            qApp->style()->drawPrimitive(QStyle::PE_FrameGroupBox, &o, &p, &untitled);
        });
        // The reference is one qDrawBorderPixmap over the rectangle moved 3 pixels down. It uses
        // 6-pixel margins on every side: corners unscaled, edges and center stretched once.
        const QImage once = draw([&](QPainter& p) {
            qDrawBorderPixmap(&p, rect.adjusted(0, 3, 0, 0), QMargins(6, 6, 6, 6), picture);
        });
        // Images compare equal only when size, format and every pixel match. A row lost or doubled
        // at a band seam fails at that height.
        QVERIFY2(skin == once, qPrintable(QStringLiteral("height %1").arg(height)));
    }
}

QTEST_MAIN(SkinsTest)
#include "gui_skins.moc"

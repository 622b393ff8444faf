// A caption measures its text once, but it must ask the layout for exactly the room a QLabel of
// the same text, font and settings asks for, before and after any of them change.
#include <QtTest>

#include "app/skins.h"
#include "widgets/caption.h"

class CaptionTest : public QObject {
    Q_OBJECT
  private slots:
    void sameHintsAsALabel_data();
    void sameHintsAsALabel();
    void followsChanges();
};

namespace {

using Setup = std::function<void(QLabel&)>;

}  // namespace

void CaptionTest::sameHintsAsALabel_data() {
    // Each row gives a caption text and a setup that is applied to both the QLabel and the
    // CaptionLabel, so any difference in their hints comes from the caption's own measuring.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Setup>("setup");
    // The rows with this do-nothing setup check only the text itself: Cyrillic, blanks at the
    // ends, an empty string and a long line.
    const Setup none = [](QLabel&) {};
    QTest::newRow("cyrillic") << QStringLiteral("Uan, В =") << none;
    QTest::newRow("blanks kept") << QStringLiteral("  P,  Вт = ") << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("long") << QStringLiteral("Логический номер прибора на линии связи:") << none;
    QTest::newRow("right, centred")
        << QStringLiteral("Ia, A =")
        << Setup([](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); });
    QTest::newRow("centred") << QStringLiteral("Kp =")
                             << Setup([](QLabel& l) { l.setAlignment(Qt::AlignCenter); });
    QTest::newRow("margin") << QStringLiteral("F, Гц =")
                            << Setup([](QLabel& l) { l.setMargin(3); });
    QTest::newRow("contents margins")
        << QStringLiteral("F, Гц =") << Setup([](QLabel& l) { l.setContentsMargins(4, 1, 7, 2); });
    QTest::newRow("minimum size") << QStringLiteral("x")
                                  << Setup([](QLabel& l) { l.setMinimumSize(40, 30); });
    QTest::newRow("bold, large") << QStringLiteral("Lumeron") << Setup([](QLabel& l) {
        QFont f = l.font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 6);
        l.setFont(f);
    });
    QTest::newRow("right to left")
        << QStringLiteral("Uab, В =")
        << Setup([](QLabel& l) { l.setLayoutDirection(Qt::RightToLeft); });
    // Left to QLabel; the caption must not change what it gives.
    QTest::newRow("rich") << QStringLiteral("<b>Ua</b>, В") << none;
    QTest::newRow("wrapped") << QStringLiteral("two words and some more words")
                             << Setup([](QLabel& l) { l.setWordWrap(true); });
    QTest::newRow("framed") << QStringLiteral("0c 143mc") << Setup([](QLabel& l) {
        l.setFrameShape(QFrame::Panel);
        l.setFrameShadow(QFrame::Sunken);
    });
    QTest::newRow("indent") << QStringLiteral("Ub") << Setup([](QLabel& l) { l.setIndent(9); });
    // A buddy makes '&' a shortcut marker that QLabel does not draw, so the caption must not
    // measure the ampersand as text.
    QTest::newRow("shortcut") << QStringLiteral("&Порт:")
                              << Setup([](QLabel& l) { l.setBuddy(&l); });
}

void CaptionTest::sameHintsAsALabel() {
    QFETCH(QString, text);
    QFETCH(Setup, setup);
    // Each row is checked under both skins, and the widgets are built after the skin is applied so
    // that both take it from the start.
    for (const char* skin : {"Neutral (internal)", "DarkGlass (internal)"}) {
        QVERIFY(ApplySkin(QString::fromLatin1(skin)));
        QWidget window;
        QLabel label(text, &window);
        CaptionLabel caption(text, &window);
        // Setup runs after construction, so any settings the caption measured at construction are
        // already out of date here.
        setup(label);
        setup(caption);
        // Both hints are compared, because a layout uses the minimum hint as well as the preferred
        // one.
        QCOMPARE(caption.sizeHint(), label.sizeHint());
        QCOMPARE(caption.minimumSizeHint(), label.minimumSizeHint());
    }
}

// Measured once, it measures again when the text, font or alignment changed.
void CaptionTest::followsChanges() {
    // Neither widget is shown; the first call to same() is what makes the caption measure.
    QWidget window;
    QLabel label(QStringLiteral("Uan, В ="), &window);
    CaptionLabel caption(QStringLiteral("Uan, В ="), &window);
    auto same = [&] {
        return caption.sizeHint() == label.sizeHint() &&
               caption.minimumSizeHint() == label.minimumSizeHint();
    };
    QVERIFY(same());
    // The setters are called through a QLabel pointer, and QLabel's setters are not virtual, so
    // the caption cannot rely on overriding them to notice the change.
    for (QLabel* l : {&label, static_cast<QLabel*>(&caption)})
        l->setText(QStringLiteral("Мощность полная, кВА ="));
    QVERIFY(same());
    QFont f = caption.font();
    f.setPointSize(f.pointSize() + 3);
    for (QLabel* l : {&label, static_cast<QLabel*>(&caption)})
        l->setFont(f);
    QVERIFY(same());
    for (QLabel* l : {&label, static_cast<QLabel*>(&caption)})
        l->setMargin(5);
    QVERIFY(same());
    // Turning to rich text after plain text must hand the measuring back to QLabel.
    for (QLabel* l : {&label, static_cast<QLabel*>(&caption)})
        l->setText(QStringLiteral("<i>rich</i> now"));
    QVERIFY(same());
}

// QTEST_MAIN creates the application object that the widgets and skins need.
QTEST_MAIN(CaptionTest)
#include "gui_caption.moc"

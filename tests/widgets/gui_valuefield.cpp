// The value field leaves its corners to the skin style, which paints them with its kept picture of
// the panel, and the style fills a sunken value label with the colour behind it: each must look
// exactly as a plain widget does, after every change of skin, and the kept pictures like freshly
// drawn ones.
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

#include "app/skins.h"
#include "widgets/plainglyphs.h"
#include "widgets/valuefield.h"

namespace {

// Where two pictures first differ, or an empty text when they are the same.
QString firstDifference(const QImage& mine, const QImage& theirs) {
    if (mine.size() != theirs.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x)
            if (mine.pixel(x, y) != theirs.pixel(x, y))
                return QStringLiteral("at %1,%2 %3, plain %4")
                    .arg(x)
                    .arg(y)
                    .arg(mine.pixelColor(x, y).name(), theirs.pixelColor(x, y).name());
    return {};
}

// Fields and plain read-only line edits side by side: one pair on the window, one in a group box
// that tints what is behind it, so the two fields have different backdrops in the same palette.
struct Pairs {
    QWidget window;
    QGroupBox* box = new QGroupBox(QStringLiteral("Ток"), &window);
    ValueField* fields[2] = {new ValueField(&window), new ValueField(box)};
    QLineEdit* plains[2] = {new QLineEdit(&window), new QLineEdit(box)};

    Pairs() {
        auto* column = new QVBoxLayout(&window);
        auto* top = new QHBoxLayout;
        column->addLayout(top);
        column->addWidget(box);
        auto* boxed = new QHBoxLayout(box);
        for (int i = 0; i < 2; ++i) {
            plains[i]->setReadOnly(true);
            for (QLineEdit* e : {static_cast<QLineEdit*>(fields[i]), plains[i]}) {
                e->setFocusPolicy(Qt::NoFocus);  // a focus frame would tell them apart
                (i == 0 ? top : boxed)->addWidget(e);
            }
        }
    }
    void set(const QString& text, Qt::Alignment alignment, bool enabled, QSize size) {
        for (int i = 0; i < 2; ++i)
            for (QLineEdit* e : {static_cast<QLineEdit*>(fields[i]), plains[i]}) {
                e->setFixedSize(size);
                e->setText(text);
                e->setAlignment(alignment);
                e->setEnabled(enabled);
            }
        box->layout()->activate();  // side by side at their new size, not overlapping
        window.layout()->activate();
    }
    // Each pair as the window shows it, the field first.
    QList<std::pair<QImage, QImage>> pictures() {
        const QImage all = window.grab().toImage();
        auto at = [&](const QWidget* w) {
            return all.copy(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
        };
        return {{at(fields[0]), at(plains[0])}, {at(fields[1]), at(plains[1])}};
    }
};

}  // namespace

class ValueFieldTest : public QObject {
    Q_OBJECT
  private slots:
    void looksLikeAReadOnlyLineEdit();
    void sunkenValueLabelLooksAsFilledByQt();
    void keptPanelIsTheStylesOwn();
    void pointsFindTheCharactersShown();
    void plainGlyphsAreWhatALayoutGives();
};

// The same widgets go through every case in turn; a picture kept from the case before (another
// skin, size or state) would differ from one drawn afresh.
void ValueFieldTest::looksLikeAReadOnlyLineEdit() {
    Pairs pairs;
    pairs.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pairs.window));
    struct Text {
        QString text;
        Qt::Alignment alignment;
    };
    const Text texts[] = {
        {QString(), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("220.15"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("-0.0042"), Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("1 234"), Qt::AlignHCenter | Qt::AlignTop},
        {QStringLiteral("-123456789012345678901234567890.5"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("-1\u00A0234,5"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("нет информ."), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("NaN"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("+∞"), Qt::AlignRight | Qt::AlignVCenter},
    };
    auto compare = [](const QString& where, const QImage& mine, const QImage& theirs) {
        const QString difference = firstDifference(mine, theirs);
        QVERIFY2(difference.isEmpty(), qPrintable(where + difference));
    };
    // The skin changes fastest: the next case has the same size and state in other colours.
    for (const QSize size : {QSize(110, 22), QSize(80, 30)})
        for (const bool enabled : {true, false})
            for (const Text& t : texts)
                for (const char* skin : {"Neutral (internal)", "DarkGlass (internal)",
                                         "Terminal4bit (internal)", "Wood (internal)"}) {
                    QVERIFY(ApplySkin(QString::fromLatin1(skin)));
                    QCoreApplication::processEvents();  // widgets take a new palette from events
                    pairs.set(t.text, t.alignment, enabled, size);
                    const QString where = QStringLiteral("%1, %2x%3, %4, \"%5\"")
                                              .arg(QString::fromLatin1(skin))
                                              .arg(size.width())
                                              .arg(size.height())
                                              .arg(enabled ? "enabled" : "disabled", t.text);
                    const auto seen = pairs.pictures();
                    QPixmapCache::clear();
                    const auto fresh = pairs.pictures();
                    for (int i = 0; i < 2; ++i) {
                        const QString in = where + QLatin1String(i ? ", in a box: " : ": ");
                        compare(in, seen[i].first, seen[i].second);
                        compare(QStringLiteral("kept, ") + in, seen[i].first, fresh[i].first);
                        if (QTest::currentTestFailed())
                            return;
                    }
                }
    // A selection as well.
    pairs.set(QStringLiteral("220.15"), Qt::AlignRight | Qt::AlignVCenter, true, QSize(110, 22));
    pairs.fields[0]->setSelection(1, 3);
    pairs.plains[0]->setSelection(1, 3);
    const auto seen = pairs.pictures();
    compare(QStringLiteral("selection: "), seen[0].first, seen[0].second);
}

// A sunken value label is filled with the colour behind it, in each skin in turn, as a label
// that Qt fills under plain Fusion with that colour shows.
void ValueFieldTest::sunkenValueLabelLooksAsFilledByQt() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* box = new QGroupBox(QStringLiteral("Опрос"), &window);
    column->addWidget(box);
    auto* row = new QHBoxLayout(box);
    auto* label = new QLabel(box);
    auto* filled = new QLabel(box);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    filled->setStyle(fusion.get());
    filled->setAutoFillBackground(true);
    for (QLabel* l : {label, filled}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setFixedSize(76, 22);
        row->addWidget(l);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* skin : {"Neutral (internal)", "DarkGlass (internal)", "Wood (internal)"})
        for (const QString& text : {QString(), QStringLiteral("12345"), QStringLiteral("0.125")}) {
            QVERIFY(ApplySkin(QString::fromLatin1(skin)));
            QCoreApplication::processEvents();  // widgets take a new palette from events
            QPalette p = filled->palette();
            p.setColor(QPalette::Window, BackdropColor(label));
            filled->setPalette(p);
            label->setText(text);
            filled->setText(text);
            auto pictures = [&] {
                const QImage all = window.grab().toImage();
                return std::pair{
                    all.copy(QRect(label->mapTo(&window, QPoint(0, 0)), label->size())),
                    all.copy(QRect(filled->mapTo(&window, QPoint(0, 0)), filled->size()))};
            };
            const auto [mine, theirs] = pictures();
            QPixmapCache::clear();
            const QImage fresh = pictures().first;
            const QString where = QString::fromLatin1(skin) + u' ' + text + u' ';
            QVERIFY2(firstDifference(mine, theirs).isEmpty(),
                     qPrintable(where + firstDifference(mine, theirs)));
            QVERIFY2(firstDifference(mine, fresh).isEmpty(),
                     qPrintable(QStringLiteral("kept, ") + where + firstDifference(mine, fresh)));
        }
}

// The skin keeps a line edit's panel as a picture and copies it. The copy must be what the style
// under the skin draws itself, wherever it lands and whatever its size and state: fields and plain
// line edits share the kept picture, so comparing them with each other would not show it.
void ValueFieldTest::keptPanelIsTheStylesOwn() {
    QLineEdit edit;
    for (const char* skin : {"Neutral (internal)", "DarkGlass (internal)"}) {
        QVERIFY(ApplySkin(QString::fromLatin1(skin)));
        auto* skinStyle = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(skinStyle && skinStyle->baseStyle());
        for (const QRect rect : {QRect(0, 0, 110, 22), QRect(7, 5, 76, 20), QRect(3, 11, 40, 30)})
            for (const bool enabled : {true, false}) {
                QStyleOptionFrame o;
                o.initFrom(&edit);
                o.rect = rect;
                o.lineWidth = 1;
                o.state.setFlag(QStyle::State_Enabled, enabled);
                o.state.setFlag(QStyle::State_Sunken);
                auto draw = [&](const QStyle* style) {
                    QImage image(130, 50, QImage::Format_ARGB32_Premultiplied);
                    image.fill(QColor(0x40, 0x80, 0xC0));
                    QPainter p(&image);
                    style->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &p, &edit);
                    return image;
                };
                const QImage kept = draw(skinStyle);
                const QImage own = draw(skinStyle->baseStyle());
                const QString where = QStringLiteral("%1 %2,%3 %4x%5 %6: ")
                                          .arg(QString::fromLatin1(skin))
                                          .arg(rect.x())
                                          .arg(rect.y())
                                          .arg(rect.width())
                                          .arg(rect.height())
                                          .arg(enabled ? "enabled" : "disabled");
                QVERIFY2(firstDifference(kept, own).isEmpty(),
                         qPrintable(where + firstDifference(kept, own)));
            }
    }
}

// A field draws most numbers from their glyphs instead of through the line edit's paint, which is
// also where the line edit works out where its text sits. A click or a screen reader's query for a
// point must still find the character drawn there, as on a plain line edit, after each new number
// of another width and after a text that is no plain number.
void ValueFieldTest::pointsFindTheCharactersShown() {
    Pairs pairs;
    pairs.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pairs.window));
    QVERIFY(ApplySkin(QStringLiteral("Neutral (internal)")));
    QCoreApplication::processEvents();
    const QString texts[] = {
        QStringLiteral("1"),
        QStringLiteral("-12 345,678"),
        QStringLiteral("220,15"),
        QStringLiteral("нет информ."),
        QStringLiteral("7"),
        QStringLiteral("-0,5"),
        QString(),
        QStringLiteral("49,998"),
    };
    for (const Qt::Alignment alignment :
         {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter,
          Qt::AlignLeft | Qt::AlignVCenter})
        for (const QString& text : texts) {
            pairs.set(text, alignment, true, QSize(110, 22));
            // Painted twice, as a value that reads the same again would be.
            pairs.pictures();
            pairs.pictures();
            for (int x = 0; x < 110; x += 2) {
                const QPoint at(x, 11);
                QVERIFY2(
                    pairs.fields[0]->cursorPositionAt(at) == pairs.plains[0]->cursorPositionAt(at),
                    qPrintable(QStringLiteral("\"%1\" at x %2: %3, plain %4")
                                   .arg(text)
                                   .arg(x)
                                   .arg(pairs.fields[0]->cursorPositionAt(at))
                                   .arg(pairs.plains[0]->cursorPositionAt(at))));
            }
        }
}

// Wherever a font is taken for plain numbers, any number of its characters comes out as the text
// layout gives it: the same glyphs at the same places, and the same width. Fonts that are not
// taken are left to the layout, which is always right.
void ValueFieldTest::plainGlyphsAreWhatALayoutGives() {
    const auto& set = PlainGlyphs::kCharacters;
    QStringList numbers = {QStringLiteral("0"), QStringLiteral("-1\u00A0234,5"),
                           QStringLiteral("1 1.1,1-1")};
    quint32 seed = 12345;
    for (int n = 0; n < 40; ++n) {
        QString number;
        for (int length = 1 + n % 12; length > 0; --length) {
            seed = seed * 1103515245u + 12345u;
            number += QChar(set[(seed >> 16) % set.size()]);
        }
        numbers += number;
    }
    int taken = 0;
    for (const QString& family : QFontDatabase::families())
        for (const int size : {7, 9, 12})
            for (const bool bold : {false, true}) {
                QFont font(family, size);
                font.setBold(bold);
                const PlainGlyphs* glyphs = PlainGlyphs::forFont(font);
                if (glyphs == nullptr)
                    continue;
                ++taken;
                for (const QString& number : std::as_const(numbers)) {
                    QGlyphRun run;
                    qreal width = 0;
                    if (!glyphs->layOut(number, &run, &width))
                        continue;  // a character the font lacks
                    QTextLayout layout(number, font);
                    QTextOption option;
                    option.setFlags(QTextOption::IncludeTrailingSpaces);
                    layout.setTextOption(option);
                    layout.beginLayout();
                    const QTextLine line = layout.createLine();
                    layout.endLayout();
                    const QList<QGlyphRun> runs = layout.glyphRuns();
                    const QString where = QStringLiteral("%1 %2%3 \"%4\"")
                                              .arg(family)
                                              .arg(size)
                                              .arg(bold ? " bold" : "", number);
                    QVERIFY2(runs.size() == 1, qPrintable(where));
                    QVERIFY2(runs.first().glyphIndexes() == run.glyphIndexes(), qPrintable(where));
                    QList<QPointF> expected = run.positions();
                    for (QPointF& p : expected)
                        p.ry() += glyphs->ascent();
                    QVERIFY2(runs.first().positions() == expected, qPrintable(where));
                    QVERIFY2(
                        line.naturalTextWidth() == width,
                        qPrintable(
                            where +
                            QStringLiteral(" %1 vs %2").arg(line.naturalTextWidth()).arg(width)));
                }
            }
    QVERIFY2(taken > 0, "no font was taken for plain numbers");
}

QTEST_MAIN(ValueFieldTest)
#include "gui_valuefield.moc"

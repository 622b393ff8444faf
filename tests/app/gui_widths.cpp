// No caption is cut: in Russian and in English, on every page and tool window, each visible
// label's, button's, group title's and tab's text fits the room its widget gives it.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QtTest>

#include "app/language.h"
#include "windowtour.h"

Q_DECLARE_METATYPE(Language)

namespace {

QString plain(const QString& text) {
    QString t = text;
    return t.remove(QLatin1Char('&'));
}

// The widest line of a text as `w` draws it.
int textWidth(const QWidget* w, const QString& text) {
    int widest = 0;
    for (const QString& line : plain(text).split(QRegularExpression(QStringLiteral("[\r\n]"))))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

QString describe(const QWidget* w, const QString& text, int need, int room) {
    return QStringLiteral("%1 %2 (%3) \"%4\": needs %5 px, has %6")
        .arg(tour::AreaOf(w), w->objectName(), QString::fromLatin1(w->metaObject()->className()),
             text)
        .arg(need)
        .arg(room);
}

// What is cut of `w`, if anything.
QStringList cut(QWidget* w) {
    QStringList found;
    auto check = [&](const QString& text, int need, int room) {
        if (!text.trimmed().isEmpty() && need > room)
            found << describe(w, text, need, room);
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A wrapped label breaks its lines instead; rich text is measured by its document.
        if (!l->wordWrap() && !Qt::mightBeRichText(l->text()) && l->pixmap().isNull())
            check(l->text(), textWidth(l, l->text()) + 2 * l->margin() + std::max(0, l->indent()),
                  l->contentsRect().width());
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (b->menu())
            opt.features |= QStyleOptionButton::HasMenu;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        int need = textWidth(b, b->text());
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        if (b->menu())
            need += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
        check(b->text(), need, room.width());
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* c = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(c);
        opt.text = c->text();
        const bool box = qobject_cast<QCheckBox*>(w) != nullptr;
        const QRect room = c->style()->subElementRect(
            box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, c);
        check(c->text(), textWidth(c, c->text()), room.width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.textAlignment = g->alignment();
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        check(g->title(), label.right() + 1, g->width());
    } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
        // A tab is cut when it is narrower than its text needs (elided) or lies beyond the
        // bar (scrolled out of sight).
        // A tab is as wide as its text and half this space (QTabBar's own size hint).
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) / 2;
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect r = bar->tabRect(i);
            const int room = std::min(r.right(), bar->width() - 1) - std::max(r.left(), 0) + 1;
            check(bar->tabText(i), textWidth(bar, bar->tabText(i)) + space, room);
        }
    }
    return found;
}

}  // namespace

class WidthsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { QFile::remove(QStringLiteral("Tervex.ini")); }
    void cleanupTestCase() { language::install(*qApp, Language::Russian); }

    void captionsFit_data() {
        QTest::addColumn<Language>("language");
        QTest::newRow("ru") << Language::Russian;
        QTest::newRow("en") << Language::English;
    }
    void captionsFit() {
        QFETCH(Language, language);
        language::install(*qApp, language);
        QSet<QString> offenders;
        int measured = 0;
        {
            WindowBench b;
            tour::Tour(b, [&] {
                for (QWidget* window : tour::VisibleWindows()) {
                    for (QWidget* w : tour::VisibleWidgets(window)) {
                        ++measured;
                        for (const QString& o : cut(w))
                            offenders.insert(o);
                    }
                }
            });
            for (QWidget* window : tour::VisibleWindows())
                window->close();
        }
        QVERIFY(measured > 500);
        QStringList list(offenders.cbegin(), offenders.cend());
        list.sort();
        QVERIFY2(list.isEmpty(), qPrintable(list.join(QLatin1Char('\n'))));
    }

    // The measure itself: each kind of caption squeezed into too little width is found, and
    // with the width it asks for it is not.
    void squeezedCaptionIsFound() {
        const QString text = QStringLiteral("Коэффициент трансформации");
        QLabel label(text);
        QPushButton button(text);
        QCheckBox check(text);
        QGroupBox group(text);
        QTabWidget tabs;
        tabs.addTab(new QWidget, text);
        tabs.addTab(new QWidget, text);
        for (QWidget* w : std::initializer_list<QWidget*>{&label, &button, &check, &group, &tabs}) {
            w->show();
            QWidget* measured = w == &tabs ? tabs.findChild<QTabBar*>() : w;
            w->setFixedWidth(60);
            QApplication::processEvents();
            QVERIFY2(!cut(measured).isEmpty(), w->metaObject()->className());
            // A tab widget's own size hint stops at 200 px: room for the bar's is given.
            w->setFixedWidth(std::max({w->sizeHint().width(), w->minimumSizeHint().width(),
                                       w == &tabs ? measured->sizeHint().width() + 8 : 0}));
            QApplication::processEvents();
            QVERIFY2(cut(measured).isEmpty(), qPrintable(cut(measured).join(u'\n')));
        }
    }
};

QTEST_MAIN(WidthsTest)
#include "gui_widths.moc"

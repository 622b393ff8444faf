// The window in English: with the English translation installed, no text the operator can see
// on any page or tool window is still Russian, area by area.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

#include "app/inifile.h"
#include "app/language.h"
#include "windowtour.h"

namespace {

// The language selector names each language in that language.
const QStringList kBilingual = {QStringLiteral("Язык / Language"), QStringLiteral("Русский")};

// True when the text holds any Cyrillic letter (U+0400 to U+04FF), unless the trimmed text is one
// of kBilingual; "Язык / Language" therefore passes, while a text with no Cyrillic letter is never
// a fault.
bool russian(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return cyrillic.match(text).hasMatch() && !kBilingual.contains(text.trimmed());
}

// Per-area record of one tour; noRussianText skips an area whose widget count is zero, and
// walkSeesTheWindow reads the texts to prove the tour reached what it judges.
struct Seen {
    QMap<QString, int> widgets;          // by area
    QMap<QString, QSet<QString>> texts;  // every text seen, by area
    QMap<QString, QSet<QString>> faults;
};

// Empty texts are neither recorded nor judged; each Russian text becomes one line naming object,
// class, kind of text and the text, and since faults is a set the same finding on repeated visits
// is reported once.
void note(Seen& seen, const QString& area, const QWidget* w, const char* what,
          const QString& text) {
    if (text.isEmpty())
        return;
    seen.texts[area].insert(text);
    if (russian(text))
        seen.faults[area].insert(QStringLiteral("%1 (%2) %3: \"%4\"")
                                     .arg(w->objectName(),
                                          QString::fromLatin1(w->metaObject()->className()),
                                          QString::fromLatin1(what), text));
}

// Item views whose cells are recorded data, shown as written in any language.
const QStringList kDataViews = {QStringLiteral("journalTable")};

// Reads the texts an item view shows: header sections along the header's orientation, or the
// display text of cells under the root index, skipping views whose cells are recorded data.
void viewTexts(Seen& seen, const QString& area, const QAbstractItemView* v) {
    const QAbstractItemModel* model = v->model();
    if (!model)
        return;
    // A header view is handled before the kDataViews check, so headers are judged under their own
    // name even when the cells they head are skipped.
    if (auto* h = qobject_cast<const QHeaderView*>(v)) {
        for (int i = 0; i < h->count(); ++i)
            note(seen, area, v, "header", model->headerData(i, h->orientation()).toString());
        return;
    }
    if (kDataViews.contains(v->objectName()))
        return;
    // At most the first 100 rows are read, every column of each, which bounds the work on a long
    // view.
    for (int r = 0; r < std::min(model->rowCount(v->rootIndex()), 100); ++r) {
        for (int c = 0; c < model->columnCount(v->rootIndex()); ++c)
            note(seen, area, v, "item", model->index(r, c, v->rootIndex()).data().toString());
    }
}

// Judges every text one visible widget can show, filed under the area tour::AreaOf gives it; a
// widget matching several casts, such as a button that also has a menu, contributes from each.
void look(Seen& seen, QWidget* w) {
    const QString area = tour::AreaOf(w);
    seen.widgets[area] += 1;
    // Only a top-level window has a title of its own to show.
    if (w->isWindow())
        note(seen, area, w, "window title", w->windowTitle());
    note(seen, area, w, "tooltip", w->toolTip());
    note(seen, area, w, "accessible name", w->accessibleName());
    note(seen, area, w, "accessible description", w->accessibleDescription());
    if (auto* l = qobject_cast<QLabel*>(w))
        note(seen, area, w, "text", l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        note(seen, area, w, "text", b->text());
        // The actions of a button's drop-down menu are visible texts too, only reached through the
        // button.
        if (auto* p = qobject_cast<QPushButton*>(w); p && p->menu()) {
            for (QAction* a : p->menu()->actions())
                note(seen, area, w, "menu item", a->text());
        }
    }
    if (auto* g = qobject_cast<QGroupBox*>(w))
        note(seen, area, w, "title", g->title());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < c->count(); ++i)
            note(seen, area, w, "item", c->itemText(i));
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        note(seen, area, w, "text", e->text());
        note(seen, area, w, "placeholder", e->placeholderText());
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        note(seen, area, w, "special value", s->specialValueText());
    if (auto* p = qobject_cast<QProgressBar*>(w))
        note(seen, area, w, "text", p->text());
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        note(seen, area, w, "text", t->toPlainText());
    if (auto* t = qobject_cast<QTextEdit*>(w))
        note(seen, area, w, "text", t->toPlainText());
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        viewTexts(seen, area, v);
    // A tab's text belongs with the page it shows.
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            // The tab text is filed under the area of the page it opens, so it is judged with that
            // page even when the tab widget lies in another area.
            const QString pageArea = tour::AreaOf(t->widget(i));
            note(seen, pageArea, t, "tab", t->tabText(i));
            note(seen, pageArea, t, "tab tooltip", t->tabToolTip(i));
        }
    }
}

}  // namespace

// initTestCase fills seen_ once; walkSeesTheWindow and both noRussianText functions only read it,
// so they depend on that tour having run first.
class EnglishTest : public QObject {
    Q_OBJECT
  private:
    Seen seen_;

  private slots:
    void initTestCase() {
        QFile::remove(QStringLiteral("Tervex.ini"));
        // The translation is installed before the window is built, so the window is created with
        // English texts from the start.
        QVERIFY(language::install(*qApp, Language::English));
        // The bench lives only for this function; seen_ keeps the collected texts, not the
        // widgets.
        WindowBench b;
        const auto visit = [this] {
            for (QWidget* window : tour::VisibleWindows()) {
                for (QWidget* w : tour::VisibleWidgets(window))
                    look(seen_, w);
            }
        };
        tour::Tour(b, visit);
        // A page kept out of sight (the clock's) still carries texts that must not stay
        // Russian should it be shown.
        b.showPage("PageControl1", "TStuning");
        // Pass over tabs hidden during the tour, but only on tab widgets visible with the tuning
        // page shown; each is shown, made current, visited and hidden again so the window ends as
        // it was.
        for (QTabWidget* tabs : b.form->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i) || !tabs->isVisible())
                    continue;
                tabs->setTabVisible(i, true);
                tabs->setCurrentIndex(i);
                visit();
                tabs->setTabVisible(i, false);
            }
        }
    }

    // The walk reached the window's own texts in English, so it sees what it judges.
    void walkSeesTheWindow() {
        // Texts are kept untrimmed, so "   Device    " must match the tab text with its spaces
        // exactly.
        const QSet<QString>& window = seen_.texts.value(QStringLiteral("window"));
        for (const char* text : {"Exit", "Traffic monitor", "Logical number:", "Find device",
                                 "Auto poll", "   Device    ", "External devices", "none",
                                 "Device settings and file", "Save device settings…"})
            QVERIFY2(window.contains(QString::fromUtf8(text)), text);
        QVERIFY(seen_.texts.value(QStringLiteral("traffic monitor"))
                    .contains(QStringLiteral("Errors only")));
        // The selector keeps its bilingual texts and is not taken for a fault.
        QVERIFY(window.contains(QStringLiteral("Язык / Language")));
    }

    // The selector stores the choice for the next start and says so once, in both languages;
    // choosing the language in effect changes nothing but the file.
    void selectorStoresForNextStart() {
        // Without the file no language is stored, so the bench starts in the language installed by
        // initTestCase.
        QFile::remove(QStringLiteral("Tervex.ini"));
        WindowBench b;
        b.messages.take();
        auto* selector = b.get<QComboBox>("ComboBoxLanguage");
        QCOMPARE(selector->currentText(), QStringLiteral("English"));
        // setCurrentIndex alone does not emit activated, which Qt emits only on a user's choice,
        // so the signal is emitted by hand to act as the operator.
        const auto choose = [selector](int item) {
            selector->setCurrentIndex(item);
            emit selector->activated(item);
        };
        choose(selector->findText(QStringLiteral("Русский")));
        const QStringList said = b.messages.take();
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0].contains(QStringLiteral("следующем запуске")));
        QVERIFY(said[0].contains(QStringLiteral("next time")));
        QCOMPARE(language::stored(IniFile()), std::optional(Language::Russian));
        // The choice is only stored; the running window stays English until the next start.
        QCOMPARE(language::current(), Language::English);
        choose(selector->findText(QStringLiteral("English")));
        // Choosing the language already in effect stores it again but says nothing.
        QCOMPARE(b.messages.take(), QStringList());
        QCOMPARE(language::stored(IniFile()), std::optional(Language::English));
        // Only the section of the language was written.
        QFile ini(QStringLiteral("Tervex.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The whole file is compared, so any other section written would fail here.
        QCOMPARE(ini.readAll(), QByteArray("[Язык]\nЯзык=en\n"));
    }

    // The window's own messages speak English too: each is translated where it is shown.
    void messagesInEnglish_data() {
        // ini is written before the window is built; action 0 types a logical number, 1 tries to
        // save settings while polling, and -1 does nothing, leaving the message to startup.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("logical number out of range")
            << QByteArray() << 0
            << QStringLiteral("The logical number must \rbe in the range \r1 to 247 ");
        // A stored speed of 5 is read at startup and rejected, so its message is said while the
        // window is built.
        QTest::newRow("stored speed out of range") << QByteArray("[Соединение]\nСкорость=5\n") << -1
                                                   << QStringLiteral("Invalid port baud rate: 5");
        QTest::newRow("settings file while polling")
            << QByteArray() << 1 << QStringLiteral("Stop polling the device first");
    }
    void messagesInEnglish() {
        QFETCH(QByteArray, ini);
        QFETCH(int, action);
        QFETCH(QString, expected);
        QFile::remove(QStringLiteral("Tervex.ini"));
        if (!ini.isEmpty()) {
            QFile f(QStringLiteral("Tervex.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        WindowBench b;
        // Messages said while building the window are taken first, so only those caused by the
        // action remain.
        if (action == 0) {
            b.messages.take();
            b.typeNumber("Edit1", QStringLiteral("300"));
        } else if (action == 1) {
            // Auto poll is checked before Start so polling is running when the save is triggered.
            b.get<QCheckBox>("CheckBoxAuto")->setChecked(true);
            b.click("BitBtnStart");
            b.messages.take();
            b.form->findChild<QAction*>(QStringLiteral("ActionSaveSettings"))->trigger();
        }
        const QStringList said = b.messages.take();
        // The expected message must be among those said, and no message said at all may hold
        // Russian.
        QVERIFY2(said.contains(expected), qPrintable(said.join(u'|')));
        for (const QString& m : said)
            QVERIFY2(!russian(m), qPrintable(m));
    }

    // One row per listed area, plus one for every area starting with "window " that the tour met,
    // so an unlisted tool window is judged too.
    void noRussianText_data() {
        QTest::addColumn<QString>("area");
        for (const tour::Area& a : tour::Areas())
            QTest::newRow(a.name) << QString::fromLatin1(a.name);
        // Windows of no listed area would show here.
        for (auto it = seen_.widgets.cbegin(); it != seen_.widgets.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("window ")))
                QTest::newRow(qPrintable(it.key())) << it.key();
        }
    }
    void noRussianText() {
        QFETCH(QString, area);
        if (seen_.widgets.value(area) == 0)
            QSKIP("nothing of this area is shown");
        // Sorted so the failure message lists faults in a stable order.
        QStringList faults(seen_.faults.value(area).cbegin(), seen_.faults.value(area).cend());
        faults.sort();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(EnglishTest)
#include "gui_english.moc"

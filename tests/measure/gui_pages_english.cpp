// The measuring, settings and calibration pages under the English translation: no text the
// operator can see or a screen reader can announce is left in Russian, in the pages' first
// state and after the replies that put texts of their own on them; and what goes into files
// (the CSV log's header, the catalogue's names) stays Russian whatever the language.

// The window first: its polling group names a target as the settings declare a type.
#include "windowbench.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <functional>
#include <memory>

#include "calibration/currentoutputpage.h"
#include "calibration/metrologypage.h"
#include "calibration/valueentrydialog.h"
#include "measure/indicator.h"
#include "measure/indicatorview.h"
#include "measure/infochannelview.h"
#include "measure/measuredvaluespage.h"
#include "measure/measurementlog.h"
#include "measure/trendwindow.h"
#include "pagebench.h"
#include "replies.h"
#include "settings/clockpage.h"
#include "settings/currentconverterpage.h"
#include "settings/mainparameterpage.h"
#include "settings/ratiogroup.h"
#include "settings/remoteindicatorpage.h"

namespace {

// True as soon as one character belongs to the Cyrillic script. Latin text, digits, punctuation
// and the empty string give false. A Latin text with a single Cyrillic letter in it counts as
// Russian.
bool HasCyrillic(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Every text of `root` and its descendants, hidden ones included (a sheet that only a reply
// shows, a button in another state), that is still in Russian, as "object: text".
QStringList RussianTexts(QWidget* root) {
    QStringList found;
    // Each hit records the object's name and class beside the text, so the failure message points
    // at the widget. Texts that are empty or have no Cyrillic add nothing.
    auto check = [&found](const QObject* o, const QString& text) {
        if (HasCyrillic(text))
            found << QStringLiteral("%1 (%2): %3")
                         .arg(o->objectName(), QString::fromLatin1(o->metaObject()->className()),
                              text);
    };
    // Reads the horizontal and vertical headers of a model, plus the display text and tooltip of
    // every cell. A view or combo without a model is skipped. Only top-level rows are visited, so
    // children of tree items are not scanned.
    auto checkModel = [&](const QObject* o, const QAbstractItemModel* model) {
        if (!model)
            return;
        for (int c = 0; c < model->columnCount(); ++c)
            check(o, model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(); ++r) {
            check(o, model->headerData(r, Qt::Vertical).toString());
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex i = model->index(r, c);
                check(o, model->data(i).toString());
                check(o, model->data(i, Qt::ToolTipRole).toString());
            }
        }
    };
    // findChildren searches recursively, so nested and hidden widgets are included. It does not
    // return the object itself, which is why the root is prepended.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // The window title, tooltip and accessible texts are read from every widget whatever its
        // class, since a screen reader announces them even where nothing is drawn.
        check(w, w->windowTitle());
        check(w, w->toolTip());
        check(w, w->accessibleName());
        check(w, w->accessibleDescription());
        if (auto* l = qobject_cast<QLabel*>(w))
            check(w, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check(w, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            check(w, g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            check(w, e->text());
            check(w, e->placeholderText());
        }
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            check(w, s->text());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) {
                check(w, t->tabText(i));
                check(w, t->tabToolTip(i));
            }
        // An editable combo's current text need not be one of its model's items, so it is checked
        // apart from the model.
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            check(w, c->currentText());
            checkModel(w, c->model());
        }
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            checkModel(w, v->model());
        // Chart texts are not widget properties. The title, axis titles, series names and legend
        // labels are reached through the chart, its axes, its series and its legend markers.
        if (auto* v = qobject_cast<QChartView*>(w)) {
            QChart* chart = v->chart();
            check(w, chart->title());
            for (QAbstractAxis* a : chart->axes())
                check(w, a->titleText());
            for (QAbstractSeries* s : chart->series())
                check(w, s->name());
            for (QLegendMarker* m : chart->legend()->markers())
                check(w, m->label());
        }
    }
    return found;
}

// A measured block: the first values without information (FF FF FF FF), the rest numbers.
QByteArray BlockWithoutInformation() {
    // Every parameter starts at 1.0. The pages read the data from byte 3 of a reply, so bytes 3 to
    // 10 are the first eight data bytes. Overwriting them with 0xFF turns the first two four-byte
    // values into the no-information pattern and leaves the rest as 1.0.
    QByteArray reply = replies::measuredBlock(QList<float>(kParameterCount, 1.0f));
    for (int i = 3; i < 3 + 8; ++i)
        reply[i] = char(0xFF);
    return reply;
}

// An information-channel packet body (from its status byte) with the given status.
QByteArray ChannelBody(qint8 status) {
    // The body is zero-filled to infochannel::kBodyLength bytes, with only the status at byte 0.
    // The qint8 is stored as its byte, so a status of -3 ends up as 0xFD.
    QByteArray body(infochannel::kBodyLength, '\0');
    body[0] = char(status);
    return body;
}

}  // namespace

class PagesEnglishTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void pagesShowNoRussian_data();
    void pagesShowNoRussian();
    void messagesAreEnglish_data();
    void messagesAreEnglish();
    void filesStayRussian();
    void portFollowsAfterTheEnglishConfirmation();

  private:
    // A member, so it lives for the whole run: installTranslator keeps a pointer to it rather than
    // a copy.
    QTranslator translator_;
};

// A failing QVERIFY in initTestCase stops the whole test case before any row runs. The rows never
// check Russian texts without the translation in place.
void PagesEnglishTest::initTestCase() {
    QVERIFY(translator_.load(QStringLiteral(":/i18n/tervex_en.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator_));
    // Qt's own widgets (the calendar) speak the language of the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

// Each row builds its page on a fresh bench, brings it into the states whose texts it sets
// itself (walking the earlier states into `earlier`), and hands it back for the last walk.
using Keep = std::vector<std::unique_ptr<QObject>>;
using PageMaker = std::function<QWidget*(PageBench&, Keep&, QStringList& earlier)>;
// Registers the std::function so it can be a column of QTest's data table. Keep holds objects a
// page uses but does not own, such as the bench's timers.
Q_DECLARE_METATYPE(PageMaker)

void PagesEnglishTest::pagesShowNoRussian_data() {
    QTest::addColumn<PageMaker>("make");

    // Needs no bench. The page is given kMeasuredBlockDataLength bytes starting at data offset 3
    // of a block whose first two values carry no information.
    QTest::newRow("measured values, a block without information")
        << PageMaker([](PageBench&, Keep&, QStringList&) {
               auto* page = new MeasuredValuesPage;
               const QByteArray reply = BlockWithoutInformation();
               page->ShowMeasuredBlock(reinterpret_cast<const quint8*>(reply.constData()) + 3,
                                       kMeasuredBlockDataLength);
               return page;
           });
    // Status 0 and then -3 put two different states on the view. Each state is scanned into
    // `earlier` before the next packet replaces its texts. ClearChannelPage then leaves the
    // no-packet state for the final scan in the test itself.
    QTest::newRow("information channel, a good packet, an error, then none")
        << PageMaker([](PageBench& b, Keep& keep, QStringList& earlier) {
               auto* timer = b.clock.createTimer(nullptr);
               keep.emplace_back(timer);
               auto* view = new InfoChannelView(b.context(), timer);
               for (qint8 status : {qint8(0), qint8(-3)}) {
                   const QByteArray body = ChannelBody(status);
                   view->ShowChannelPacket(reinterpret_cast<const quint8*>(body.constData()));
                   earlier << RussianTexts(view);
               }
               view->ClearChannelPage();
               return view;
           });
    QTest::newRow("indicator, a kilowatt line") << PageMaker([](PageBench& b, Keep&, QStringList&) {
        auto* view = new IndicatorView(b.context(), nullptr);
        view->setLineSetup(0, ShortName(9), IndicatorUnitLabel(9, 3), 3);
        return view;
    });
    // Parameters 9 and 25 are chosen. The clock moves one second before the block arrives. redraw
    // is called directly, so the chart already holds lines, axes and legend markers when it is
    // scanned.
    QTest::newRow("trends, with data") << PageMaker([](PageBench& b, Keep&, QStringList&) {
        auto* w = new TrendWindow(&b.clock);
        w->setParameterChosen(9, true);
        w->setParameterChosen(25, true);
        b.clock.advance(1000);
        w->addMeasuredBlock(BlockWithoutInformation().mid(3, kMeasuredBlockDataLength));
        w->redraw();
        return w;
    });
    // Built on a default PageContext rather than the bench's. The page is handed 20 bytes starting
    // at data offset 3 of a read reply carrying ten values.
    QTest::newRow("main parameters, read") << PageMaker([](PageBench&, Keep&, QStringList&) {
        auto* page = new MainParameterPage(PageContext{});
        const QByteArray reply = replies::read({1, 29, 1, 0, 12, 2010, 3, 0, 1, 1});
        page->ShowMainParameters(reinterpret_cast<const quint8*>(reply.constData()) + 3, 20);
        return page;
    });
    QTest::newRow("ratio group") << PageMaker(
        [](PageBench& b, Keep&, QStringList&) { return new RatioGroup(b.context()); });
    // The read is requested first so the page is waiting for an answer. The port then delivers the
    // reply, which leaves the page in its after-read state.
    QTest::newRow("clock, read") << PageMaker([](PageBench& b, Keep& keep, QStringList&) {
        auto* timer = b.clock.createTimer(nullptr);
        keep.emplace_back(timer);
        auto* page = new ClockPage(b.context(), timer);
        page->sBitBtnReadTimeClick();
        b.port.deliver(replies::read({30, 15, 10, 5, 3, 2010, 0}));
        return page;
    });
    QTest::newRow("remote indicator") << PageMaker(
        [](PageBench& b, Keep&, QStringList&) { return new RemoteIndicatorPage(b.context()); });
    QTest::newRow("current converter") << PageMaker(
        [](PageBench& b, Keep&, QStringList&) { return new CurrentConverterPage(b.context()); });
    // Scanned once idle. Clicking BitBtnSetNet starts the run and the first reply answers it.
    // After a second on the clock, four float values arrive, so the final scan sees the running
    // state.
    QTest::newRow("metrology, idle and running")
        << PageMaker([](PageBench& b, Keep&, QStringList& earlier) {
               auto* page = new MetrologyPage(b.context());
               earlier << RussianTexts(page);
               page->findChild<QPushButton*>(QStringLiteral("BitBtnSetNet"))->click();
               b.port.deliver(replies::read({0}));
               b.clock.advance(1000);
               b.port.deliver(replies::read(replies::floatWords({75.062f, 57.74f, 6.5f, 5.0f})));
               return page;
           });
    // Scanned idle, then started by the set-current slot and answered with a one-word reply, so
    // the final scan sees the running state.
    QTest::newRow("current outputs, idle and running")
        << PageMaker([](PageBench& b, Keep&, QStringList& earlier) {
               auto* page = new CurrentOutputPage(b.context());
               earlier << RussianTexts(page);
               page->sBitBtnSetCurrClick();
               b.port.deliver(replies::read({1}));
               return page;
           });
    QTest::newRow("value entry") << PageMaker(
        [](PageBench&, Keep&, QStringList&) { return new TForm2; });
}

// Locals are destroyed in reverse order. The page goes first, then the objects in `keep`, then the
// bench, so timers and the bench outlive the page that uses them.
void PagesEnglishTest::pagesShowNoRussian() {
    QFETCH(PageMaker, make);
    PageBench bench;
    Keep keep;
    QStringList russian;
    std::unique_ptr<QWidget> page(make(bench, keep, russian));
    // The page is shown at least 1000 by 600 so the final scan sees it in its shown state. Hidden
    // descendants are scanned anyway.
    page->resize(page->sizeHint().expandedTo(QSize(1000, 600)));
    page->show();
    russian << RussianTexts(page.get());
    // On failure every Russian text found, in earlier states and now, is listed one per line.
    QVERIFY2(russian.isEmpty(), qPrintable(russian.join(QLatin1Char('\n'))));
}

// What the pages say in message boxes, including the texts they show of other folders.
using Action = std::function<void(PageBench&)>;
Q_DECLARE_METATYPE(Action)

void PagesEnglishTest::messagesAreEnglish_data() {
    QTest::addColumn<Action>("act");
    // Each action builds a fresh page on the row's bench, fills one named line edit and calls a
    // click slot through the member pointer. [=] copies the literal's pointer, the text and the
    // member pointer, so the action can run after mainPage returns.
    auto mainPage = [](const char* edit, const QString& text, void (MainParameterPage::*click)()) {
        return Action([=](PageBench& b) {
            MainParameterPage page(b.context());
            page.findChild<QLineEdit*>(QLatin1String(edit))->setText(text);
            (page.*click)();
        });
    };
    QTest::newRow("logical number not given")
        << mainPage("EditReadLog", QString(), &MainParameterPage::BitBtnWriteLogClick);
    QTest::newRow("logical number out of range")
        << mainPage("EditReadLog", QStringLiteral("300"), &MainParameterPage::BitBtnWriteLogClick);
    QTest::newRow("device number out of range") << mainPage(
        "EditNumDev", QStringLiteral("70000"), &MainParameterPage::BitBtnSaveNumDevClick);
    QTest::newRow("parity not selected")
        << mainPage("EditNumDev", QString(), &MainParameterPage::BitBtnWriteParClick);
    // The save writes a frame, and that first written frame is echoed back as the device's answer.
    // value(0) yields an empty entry if nothing was written.
    QTest::newRow("written") << Action([](PageBench& b) {
        MainParameterPage page(b.context());
        page.findChild<QLineEdit*>(QStringLiteral("EditNumDev"))->setText(QStringLiteral("7"));
        page.BitBtnSaveNumDevClick();
        b.port.deliver(replies::echo(b.takeWritten().value(0)));
    });
    // An empty edit text in ComboBoxMaxValI is what the save has to refuse with a message.
    QTest::newRow("ratio texts not numbers") << Action([](PageBench& b) {
        RatioGroup group(b.context());
        group.findChild<QComboBox*>(QStringLiteral("ComboBoxMaxValI"))->setEditText(QString());
        group.BitBtnSaveSchKpClick();
    });
    // Two refusals in one row, an empty entry and then "1e99". The row checks only that at least
    // one message came and that none of them holds Cyrillic.
    QTest::newRow("value entry empty and too large") << Action([](PageBench&) {
        TForm2 dialog;
        dialog.edit()->clear();
        dialog.ButtonEnterValClick();
        dialog.edit()->setText(QStringLiteral("1e99"));
        dialog.ButtonEnterValClick();
    });
    // The timer is declared before the page, so it is destroyed after it. Resetting the bench's
    // address hook leaves the page without a logical number when it reads.
    QTest::newRow("clock without logical number") << Action([](PageBench& b) {
        auto timer = std::unique_ptr<LinkTimer>(b.clock.createTimer(nullptr));
        ClockPage page(b.context(), timer.get());
        b.hooks.address.reset();
        page.sBitBtnReadTimeClick();
    });
    // A file with foreign contents, and then a folder, must both be refused by open. Each
    // errorString goes through messagebox::Show so the bench records it like any page message. The
    // temporary folder is removed when the action ends.
    QTest::newRow("measurement log on a foreign file") << Action([](PageBench&) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("something else\n");
        f.close();
        MeasurementLog log;
        QVERIFY(!log.open(path));
        messagebox::Show(log.errorString());
        QVERIFY(!log.open(dir.path()));
        messagebox::Show(log.errorString());
    });
}

// Every row must produce at least one message, so an action that shows nothing fails instead of
// passing with nothing checked.
void PagesEnglishTest::messagesAreEnglish() {
    QFETCH(Action, act);
    PageBench bench;
    act(bench);
    const QStringList messages = bench.messages.take();
    QVERIFY(!messages.isEmpty());
    for (const QString& m : messages)
        QVERIFY2(!HasCyrillic(m), qPrintable(m));
}

// The log's header and the catalogue's data names are read by spreadsheets, scripts and the
// settings file: the translation must not reach them, while the page shows the English.
void PagesEnglishTest::filesStayRussian() {
    // The Shown variants carry the translation, while UnitSymbol and ItemText keep the Russian
    // used in files and settings.
    QCOMPARE(ShownUnitSymbol(9), QStringLiteral("W"));
    QCOMPARE(ShownItemText(0), QStringLiteral("Voltage  Uan"));
    QCOMPARE(UnitSymbol(9), QStringLiteral("Вт"));
    QCOMPARE(ItemText(0), QStringLiteral("Напряжение  Uan"));

    // The header is checked at its start and at one cell from each group of quantities.
    const QByteArray header = MeasurementLog::HeaderLine();
    QVERIFY(header.startsWith("Время;Ua, B;Ub, B;Uc, B;Ia, A;"));
    for (const char* cell : {";Pa, Вт;", ";Qa, Bap;", ";Sa, ВА;", ";KPa;", ";F, Гц;"})
        QVERIFY2(header.contains(cell), cell);

    // A fresh log written and closed at once holds only its first line. QIODevice::readLine keeps
    // the newline, so that whole line, ending included, must equal the byte order mark followed by
    // HeaderLine().
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    MeasurementLog log;
    QVERIFY(log.open(path));
    log.close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readLine(), LineAppender::kByteOrderMark + header);
}

// The window holds a new speed back while "Settings written " is open: the box is recognised by
// its English text, not by the Russian one.
void PagesEnglishTest::portFollowsAfterTheEnglishConfirmation() {
    // The tuning tab holds the baud controls used below.
    WindowBench w;
    w.showPage("PageControl1", "TStuning");
    QStringList shown;
    QList<int> baudWhileShown;
    // Stands in for the message box. It records the text, lets queued work run as if the box
    // stayed open, and records the port's baud at that moment.
    messagebox::SetAnswerer([&](const QString& text) {
        shown << text;
        // The operator takes a while to read it; the window's queued work runs meanwhile.
        QCoreApplication::processEvents();
        baudWhileShown << w.port->baud();
    });
    // The test expects index 4 to end as 19200, starting from 9600.
    w.get<QComboBox>("ComboBoxBaud3")->setCurrentIndex(4);
    w.click("BitBtnWriteBaud");
    const QStringList frames = w.takeWritten();
    // Exactly one frame must go out. Echoing it back is the device's confirmation, which opens the
    // box.
    QCOMPARE(frames.size(), 1);
    w.port->deliver(replies::echo(frames.first()));
    QCOMPARE(shown, QStringList{QStringLiteral("Settings written ")});
    // The baud must still be 9600 while the box is open and 19200 only after the answerer returns.
    QCOMPARE(baudWhileShown, QList<int>{9600});
    QCOMPARE(w.port->baud(), 19200);
}

QTEST_MAIN(PagesEnglishTest)
#include "gui_pages_english.moc"

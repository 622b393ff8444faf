// The window as a screen reader meets it: every text a read-only label or field shows can be
// read through the accessibility interfaces, and every button is announced by its own text.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include "../measure/channelpacket.h"
#include "replies.h"
#include "windowbench.h"

namespace {

QString plain(QString s) {
    return s.remove(QLatin1Char('&')).simplified();
}

QString describe(QAccessibleInterface* a) {
    QObject* o = a->object();
    return QStringLiteral("%1 \"%2\"")
        .arg(o ? o->objectName() : QString(), a->text(QAccessible::Name));
}

// What a screen reader would fail to say about one control, or nothing.
QString fault(QAccessibleInterface* a) {
    QObject* o = a->object();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        const QString own = plain(b->text());
        // Qt's own inner parts (the calendar's month arrows) are Qt's to name.
        if (own.isEmpty() && a->text(QAccessible::Name).trimmed().isEmpty() &&
            !b->objectName().startsWith(QLatin1String("qt_")))
            return QStringLiteral("button %1 with a picture alone has no name").arg(describe(a));
        if (!own.isEmpty() && plain(a->text(QAccessible::Name)) != own)
            return QStringLiteral("button %1 is announced instead of \"%2\"").arg(describe(a), own);
        return {};
    }
    QString shown;
    if (auto* l = qobject_cast<QLabel*>(o))
        shown = plain(l->text());
    else if (auto* e = qobject_cast<QLineEdit*>(o); e && e->echoMode() == QLineEdit::Normal)
        shown = plain(e->text());
    if (shown.isEmpty())
        return {};
    // A label without a name of its own is read by its text; one named by its caption must
    // give its value as value or description.
    if (plain(a->text(QAccessible::Name)).contains(shown) ||
        plain(a->text(QAccessible::Value)) == shown ||
        plain(a->text(QAccessible::Description)) == shown)
        return {};
    return QStringLiteral("%1 shows \"%2\" that cannot be read").arg(describe(a), shown);
}

void walk(QAccessibleInterface* a, QSet<QString>& faults, QSet<QObject*>& seen) {
    if (!a)
        return;
    if (QObject* o = a->object())
        seen.insert(o);
    if (const QString f = fault(a); !f.isEmpty())
        faults.insert(f);
    for (int i = 0; i < a->childCount(); ++i)
        walk(a->child(i), faults, seen);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        QFile::remove(QStringLiteral("Tervex.ini"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void captionedValuesAndButtonsCanBeRead();
    void valueFollowsEveryChange();
    void walkFindsAnUnreadableValue();
};

void AccessibilityTest::captionedValuesAndButtonsCanBeRead() {
    WindowBench b;
    // One read left unanswered, one spoilt by its checksum and one measured reply: every
    // statistics field and the measured block show something.
    b.click("BitBtnStart");
    b.clock.advance(4000);
    b.click("BitBtnStart");
    QByteArray spoilt = replies::measuredBlock(QList<float>(29, 1.0f));
    spoilt[spoilt.size() - 1] = char(spoilt.back() ^ 0x55);
    b.port->deliver(spoilt);
    b.click("BitBtnStart");
    b.clock.advance(40);
    b.port->deliver(replies::measuredBlock(QList<float>(29, 12.5f)));
    b.takeWritten();
    for (const char* name : {"StaticTextTimeMeasure", "StaticTextMax", "StaticTextNoAnsw",
                             "StaticTextErrCRC", "StaticTextAllEnquiry", "EditUa"}) {
        const QString shown = b.form->findChild<QLabel*>(QString::fromLatin1(name))
                                  ? b.get<QLabel>(name)->text()
                                  : b.get<QLineEdit>(name)->text();
        QVERIFY2(!shown.isEmpty(), name);
    }
    // The device's version and scheme, read on the main parameter page.
    b.showPage("PageControl1", "TStuning");
    b.showPage("PageControlSetAllParam", "TSSetParam");
    b.click("BitBtnMainParam");
    b.port->deliver(replies::read({201, 29, 1, 1, 1234, 2010, 0, 1, 1, 1}));
    b.clock.advance(1000);
    b.port->deliver(replies::read(QList<quint16>(12, 0)));
    b.takeWritten();
    QVERIFY(!b.get<QLabel>("StaticTextVersDev")->text().isEmpty());
    QVERIFY(!b.get<QLabel>("StaticTextSchInp")->text().isEmpty());
    // The device's clock, a minute and a half behind the computer's.
    b.click("sBitBtnReadTime");
    const QDateTime device = QDateTime::fromMSecsSinceEpoch(b.clock.nowMs()).addSecs(-90);
    b.port->deliver(
        replies::read({quint16(device.time().second()), quint16(device.time().minute()),
                       quint16(device.time().hour()), quint16(device.date().day()),
                       quint16(device.date().month()), quint16(device.date().year()), 0}));
    b.takeWritten();
    QVERIFY(!b.get<QLabel>("sLabelDifTime")->text().isEmpty());

    QSet<QString> faults;
    QSet<QObject*> seen;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(b.form.get());
    QVERIFY(window);
    // The calibration readings, read while the metrology procedure runs: its start reads the
    // scheme and the ratios, then the first measured block.
    b.showPage("PageControlSetAllParam", "TSSetMetrol");
    b.click("BitBtnSetNet");
    b.port->deliver(replies::read({0}));
    b.clock.advance(1000);
    b.port->deliver(replies::read(replies::floatWords({75.062f, 57.74f, 6.5f, 5.0f})));
    b.clock.advance(1000);
    b.port->deliver(replies::measuredBlock(QList<float>(29, 57.74f)));
    b.takeWritten();
    QVERIFY(!b.get<QLabel>("StaticTextUbn")->text().isEmpty());
    walk(window, faults, seen);
    // The information channel's status row, from one packet of its stream.
    b.showPage("PageControl1", "sTabSheet4");
    const QByteArray packet = channel::Packet().bytes();
    b.port->deliver(packet + channel::noise(268 - int(packet.size())));
    QVERIFY(!b.get<QLabel>("StaticTextRelU")->text().isEmpty());
    walk(window, faults, seen);
    // Every page and sub-page in turn, as the operator opens them.
    for (QTabWidget* tabs : b.form->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            walk(window, faults, seen);
        }
    }
    QStringList list(faults.begin(), faults.end());
    list.sort();
    QVERIFY2(list.isEmpty(), qPrintable(list.join(QLatin1Char('\n'))));
    // The walk reached the controls the fault was found on.
    for (const char* name : {"StaticTextTimeMeasure", "StaticTextMax", "StaticTextNoAnsw",
                             "StaticTextErrCRC", "StaticTextAllEnquiry", "StaticTextVersDev",
                             "StaticTextSchInp", "BitBtnSetNet", "sBitBtnSetCurr", "EditUa",
                             "StaticTextUbn", "sLabelDifTime", "StaticTextRelU", "StaticText9"})
        QVERIFY2(seen.contains(b.get(name)), name);
    // The statistics are named by their captions, the buttons by their own texts.
    QAccessibleInterface* max = QAccessible::queryAccessibleInterface(b.get("StaticTextMax"));
    QCOMPARE(max->text(QAccessible::Name), QStringLiteral("max ="));
    QCOMPARE(max->text(QAccessible::Description), b.get<QLabel>("StaticTextMax")->text());
    // The link group's controls are labelled by their captions too (a selector is named by
    // its item on this platform; its caption is its label by relation).
    for (const auto& [name, caption] :
         {std::pair{"ComboBoxPort1", "Порт:"}, std::pair{"ComboBoxBaud1", "Скорость:"},
          std::pair{"StaticText10", "Паритет:"}, std::pair{"Edit1", "Логический номер:"}}) {
        QStringList labels;
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(b.get(name))->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(b.get("Edit1"))->text(QAccessible::Name),
             QStringLiteral("Логический номер:"));
    for (const char* name : {"BitBtnSetNet", "sBitBtnSetCurr"}) {
        auto* button = b.get<QAbstractButton>(name);
        QCOMPARE(plain(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name)),
                 plain(button->text()));
    }
}

// A value emptied by the reset of the statistics is not still read out as the old one.
void AccessibilityTest::valueFollowsEveryChange() {
    WindowBench b;
    b.click("BitBtnStart");
    b.clock.advance(40);
    b.port->deliver(replies::measuredBlock(QList<float>(29, 1.0f)));
    QAccessibleInterface* total =
        QAccessible::queryAccessibleInterface(b.get("StaticTextAllEnquiry"));
    QCOMPARE(total->text(QAccessible::Description), QStringLiteral("1"));
    b.click("ButtonStatClear");
    QCOMPARE(b.get<QLabel>("StaticTextAllEnquiry")->text(), QString());
    QCOMPARE(total->text(QAccessible::Description), QString());
}

// The walk itself: a captioned label that took a value past the helper is caught.
void AccessibilityTest::walkFindsAnUnreadableValue() {
    WindowBench b;
    b.get<QLabel>("StaticTextMax")->setText(QStringLiteral("12mc"));
    QSet<QString> faults;
    QSet<QObject*> seen;
    walk(QAccessible::queryAccessibleInterface(b.form.get()), faults, seen);
    QCOMPARE(faults.size(), 1);
    QVERIFY(faults.begin()->startsWith(QStringLiteral("StaticTextMax")));
}

QTEST_MAIN(AccessibilityTest)
#include "gui_accessibility.moc"

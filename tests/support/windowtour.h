#pragma once
// Everything the operator can see of the window: each tab and sub-tab shown in turn (showing a
// tab is what builds a page built on first show) and the tool windows opened from the title
// strip, with the areas of the window by the folder that writes their texts.
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <functional>

#include "windowbench.h"

namespace tour {

// A part of the window whose texts one folder writes: the widgets named in `roots` and all
// they hold, unless a nearer root claims them. The first area is the window itself.
struct Area {
    const char* name;
    QStringList roots;
};

inline const QList<Area>& Areas() {
    static const QList<Area> areas = {
        {"window", {QStringLiteral("TForm1")}},
        {"status line", {QStringLiteral("StatusBar")}},
        {"traffic monitor", {QStringLiteral("TrafficMonitor")}},
        {"traffic monitor table", {QStringLiteral("monitorTable")}},
        {"measured values", {QStringLiteral("TS_FullInfo")}},
        {"indicator view", {QStringLiteral("TS_Ind")}},
        {"main parameters", {QStringLiteral("TSSetParam")}},
        {"metrology", {QStringLiteral("TSSetMetrol")}},
        {"current outputs", {QStringLiteral("TSSetCurrent")}},
        {"clock", {QStringLiteral("TSSetTime")}},
        {"remote indicator", {QStringLiteral("TSInd"), QStringLiteral("PanelExtDevButtons")}},
        {"current converter", {QStringLiteral("TSAmp")}},
        {"information channel", {QStringLiteral("InfoChannelView")}},
        {"trend window", {QStringLiteral("TrendWindow")}},
        {"journal button", {QStringLiteral("BitBtnWriteJournal")}},
        {"journal window", {QStringLiteral("WriteJournal")}},
    };
    return areas;
}

// The area of a widget: its nearest ancestor (or itself) that is an area's root; a window of
// no known area is an area of its own, named by its object name.
inline QString AreaOf(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        for (const Area& a : Areas()) {
            if (a.roots.contains(at->objectName()))
                return QString::fromLatin1(a.name);
        }
        if (at->isWindow())
            return QStringLiteral("window %1").arg(at->objectName());
    }
    return {};
}

// The tab widgets directly inside `page` (not inside another tab widget of it).
inline QList<QTabWidget*> NestedTabs(QWidget* page) {
    QList<QTabWidget*> nested;
    for (QTabWidget* t : page->findChildren<QTabWidget*>()) {
        QWidget* up = t->parentWidget();
        while (up && up != page && !qobject_cast<QTabWidget*>(up))
            up = up->parentWidget();
        if (up == page)
            nested << t;
    }
    return nested;
}

inline void ShowTabs(QTabWidget* tabs, const std::function<void()>& visit) {
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        visit();
        for (QTabWidget* inner : NestedTabs(tabs->widget(i)))
            ShowTabs(inner, visit);
    }
}

// Calls `visit` once per state of the main window (each tab and sub-tab shown, after a read
// that timed out), then opens the tool windows of the title strip and calls it once more. `visit`
// looks at the visible windows.
inline void Tour(WindowBench& b, const std::function<void()>& visit) {
    // One read left unanswered: the status line and the statistics show their texts.
    b.click("BitBtnStart");
    b.clock.advance(4000);
    b.takeWritten();
    visit();
    for (QTabWidget* tabs : NestedTabs(b.form.get()))
        ShowTabs(tabs, visit);
    b.showPage("PageControl1", "TS_Tervex");
    for (const char* tool : {"BitBtnMonitor", "BitBtnTrends", "BitBtnWriteJournal"}) {
        if (auto* button = b.form->findChild<QPushButton*>(QString::fromLatin1(tool)))
            button->click();
    }
    QApplication::processEvents();
    visit();
}

// The windows the operator sees now.
inline QList<QWidget*> VisibleWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            windows << w;
    }
    return windows;
}

// `window` and every visible widget in it.
inline QList<QWidget*> VisibleWidgets(QWidget* window) {
    QList<QWidget*> widgets{window};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisible())
            widgets << w;
    }
    return widgets;
}

}  // namespace tour

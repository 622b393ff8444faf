#pragma once
// The real main window on a fake port and a manual clock, driven by object names: the wiring
// of TForm1 is what a window test exercises, not a copy of it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/tform1.h"
#include "fakeport.h"
#include "manualclock.h"
#include "messagebox_seam.h"
#include "pagebench.h"

struct WindowBench {
    ManualClock clock;
    FakePort* port = new FakePort;  // the window's from construction on
    MessageRecorder messages;
    std::unique_ptr<TForm1> form;

    WindowBench() {
        form = std::make_unique<TForm1>(port, &clock);
        // Every page's controls, as the tests look them up by name.
        form->ensureAllPagesBuilt();
        form->show();
    }

    // A control of the window, or of `in` (a dialog the window opened).
    template <typename T = QWidget>
    T* get(const char* name, QObject* in = nullptr) {
        T* w = (in ? in : form.get())->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void click(const char* name) { get<QPushButton>(name)->click(); }
    // The page and sub-page by object name, as the operator picks them.
    void showPage(const char* tabs, const char* page) {
        auto* t = get<QTabWidget>(tabs);
        t->setCurrentWidget(get<QWidget>(page));
    }
    // Types a logical number into a number field as the operator would.
    void typeNumber(const char* field, const QString& text) {
        auto* e = get<QLineEdit>(field);
        e->setText(text);
        emit e->textEdited(text);
    }
    QStringList takeWritten() { return TakeHexFrames(port->written); }
    QStringList advance(int ms) {
        clock.advance(ms);
        return takeWritten();
    }
};

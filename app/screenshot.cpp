// Saves a picture of the main window after one read of the transducer, for machines without
// a display and for the documentation: tervex-screenshot [--lang ru|en] OUT.png [page [sub-page]]
// Without --lang the window speaks as the program would in this folder.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>

#include "app/inifile.h"
#include "app/language.h"
#include "app/tform1.h"
#include "link/qtserialport.h"
#include "link/timer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const language::Option lang = language::takeOption(args);
    if (args.size() < 2 || !lang.error.isEmpty()) {
        QTextStream(stderr)
            << lang.error << "\n"
            << "usage: tervex-screenshot [--lang ru|en] OUT.png [page [sub-page]]\n";
        return 2;
    }
    language::install(app, language::choose(lang.language, IniFile(), QLocale::system()));
    SystemClock clock;
    auto* port = new QtSerialPort([](int n) { return IniFile().portOverride(n); });
    TForm1 form(port, &clock);
    form.show();
    if (args.size() > 2) {
        form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
            ->setCurrentIndex(args[2].toInt());
    }
    if (args.size() > 3) {
        const int sub = args[3].toInt();
        for (const char* name : {"PageControl_Tervex", "PageControlSetAllParam", "PageControl3"}) {
            if (auto* tabs = form.findChild<QTabWidget*>(QString::fromLatin1(name));
                tabs && tabs->isVisible())
                tabs->setCurrentIndex(sub);
        }
    }
    auto* start = form.findChild<QPushButton*>(QStringLiteral("BitBtnStart"));
    if (start && start->isVisible())
        start->click();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 4000 && form.engine().awaitingReply()) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    app.processEvents();
    if (!form.grab().save(args[1])) {
        QTextStream(stderr) << "cannot write " << args[1] << "\n";
        return 1;
    }
    return 0;
}

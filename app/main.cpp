#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <cstdio>
#include <cstring>

#include "app/inifile.h"
#include "app/language.h"
#include "app/terminationsignal.h"
#include "app/tform1.h"
#include "link/eventloop.h"
#include "link/qtserialport.h"
#include "link/timer.h"
#include "tervexversion.h"
#include "widgets/messagebox.h"

int main(int argc, char** argv) {
    // Answered before the window system is needed, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tervex %s\n", TERVEX_VERSION);
            return 0;
        }
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const language::Option lang = language::takeOption(arguments);
    if (!lang.error.isEmpty()) {
        std::fprintf(stderr, "tervex: %s\n", qPrintable(lang.error));
        return 2;
    }
    PreferUnixEventDispatcher();
    // With Qt's own event loop a desktop's native (GTK) file dialog would not be served; Qt's
    // dialog works everywhere and speaks the program's language with the translations below.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // Qt's own dialogs follow the choice: its Russian texts only for Russian.
    language::install(app, language::choose(lang.language, IniFile(), QLocale::system()));
    // Raw frames are for diagnosis; QT_LOGGING_RULES="tervex.frames.debug=true" shows them.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("tervex.*.debug=false"));
    SystemClock clock;
    // COM n maps to a device through the configuration file's port map, read when the port
    // opens so that an edited map takes effect on the next open.
    auto* port = new QtSerialPort([](int n) { return IniFile().portOverride(n); });
    TForm1 form(port, &clock);
    // Closing the main window ends the program, tool windows open or not.
    QObject::connect(&form, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::requested, &form, &TForm1::terminate);
    form.show();
    return app.exec();
}

// The competition office: one instance per computer, its log file, the main
// window and the event loop.
#include "core/languageregistry.h"
#include "core/logfile.h"
#include "documents/documentservices.h"
#include "editors/editorinstall.h"
#include "frame/applicationwindow.h"
#include "frame/singleinstance.h"
#include "office/duvuvapplication.h"
#include "office/installofficeservices.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Every box of the start, the question of a second start first, speaks
    // the language the user chose, Qt's own buttons included. The choice is
    // in the main window's per-user settings; the application keeps its own
    // name until that window gives it its identity (the log file is named
    // after it).
    LanguageRegistry::setStartLanguage(ApplicationWindow::userSettings(QLatin1String(officeAppName)));
    auto* guard = new SingleInstance(QLatin1String(officeInstanceKey));
    if (!guard->shouldStart()) {
        delete guard;
        return 1;
    }
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    openLogFile();
    QObject::connect(guard, &SingleInstance::gotRequest, [](const QStringList& arguments) {
        qInfo("arguments of a second start: %s", qPrintable(arguments.join(QLatin1Char(' '))));
    });
    installDocumentServices();
    installEditorOpeners();
    installOfficeServices();
    reportMissingRules();

    auto* window = new DuvuvApplication;
    window->show();
    const int code = app.exec();
    if (code != 0)
        qDebug("terminated by a signal\n");
    delete window;
    delete guard;
    return 0;
}

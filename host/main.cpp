// quillo: opens the main window and runs the application from the folder "data" beside the
// program inside the UI engine.

#include "mainwindow.h"
#include "win32/commandline.h"
#include "win32/console.h"
#include "windowsize.h"

#include <engine/project.h>

#include <QApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char *argv[])
{
    AttachConsole();
    // Read before QApplication takes out the options it knows: the application gets them all.
    const QStringList arguments = GetCommandLineArguments();

    QApplication application(argc, argv);
    // Only the main window's quit-on-close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const engine::Project project =
        engine::Project::fromDataFolder(QCoreApplication::applicationDirPath(), arguments);
    MainWindow window(project);
    // Bizerba mode, read from the settings store, will go to SetPopup here.

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint origin = CenteredOrigin(screen ? screen->geometry().size() : QSize());

    int exitCode = 1;
    if (window.Create(QStringLiteral("Quillo"), origin, MainWindowSize)) {
        window.SetQuitOnClose(true);
        QApplication::exec();
        // The customer window is closed here once it exists.
        exitCode = 0;
    } else {
        std::fprintf(stderr, "[quillo] %s\n", qUtf8Printable(window.errorString()));
    }
    window.Destroy();
    return exitCode;
}

// quillo: opens the main window and runs the application from the folder "data" beside the
// program inside the UI engine.

#include "mainwindow.h"
#include "opos-sim/opossim.h"
#include "secondscreen.h"
#include "settings.h"
#include "win32/com.h"
#include "win32/commandline.h"
#include "win32/console.h"
#include "win32/windowmode.h"
#include "windowsize.h"

#include <engine/project.h>

#include <QApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char *argv[])
{
    AttachConsole();
    // The customer window's player decodes with FFmpeg unless the environment says otherwise.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Read before QApplication takes out the options it knows: the application gets them all.
    const QStringList arguments = GetCommandLineArguments();

    QApplication application(argc, argv);
    // Only the main window's quit-on-close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // The OPOS controls are created on this thread, a single-threaded apartment.
    win32::CoInitializeEx(nullptr, win32::COINIT_APARTMENTTHREADED);
    // The stand-in controls, when a script names them; without one the classes stay unknown,
    // as on a PC where the controls are not installed.
    opossim::RegisterFromEnvironment();

    const engine::Project project =
        engine::Project::fromDataFolder(QCoreApplication::applicationDirPath(), arguments);
    CustomerWindow secondScreen(QCoreApplication::applicationDirPath());
    MainWindow window(project, &secondScreen);
    const bool bizerba = ReadBizerbaMode();
    window.SetPopup(bizerba);

    // Centred by the screen's size in physical pixels taken as logical ones, as the window
    // system places it; at 96 DPI that is plain centring.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize physical = screen ? (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize() : QSize();
    const QPoint origin = CenteredOrigin(physical);

    int exitCode = 1;
    if (window.Create(QStringLiteral("Quillo"), origin, MainWindowSize)) {
        if (bizerba)
            ApplyWindowMode(window.GetHandle(), true);
        window.SetQuitOnClose(true);
        QApplication::exec();
        secondScreen.CloseSecondScreen();
        win32::CoUninitialize();
        exitCode = 0;
    } else {
        std::fprintf(stderr, "[quillo] %s\n", qUtf8Printable(window.errorString()));
    }
    window.Destroy();
    return exitCode;
}

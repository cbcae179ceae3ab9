#include "mainwindow.h"

#include "pos_printer_standin.h"

#include "bizerbachannel.h"
#include "oposdriver.h"

#include <engine/viewcontroller.h>

#include <QPointer>
#include <QWidget>

MainWindow::MainWindow(const engine::Project &project, SecondScreen *secondScreen)
    : m_project(project), m_secondScreen(secondScreen)
{
}

MainWindow::~MainWindow()
{
    m_viewController.reset();
}

bool MainWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;

    const QRect area = GetClientArea();
    m_viewController = std::make_unique<engine::ViewController>(area.width(), area.height(), m_project);
    if (!m_viewController->engine() || !m_viewController->view()) {
        m_error = m_viewController->errorString();
        return false;
    }

    // No plug-in libraries: the application uses Qt directly. The channel is in place before
    // this returns; deliveries are queued, so even the entry point's first calls find it.
    BizerbaServices services;
    services.driver = &OposDriver::instance();
    services.secondScreen = m_secondScreen;
    RegisterBizerbaChannel(m_viewController->hostMessenger(), GetHandle(), services);
    // The receipt printers' stand-in answers only where QUILLO_POS_SPOOL_DIR names a folder.
    pos_printer::StandIn::installFromEnvironment(m_viewController->hostMessenger());

    // Like a window without a background brush, it paints nothing until the view's first frame
    // is due: painting the whole window when it is first exposed would take the turn of the event
    // loop in which the start-up's first request leaves.
    if (QWidget *window = GetHandle()) {
        window->setUpdatesEnabled(false);
        m_viewController->SetNextFrameCallback([window = QPointer<QWidget>(window)] {
            if (!window)
                return;
            window->setUpdatesEnabled(true);
            // The expose that found updates off left the window marked dirty with no paint to
            // come: paint it now.
            window->repaint();
        });
    }

    SetChildContent(m_viewController->view());
    return true;
}

void MainWindow::OnDestroy()
{
    // Shuts the engine down with its view.
    m_viewController.reset();
    Win32Window::OnDestroy();
}

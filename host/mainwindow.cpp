#include "mainwindow.h"

#include <engine/viewcontroller.h>

MainWindow::MainWindow(const engine::Project &project) : m_project(project) {}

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

    // Plug-in libraries and the "bizerba" channel are registered here, on
    // m_viewController->hostMessenger(), once they exist.

    SetChildContent(m_viewController->view());
    return true;
}

void MainWindow::OnDestroy()
{
    // Shuts the engine down with its view.
    m_viewController.reset();
    Win32Window::OnDestroy();
}

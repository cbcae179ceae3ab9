#pragma once
// The main window: it starts the engine from the project and holds the engine's view.

#include "win32/win32window.h"

#include <engine/project.h>

#include <memory>

namespace engine {
class ViewController;
}

class MainWindow : public Win32Window
{
public:
    explicit MainWindow(const engine::Project &project);
    ~MainWindow() override;

    // Why the engine could not be started, after a failed Create.
    QString errorString() const { return m_error; }

protected:
    bool OnCreate() override;
    void OnDestroy() override;

private:
    engine::Project m_project;
    std::unique_ptr<engine::ViewController> m_viewController;
    QString m_error;
};

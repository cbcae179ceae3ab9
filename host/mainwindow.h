#pragma once
// The main window: it starts the engine from the project, holds the engine's view and answers
// the engine's "bizerba" channel.

#include "win32/win32window.h"

#include <engine/project.h>

#include <memory>

namespace engine {
class ViewController;
}

class SecondScreen;

class MainWindow : public Win32Window
{
public:
    // `secondScreen` (may be null: none) answers the customer-window methods of the channel.
    explicit MainWindow(const engine::Project &project, SecondScreen *secondScreen = nullptr);
    ~MainWindow() override;

    // Why the engine could not be started, after a failed Create.
    QString errorString() const { return m_error; }

protected:
    bool OnCreate() override;
    void OnDestroy() override;

private:
    engine::Project m_project;
    SecondScreen *m_secondScreen;
    std::unique_ptr<engine::ViewController> m_viewController;
    QString m_error;
};

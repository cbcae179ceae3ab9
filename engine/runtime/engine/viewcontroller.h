#pragma once
// The engine together with the view it draws into. Creating it starts the application's entry
// point; destroying it takes the application's widgets down first and then shuts the engine down.

#include <engine/engine.h>
#include <engine/project.h>

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace engine {

class ViewController
{
public:
    // A view of width x height (the view has a QVBoxLayout with no margins for the application's
    // root widget) and an engine started from `project`. When the engine cannot be started,
    // engine() and view() are null and errorString() says why.
    ViewController(int width, int height, const Project &project);
    ~ViewController();
    Q_DISABLE_COPY_MOVE(ViewController)

    Engine *engine() const { return m_engine.get(); }
    QWidget *view() const { return m_view.data(); }
    BinaryMessenger *hostMessenger() const;
    QString errorString() const { return m_error; }

    // `callback` runs once, from the event loop, when the view's first frame is due (see
    // FirstFrame in entry.h). Without an engine it never runs.
    void SetNextFrameCallback(std::function<void()> callback);

private:
    QPointer<QWidget> m_view; // the window that hosts it may delete it first
    std::unique_ptr<Engine> m_engine;
    QString m_error;
};

} // namespace engine

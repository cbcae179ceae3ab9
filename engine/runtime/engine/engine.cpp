/*
 * Runs the application's entry point and gates the host's first frame on it. run resolves the
 * entry point through the process-wide library table, then fills the context with the project's
 * arguments, the view, the application end of the messenger and the frame gate, and calls it.
 * FrameGate opens once the entry point has returned successfully and every hold has been released.
 * At that point it queues all waiting callbacks on the event loop.
 */
#include "engine.h"

#include "applibrary.h"
#include "inprocessmessenger.h"

#include <exception>
#include <utility>

namespace engine {

Engine::Engine(const Project &project)
    : m_project(project), m_messenger(std::make_unique<InProcessMessenger>())
{
}

// The messenger goes with the engine: its handlers are released and whatever is still queued on
// it is dropped.
Engine::~Engine() = default;

bool Engine::run(QWidget *view)
{
    // The error is cleared first so errorString describes only this run.
    m_error.clear();
    const EntryFunction entry = resolveEntryPoint(m_project.libraryPath, m_project.entryPoint, &m_error);
    if (!entry)
        return false;

    m_context.arguments = m_project.entryArguments;
    m_context.assetsPath = m_project.assetsPath;
    m_context.view = view;
    m_context.messenger = m_messenger->appEnd();
    m_context.firstFrame = &m_firstFrame;
    int code = 0;
    // A throw or a nonzero code returns before entryReturned, so the gate never opens and no frame
    // callback fires.
    try {
        code = entry(&m_context);
    } catch (const std::exception &exception) {
        m_error = QStringLiteral("Ponto de entrada \"%1\" lançou uma exceção: %2")
                      .arg(m_project.entryPoint, QString::fromLocal8Bit(exception.what()));
        return false;
    } catch (...) {
        m_error = QStringLiteral("Ponto de entrada \"%1\" lançou uma exceção").arg(m_project.entryPoint);
        return false;
    }
    if (code != 0) {
        m_error = QStringLiteral("Ponto de entrada \"%1\" falhou com o código %2")
                      .arg(m_project.entryPoint)
                      .arg(code);
        return false;
    }
    // A successful return alone may still leave the gate shut while holds taken during the call
    // remain.
    m_firstFrame.entryReturned();
    return true;
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_firstFrame.whenDue(std::move(callback));
}

bool Engine::firstFrameDue() const
{
    return m_firstFrame.due();
}

void Engine::FrameGate::hold()
{
    ++m_holds;
}

void Engine::FrameGate::release()
{
    // An unmatched release is ignored; a negative count would keep due() false for good.
    if (m_holds == 0)
        return;
    --m_holds;
    fireIfDue();
}

void Engine::FrameGate::entryReturned()
{
    m_entryReturned = true;
    fireIfDue();
}

void Engine::FrameGate::whenDue(std::function<void()> callback)
{
    // An empty function is dropped rather than queued.
    if (!callback)
        return;
    m_callbacks.push_back(std::move(callback));
    fireIfDue();
}

void Engine::FrameGate::fireIfDue()
{
    if (!due())
        return;
    // From the event loop: a release may come from deep inside the application (a widget being
    // destroyed), where the host's first paint must not run.
    for (auto &callback : std::exchange(m_callbacks, {}))
        QMetaObject::invokeMethod(&m_calls, std::move(callback), Qt::QueuedConnection);
}

BinaryMessenger *Engine::hostMessenger() const
{
    return m_messenger->hostEnd();
}

BinaryMessenger *Engine::appMessenger() const
{
    return m_messenger->appEnd();
}

} // namespace engine

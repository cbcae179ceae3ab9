#include "engine.h"

#include "applibrary.h"
#include "inprocessmessenger.h"

#include <exception>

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
    m_error.clear();
    const EntryFunction entry = resolveEntryPoint(m_project.libraryPath, m_project.entryPoint, &m_error);
    if (!entry)
        return false;

    m_context.arguments = m_project.entryArguments;
    m_context.assetsPath = m_project.assetsPath;
    m_context.view = view;
    m_context.messenger = m_messenger->appEnd();
    int code = 0;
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
    return true;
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

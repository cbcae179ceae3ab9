#include "viewcontroller.h"

#include <QVBoxLayout>

namespace engine {

ViewController::ViewController(int width, int height, const Project &project)
    : m_view(new QWidget), m_engine(std::make_unique<Engine>(project))
{
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view->resize(width, height);

    if (!m_engine->run(m_view)) {
        // Whatever the application put into the view goes before its engine, as at shutdown.
        m_error = m_engine->errorString();
        delete m_view.data();
        m_engine.reset();
    }
}

ViewController::~ViewController()
{
    // The application's widgets may still talk to the messenger while they are destroyed.
    delete m_view.data();
    m_engine.reset();
}

void ViewController::SetNextFrameCallback(std::function<void()> callback)
{
    if (m_engine)
        m_engine->setNextFrameCallback(std::move(callback));
}

BinaryMessenger *ViewController::hostMessenger() const
{
    return m_engine ? m_engine->hostMessenger() : nullptr;
}

} // namespace engine

#include "win32window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

// The QWidget that plays the native window: it routes its events through its owner and tells it
// when it is destroyed, whoever destroys it.
class Win32Window::NativeWindow : public QWidget
{
public:
    explicit NativeWindow(Win32Window *owner) : m_owner(owner) {}

    ~NativeWindow() override
    {
        if (m_owner)
            m_owner->HandleWindowDestroyed(); // children (the view) still exist here
    }

    void detach() { m_owner = nullptr; }

protected:
    bool event(QEvent *event) override
    {
        // The icon goes on after the first paint: reading it takes longer than the start-up's
        // steps before their first request, and nothing shows it before the window has a frame.
        if (event->type() == QEvent::Paint && !m_iconSet) {
            m_iconSet = true;
            QMetaObject::invokeMethod(this, [this] { setWindowIcon(programIcon()); }, Qt::QueuedConnection);
        }
        if (m_owner && m_owner->MessageHandler(this, event))
            return true;
        return QWidget::event(event);
    }

private:
    Win32Window *m_owner;
    bool m_iconSet = false;
};

Win32Window::Win32Window() = default;

QIcon Win32Window::programIcon()
{
    // Read as PNG by name: an icon made from a file name first asks every image plug-in (and
    // loads their libraries) which of them reads it, before the window's first frame.
    QImageReader reader(QStringLiteral(":/resources/icon-101.png"), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

Win32Window::~Win32Window()
{
    Destroy();
}

bool Win32Window::Create(const QString &title, const QPoint &origin, const QSize &size)
{
    Destroy();

    m_window = new NativeWindow(this);
    m_window->setAttribute(Qt::WA_DeleteOnClose); // closing it destroys it, as on Windows
    m_window->setWindowFlag(Qt::FramelessWindowHint, m_popup);
    m_window->setWindowTitle(title);
    m_window->move(origin);
    m_window->resize(size);
    m_window->show();
    return OnCreate();
}

void Win32Window::Destroy()
{
    if (auto *window = static_cast<NativeWindow *>(m_window.data())) {
        OnDestroy();
        window->detach();
        m_window = nullptr;
        delete window;
    }
}

QRect Win32Window::GetClientArea() const
{
    return m_window ? m_window->rect() : QRect();
}

void Win32Window::SetChildContent(QWidget *content)
{
    m_childContent = content;
    if (!m_window || !content)
        return;
    content->setParent(m_window);
    content->setGeometry(GetClientArea());
    content->show();
    content->setFocus();
}

bool Win32Window::MessageHandler(QWidget *window, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (m_childContent && m_childContent->parentWidget() == window)
            m_childContent->setGeometry(window->rect());
        return false;
    case QEvent::WindowActivate:
        if (m_childContent)
            m_childContent->setFocus();
        return false;
    default:
        return false;
    }
}

void Win32Window::HandleWindowDestroyed()
{
    m_window = nullptr;
    OnDestroy();
    if (m_quitOnClose)
        QCoreApplication::quit();
}

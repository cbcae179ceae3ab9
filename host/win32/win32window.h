#pragma once
// A top-level window with the life cycle of a native Windows window, over a QWidget: created with
// a title, origin and size; the subclass hooks in at creation, at destruction and for every event.

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();
    Q_DISABLE_COPY_MOVE(Win32Window)

    // Creates the window (after destroying an earlier one of this object) at `origin` with
    // `size`, in logical pixels, and shows it. True when the window exists and OnCreate agreed.
    bool Create(const QString &title, const QPoint &origin, const QSize &size);
    // Calls OnDestroy and destroys the window, when there is one.
    void Destroy();

    QWidget *GetHandle() const { return m_window.data(); } // null before Create and after destruction
    QRect GetClientArea() const;

    // Makes `content` the window's child, sized to the client area, with the keyboard focus.
    void SetChildContent(QWidget *content);
    // When set, the window's destruction ends the event loop.
    void SetQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    // When set, the next Create makes a window without frame or title bar.
    void SetPopup(bool popup) { m_popup = popup; }

    // The program's icon (its resource 101), which every window class of the program carries.
    static QIcon programIcon();

protected:
    // Every event of the window passes here first; true means it was consumed.
    virtual bool MessageHandler(QWidget *window, QEvent *event);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    class NativeWindow;
    friend class NativeWindow;

    // The native window is going away: closed by the user or deleted under us.
    void HandleWindowDestroyed();

    bool m_quitOnClose = false;
    bool m_popup = false;
    QPointer<QWidget> m_window; // a NativeWindow
    QPointer<QWidget> m_childContent;
};

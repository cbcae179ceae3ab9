#pragma once
// Scans from a keyboard-wedge barcode scanner: the scanner types the code as key presses and ends
// it with Enter. One filter for the whole application watches the key releases of the main window
// (not only those of a focused field), gathers their characters and delivers the gathered text on
// the release of Enter.
//
// The gap rule, on the application's monotonic clock: a character or Enter that comes more than
// 500 ms after the previous character discards what was gathered before it (500 ms keeps it), so
// slow typing never builds a scan longer than its last character. That cannot tell a quick typist
// from a scanner, so keys that a focused editable field takes are that field's own: they are not
// gathered, and Enter there delivers nothing.
//
// A delivered scan goes to the receiver registered for the top route of the root navigator, and
// nowhere else: the order shells register their page, a dialog may register its own; with any
// other dialog, sheet or screen on top the scan is dropped. So one scan is handled once. A scan is
// delivered only when one route was on top from its first character to its Enter, both the press
// and the release: keys typed into a dialog, and the Enter that closes it, are no scan of the
// screen below.

#include "platform/ui/navigator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform::ui {

class KeyboardWedge : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QString &text)>;

    static constexpr qint64 bufferMillis = 500;

    // Watches the key releases of the window `root` lies in (looked up at each key, so `root` may
    // be put into its window later); scans go to the receivers of `navigator`'s top route.
    KeyboardWedge(QWidget *root, Navigator *navigator, QObject *parent = nullptr);
    ~KeyboardWedge() override;

    // `receiver` gets the scans while the route holding `owner` is the top route. One receiver
    // per owner; it goes with the owner.
    static void setReceiver(QWidget *owner, Receiver receiver);
    static void clearReceiver(QWidget *owner);

    // Whether keys sent to `widget` are typed into it (a field that is not read-only).
    static bool isEditable(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deliver(const QString &text);
    QWidget *topPage() const;
    // Drops what was gathered.
    void forget();

    QPointer<QWidget> m_root;
    QPointer<Navigator> m_navigator;
    QString m_buffer;
    std::optional<qint64> m_lastCharacter;
    // The page of the route on top at the first character gathered, and at the last Enter press.
    QPointer<QWidget> m_gatheredOn;
    QPointer<QWidget> m_enterPressedOn;
    // A character came while another route was on top: the scan is dropped at its Enter.
    bool m_spoiled = false;
};

} // namespace platform::ui

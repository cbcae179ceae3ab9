#pragma once
// The host of a dialog or bottom-sheet route: it covers the whole navigator with a dimmed barrier
// and places the content over it, centred (dialog) or along the bottom edge (sheet). A tap on the
// barrier, outside the content, closes the route when it is dismissible.

#include "platform/ui/route.h"

#include <QWidget>

namespace platform::ui {

class Navigator;

class RouteOverlay : public QWidget
{
    Q_OBJECT

public:
    RouteOverlay(Navigator *navigator, QWidget *content, RouteKind kind, bool dismissible);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent();

    Navigator *m_navigator;
    QWidget *m_content;
    RouteKind m_kind;
    bool m_dismissible;
};

} // namespace platform::ui

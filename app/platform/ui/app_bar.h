#pragma once
// The bar across the top of a screen with its title. Its colours come from the application's
// theme (black in this application).

#include <QFrame>

class QLabel;

namespace platform::ui {

class AppBar : public QFrame
{
    Q_OBJECT

public:
    explicit AppBar(const QString &title = QString(), QWidget *parent = nullptr);
    void setTitle(const QString &title);

private:
    QLabel *m_title;
};

} // namespace platform::ui

#pragma once
// The home screen, opened when start-up ends. For now an empty page: the grid of open comandas
// comes with its own work.

#include <QWidget>

class InitScreen : public QWidget
{
    Q_OBJECT

public:
    explicit InitScreen(QWidget *parent = nullptr);
};

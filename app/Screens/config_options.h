#pragma once
// The settings menu. For now its frame only: the bar with its title and the way back.

#include <QWidget>

class ConfigOptions : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigOptions(QWidget *parent = nullptr);
};

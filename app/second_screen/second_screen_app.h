#pragma once
// The root of the customer-screen engine. For now an empty page: the customer page with its
// items and video comes with its own work.

#include <QWidget>

class SecondScreenApp : public QWidget
{
    Q_OBJECT

public:
    explicit SecondScreenApp(QWidget *parent = nullptr);
};

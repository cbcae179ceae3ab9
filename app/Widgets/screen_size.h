#pragma once
// The size of the screen a widget is shown on, in logical pixels: screens size their parts as
// fractions of it so that one layout fits the 1280 x 799 window and the scale terminals alike.

class QWidget;

class ScreenSize
{
public:
    static double getWidth(QWidget *context);
    static double getHeight(QWidget *context);
};

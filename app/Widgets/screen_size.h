#pragma once
// The size of the screen a widget is shown on, in logical pixels: screens size their parts as
// fractions of it so that one layout fits the 1280 x 799 window and the scale terminals alike.

class QWidget;

class ScreenSize
{
public:
    static double getWidth(QWidget *context);
    static double getHeight(QWidget *context);

    // The scale of the order screens, laid out for 1366 x 768: min(w / 1366, h / 768) kept within
    // 0.55..1.0. Their fixed sizes (type, the keyboard's height) are multiplied by it.
    static double layoutScale(QWidget *context);
    static double layoutScale(double width, double height);
};

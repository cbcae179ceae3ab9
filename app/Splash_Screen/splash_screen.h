#pragma once
// The start-up screen: the application's logo, the progress card of the start-up phases with the
// error or warnings panel, the version and the maker's logo, over the background picture.

#include "Splash_Screen/splash_state.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class SplashCard;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
    // For tests: adjust the steps before the first run.
    explicit SplashScreen(SplashSeams seams, QWidget *parent = nullptr);
    ~SplashScreen() override;

    _SplashScreenState &state() { return *m_state; }

    // The progress card's width for a screen `screenWidth` wide.
    static int cardWidth(int screenWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void rebuildCard();
    void applySizes();

    _SplashScreenState *m_state;
    QPixmap m_background;
    QPixmap m_logo;
    QPixmap m_maker;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_logoLabel = nullptr;
    QWidget *m_gap = nullptr;
    SplashCard *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QWidget *m_cardContent = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_makerLabel = nullptr;
};

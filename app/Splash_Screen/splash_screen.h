#pragma once
// The start-up screen: the application's logo, the progress card of the start-up phases with the
// error or warnings panel, the version and the maker's logo, over the background picture.
//
// It is the view of the widget-free runner (SplashScreenState): each runner signal updates only
// the part it names, a phase's row, the panel under the rows, the countdown's button or the
// version, so a step that ends redraws its own phase's row and nothing else.

#include "Splash_Screen/splash_state.h"
#include "platform/clock.h"
#include "platform/first_frame_hold.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class SplashCard;
class FaseRow;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
    // For tests: adjust the steps before the first run.
    explicit SplashScreen(SplashSeams seams, QWidget *parent = nullptr);
    ~SplashScreen() override;

    SplashScreenState &state() { return *m_state; }

    // How long the screen shows its background alone when no step moves before the runner
    // reaches the server.
    static constexpr qint64 kMontagemMaxMillis = 2000;
    // How long the card waits for the downloads to leave once the runner waits for the server:
    // a server slow to give its time gets the card after this.
    static constexpr qint64 kEsperaServidorMaxMillis = 250;
    // The window's first frame waits for the card, but no longer than this.
    static constexpr qint64 kPrimeiroQuadroMaxMillis = 250;
    // The logos, the card and the version are in place.
    bool montado() const { return m_card != nullptr; }

    // The progress card's width for a screen `screenWidth` wide.
    static int cardWidth(int screenWidth);

    // Parts of the card.
    static QWidget *_iconeStatus(Status status);
    QWidget *_painelErro(int largura);
    QWidget *_painelAvisos(int largura);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Puts the logos, the card and the version together, once; true when it did so now.
    bool montar();
    void esperarMontagem(qint64 millis);
    void build();
    void applySizes();
    int contentWidth() const;
    void _faseRow(int fase);
    void mostrarPainel();
    void mostrarContagem(int segundos);
    void mostrarVersao(const QString &versao);

    SplashScreenState *m_state;
    QPixmap m_background;
    bool m_backgroundLido = false;
    QPixmap m_fundo; // the background stretched to the screen's size

    QPixmap m_logo;
    QPixmap m_maker;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_logoLabel = nullptr;
    QWidget *m_gap = nullptr;
    SplashCard *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    std::vector<FaseRow *> m_rows;
    QPointer<QWidget> m_painel;
    QLabel *m_version = nullptr;
    QLabel *m_makerLabel = nullptr;
    platform::Timer m_montagemTimer;
    bool m_servidorAlcancado = false;
    platform::FirstFrameHold m_primeiroQuadro;
    platform::Timer m_primeiroQuadroTimer;
};

#pragma once
// The start-up screen's pictograms, drawn with QPainter so they share one line weight and scale
// to any size: status marks, phase symbols and the friendly-error symbols.

#include "Splash_Screen/erro_amigavel.h"
#include "Splash_Screen/startup_model.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

enum class SplashIcone {
    circuloVazio, tique, triangulo, xis,
    engrenagem, servidor, nuvemDownload, balanca,
    ampulhetaRiscada, wifiDesligado, relatorio, chip, pecaRiscada, exclamacao,
    lampada, atualizar, setaBaixo, setaCima, copiar
};

QPixmap splashIcon(SplashIcone icone, const QColor &color, int size);
SplashIcone iconeDaFase(FaseIcone icone);
SplashIcone iconeDoErro(ErroIcone icone);

// A small progress ring that turns while it is shown. Its animation runs on a real timer: it is
// decoration only and nothing waits on it.
class SpinningRing : public QWidget
{
    Q_OBJECT
public:
    SpinningRing(const QColor &color, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_color;
    int m_angle = 0;
    int m_timerId = 0;
};

#pragma once
// The live weight panel of the scale card: a framed row with a scale icon, the caption
// "Teste de leitura" above the status, and the last reading in large figures, strong while fresh.
// The polling lives in PesoBalancaAoVivo; this draws it after each tick, touching only what
// changed (a stylesheet set again re-polishes its widget even when it is the same).

#include <QFrame>
#include <optional>

class PesoBalancaAoVivo;
class QLabel;

class PesoAoVivoView : public QFrame
{
    Q_OBJECT

public:
    explicit PesoAoVivoView(QWidget *parent = nullptr);

    PesoBalancaAoVivo *painel() const { return m_painel; }
    QString statusText() const;
    QString figuresText() const;

    void redraw();

private:
    // What the last redraw put on screen.
    struct Shown
    {
        QString colour;
        QString status;
        QString figures;
        bool strong = false;
    };

    PesoBalancaAoVivo *m_painel;
    std::optional<Shown> m_shown;
    QLabel *m_icon;
    QLabel *m_status;
    QLabel *m_figures;
};

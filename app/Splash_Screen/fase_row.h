#pragma once
// One row of the progress card: the phase's status mark, its symbol, its title and what it is
// doing. It is made once and brought up to date in place, touching only what changed.

#include "Splash_Screen/startup_model.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ElidedLabel;

class FaseRow : public QWidget
{
    Q_OBJECT
public:
    explicit FaseRow(QWidget *parent = nullptr);

    // Shows `fase` in a card `largura` wide.
    void mostrar(const Fase &fase, int largura);

    // The status mark now shown (replaced only when the status changes).
    QWidget *marca() const { return m_marca; }

private:
    QHBoxLayout *m_layout;
    QVBoxLayout *m_texts;
    QWidget *m_marca = nullptr;
    std::optional<Status> m_status;
    QLabel *m_icone;
    QColor m_corIcone;
    QLabel *m_titulo;
    ElidedLabel *m_subtitulo = nullptr;
};

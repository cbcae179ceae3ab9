// The progress card's rows: one per phase with its status, symbol, title and what it is doing.

#include "Splash_Screen/fase_row.h"
#include "Splash_Screen/splash_colors.h"
#include "Splash_Screen/splash_icons.h"
#include "Splash_Screen/splash_screen.h"
#include "Widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Side in pixels of every status mark and phase symbol; FaseRow also uses it to work out the
// subtitle's minimum width.
constexpr int iconSize = 22;

QLabel *pictogram(SplashIcone icone, const QColor &color, int size = iconSize)
{
    auto *label = new QLabel;
    label->setPixmap(splashIcon(icone, color, size));
    label->setFixedSize(size, size);
    return label;
}

// Joins with ", " the labels of the steps whose status passes `test`, in the phase's own step
// order; the result is empty when no step passes.
QString labelsWhere(const Fase &fase, const std::function<bool(Status)> &test)
{
    QStringList labels;
    for (const auto &etapa : fase.etapas) {
        if (test(etapa->status))
            labels << etapa->label;
    }
    return labels.join(QStringLiteral(", "));
}

// Picks the text under a phase's title from the phase's overall status. A running parallel phase
// shows the count and all its running steps, e.g. finalizadas() of 3 with 7 steps gives "3 de 7 ·
// Produtos, Taras". A running sequential phase shows its first running step. An error or warning
// lists every step that failed or warned, both kinds together. Any other status gives an empty
// text.
QString subtituloDe(const Fase &fase, Status status)
{
    if (status == Status::executando && fase.paralela)
        return QString::number(fase.finalizadas()) + QStringLiteral(" de ") + QString::number(fase.etapas.size())
               + QStringLiteral(" · ") + labelsWhere(fase, [](Status s) { return s == Status::executando; });
    if (status == Status::executando) {
        for (const auto &etapa : fase.etapas) {
            if (etapa->status == Status::executando)
                return etapa->label;
        }
        return QString();
    }
    if (status == Status::erro || status == Status::aviso)
        return (status == Status::erro ? QStringLiteral("Falhou: ") : QStringLiteral("Com aviso: "))
               + labelsWhere(fase, [](Status s) { return s == Status::aviso || s == Status::erro; });
    return QString();
}

} // namespace

QWidget *SplashScreen::_iconeStatus(Status status)
{
    switch (status) {
    case Status::pendente: return pictogram(SplashIcone::circuloVazio, splash_cores::pendente);
    case Status::executando: return new SpinningRing(splash_cores::ativo, iconSize);
    case Status::ok: return pictogram(SplashIcone::tique, splash_cores::sucesso);
    case Status::aviso: return pictogram(SplashIcone::triangulo, splash_cores::aviso);
    case Status::erro: return pictogram(SplashIcone::xis, splash_cores::erro);
    }
    // Reached only for a value outside the listed statuses, and falls back to the pending mark.
    return pictogram(SplashIcone::circuloVazio, splash_cores::pendente);
}

FaseRow::FaseRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("faseRow"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 6, 0, 6);
    m_layout->setSpacing(12);
    m_icone = new QLabel;
    m_icone->setFixedSize(iconSize, iconSize);
    m_layout->addWidget(m_icone, 0, Qt::AlignTop);

    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_titulo = new QLabel;
    m_titulo->setObjectName(QStringLiteral("faseTitulo"));
    QFont font = m_titulo->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    m_titulo->setFont(font);
    m_texts->addWidget(m_titulo);
    m_layout->addLayout(m_texts, 1);
}

// Updates the row in place: each part is rebuilt or restyled only when it differs from what the
// row already shows. Repeated calls for an unchanged phase therefore touch no widget.
void FaseRow::mostrar(const Fase &fase, int largura)
{
    const Status status = fase.status();
    const QColor cor = status == Status::pendente ? splash_cores::pendente : splash_cores::ativo;

    // The mark's widget type changes with the status (a spinning ring or a pictogram), so it is
    // swapped rather than updated. The first call inserts it before the phase symbol.
    if (m_status != status) {
        QWidget *marca = SplashScreen::_iconeStatus(status);
        if (m_marca) {
            delete m_layout->replaceWidget(m_marca, marca); // the old mark's layout item is ours to free
            delete m_marca;
        } else {
            m_layout->insertWidget(0, marca, 0, Qt::AlignTop);
        }
        m_marca = marca;
        m_status = status;
    }
    // The phase symbol is redrawn only when its colour flips between pending and active.
    if (m_corIcone != cor) {
        m_icone->setPixmap(splashIcon(iconeDaFase(fase.icone), cor, iconSize));
        m_corIcone = cor;
    }

    if (m_titulo->text() != fase.titulo)
        m_titulo->setText(fase.titulo);
    QFont font = m_titulo->font();
    // The title is bold only while the phase is running.
    if (font.bold() != (status == Status::executando)) {
        font.setBold(status == Status::executando);
        m_titulo->setFont(font);
    }
    const QString corTitulo = QStringLiteral("color: %1;").arg(cor.name());
    if (m_titulo->styleSheet() != corTitulo)
        m_titulo->setStyleSheet(corTitulo);

    const QString subtitulo = subtituloDe(fase, status);
    // An empty subtitle deletes the label, so the row shrinks back to the title alone.
    if (subtitulo.isEmpty()) {
        delete m_subtitulo;
        m_subtitulo = nullptr;
        return;
    }
    if (!m_subtitulo) {
        m_subtitulo = new ElidedLabel(subtitulo, 2);
        m_subtitulo->setObjectName(QStringLiteral("faseSubtitulo"));
        m_texts->addWidget(m_subtitulo);
    } else {
        m_subtitulo->setFullText(subtitulo);
    }
    const QColor corSub = status == Status::erro    ? splash_cores::erro
                          : status == Status::aviso ? splash_cores::aviso
                                                    : splash_cores::textoSecundario;
    const QString corTexto = QStringLiteral("color: %1;").arg(corSub.name());
    if (m_subtitulo->styleSheet() != corTexto)
        m_subtitulo->setStyleSheet(corTexto);
    // Width left after the mark and the symbol (2 × 22) and the row's two 12-px gaps, never under
    // 40. For example, a width of 300 gives 300 − 44 − 24 = 232.
    m_subtitulo->setMinimumWidth(qMax(40, largura - 2 * iconSize - 24));
}

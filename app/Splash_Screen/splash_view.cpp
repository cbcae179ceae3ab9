// The progress card: one row per phase with its status, symbol, title and what it is doing.

#include "Splash_Screen/elided_label.h"
#include "Splash_Screen/splash_colors.h"
#include "Splash_Screen/splash_icons.h"
#include "Splash_Screen/splash_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 22;

QLabel *pictogram(SplashIcone icone, const QColor &color, int size = iconSize)
{
    auto *label = new QLabel;
    label->setPixmap(splashIcon(icone, color, size));
    label->setFixedSize(size, size);
    return label;
}

QString labelsWhere(const _Fase &fase, const std::function<bool(_Status)> &test)
{
    QStringList labels;
    for (const auto &etapa : fase.etapas) {
        if (test(etapa->status))
            labels << etapa->label;
    }
    return labels.join(QStringLiteral(", "));
}

} // namespace

QWidget *_SplashScreenState::_iconeStatus(_Status status)
{
    switch (status) {
    case _Status::pendente: return pictogram(SplashIcone::circuloVazio, splash_cores::pendente);
    case _Status::executando: return new SpinningRing(splash_cores::ativo, iconSize);
    case _Status::ok: return pictogram(SplashIcone::tique, splash_cores::sucesso);
    case _Status::aviso: return pictogram(SplashIcone::triangulo, splash_cores::aviso);
    case _Status::erro: return pictogram(SplashIcone::xis, splash_cores::erro);
    }
    return pictogram(SplashIcone::circuloVazio, splash_cores::pendente);
}

QWidget *_SplashScreenState::_faseRow(const _Fase &fase, int largura)
{
    const _Status status = fase.status();
    const QColor cor = status == _Status::pendente ? splash_cores::pendente : splash_cores::ativo;

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("faseRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    layout->addWidget(_iconeStatus(status), 0, Qt::AlignTop);
    layout->addWidget(pictogram(iconeDaFase(fase.icone), cor), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titulo = new QLabel(fase.titulo);
    titulo->setObjectName(QStringLiteral("faseTitulo"));
    QFont font = titulo->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setBold(status == _Status::executando);
    titulo->setFont(font);
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(cor.name()));
    texts->addWidget(titulo);

    QString subtitulo;
    if (status == _Status::executando && fase.paralela) {
        subtitulo = QString::number(fase.finalizadas()) + QStringLiteral(" de ") + QString::number(fase.etapas.size())
                    + QStringLiteral(" · ") + labelsWhere(fase, [](_Status s) { return s == _Status::executando; });
    } else if (status == _Status::executando) {
        for (const auto &etapa : fase.etapas) {
            if (etapa->status == _Status::executando) {
                subtitulo = etapa->label;
                break;
            }
        }
    } else if (status == _Status::erro || status == _Status::aviso) {
        subtitulo = (status == _Status::erro ? QStringLiteral("Falhou: ") : QStringLiteral("Com aviso: "))
                    + labelsWhere(fase, [](_Status s) { return s == _Status::aviso || s == _Status::erro; });
    }
    if (!subtitulo.isEmpty()) {
        const QColor corSub = status == _Status::erro    ? splash_cores::erro
                              : status == _Status::aviso ? splash_cores::aviso
                                                         : splash_cores::textoSecundario;
        auto *sub = new ElidedLabel(subtitulo, 2);
        sub->setObjectName(QStringLiteral("faseSubtitulo"));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(corSub.name()));
        sub->setMinimumWidth(qMax(40, largura - 2 * iconSize - 24));
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    return row;
}

QWidget *_SplashScreenState::buildCard(int largura)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const _Fase &fase : fases())
        layout->addWidget(_faseRow(fase, largura));
    if (m_etapaFalha || m_erroNaoTratado) {
        layout->addSpacing(12);
        layout->addWidget(_painelErro(largura));
    } else if (m_avisos) {
        layout->addSpacing(12);
        layout->addWidget(_painelAvisos(largura));
    }
    return content;
}

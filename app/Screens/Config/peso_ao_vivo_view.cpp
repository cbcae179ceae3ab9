/*
 * Builds the live weight panel and keeps it in step with its PesoBalancaAoVivo poller. The
 * constructor creates the poller with a guard tied to this widget, lays out the icon, caption,
 * status and figures, connects the poller's changed signal to redraw and draws once. redraw reads
 * the status, text, figures and freshness from the poller and compares them with m_shown, the
 * values it last drew. Only the parts that differ get a new text or stylesheet, and the first call
 * sets everything.
 */
#include "Screens/Config/peso_ao_vivo_view.h"

#include "Widgets/navigation.h"
#include "ball/peso_ao_vivo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Gives one colour per scale status, used for the border, the icon and the status text. The return
// after the switch covers a value outside the four cases.
QString colourOf(PesoBalancaAoVivo::Status status)
{
    switch (status) {
    case PesoBalancaAoVivo::Status::SemBalanca: return QStringLiteral("#757575");
    case PesoBalancaAoVivo::Status::Estavel: return QStringLiteral("#2e7d32");
    case PesoBalancaAoVivo::Status::Oscilando: return QStringLiteral("#1565c0");
    case PesoBalancaAoVivo::Status::Aguardando: return QStringLiteral("#ef6c00");
    }
    return QStringLiteral("#757575");
}

} // namespace

PesoAoVivoView::PesoAoVivoView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pesoAoVivo"));
    setAttribute(Qt::WA_StyledBackground);
    // The guard reads through a QPointer, so once the view is destroyed it returns false instead
    // of touching a dangling pointer.
    QPointer<PesoAoVivoView> self = this;
    // Shown while its page is on the navigator's stack; the tick of a page gone does nothing.
    m_painel = new PesoBalancaAoVivo([self] { return self && Navigation::mounted(self); }, this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 18, 10);
    row->setSpacing(12);
    m_icon = new QLabel(QStringLiteral("⚖"));
    m_icon->setObjectName(QStringLiteral("pesoIcon"));
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(QStringLiteral("Teste de leitura"));
    caption->setStyleSheet(QStringLiteral("color: #9e9e9e; font-size: 12px;"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("pesoStatus"));
    m_status->setWordWrap(true);
    texts->addWidget(caption);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    m_figures = new QLabel;
    m_figures->setObjectName(QStringLiteral("pesoFiguras"));
    row->addWidget(m_figures);

    connect(m_painel, &PesoBalancaAoVivo::changed, this, &PesoAoVivoView::redraw);
    redraw();
}

QString PesoAoVivoView::statusText() const
{
    return m_status->text();
}

QString PesoAoVivoView::figuresText() const
{
    return m_figures->text();
}

void PesoAoVivoView::redraw()
{
    const PesoBalancaAoVivo::Status status = m_painel->status();
    Shown now;
    now.colour = colourOf(status);
    now.status = m_painel->statusTexto();
    now.figures = m_painel->figuras();
    // Strong while the reading is fresh, faded once it is old.
    now.strong = m_painel->fresca() && status != PesoBalancaAoVivo::Status::SemBalanca;
    // `first` holds only until a redraw has stored m_shown, and it forces every set below.
    const bool first = !m_shown;
    if (first || m_shown->colour != now.colour) {
        setStyleSheet(QStringLiteral("QFrame#pesoAoVivo { background: white; border: 2px solid %1; border-radius: 10px; }").arg(now.colour));
        m_icon->setStyleSheet(QStringLiteral("color: %1; font-size: 28px;").arg(now.colour));
        m_status->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: bold;").arg(now.colour));
    }
    if (first || m_shown->status != now.status)
        m_status->setText(now.status);
    if (first || m_shown->figures != now.figures)
        m_figures->setText(now.figures);
    if (first || m_shown->strong != now.strong) {
        m_figures->setStyleSheet(QStringLiteral("color: %1; font-size: 34px; font-weight: bold;").arg(now.strong ? QStringLiteral("#212121") : QStringLiteral("#bdbdbd")));
        // The dynamic property mirrors the strong state next to the colour in the stylesheet.
        m_figures->setProperty("fresca", now.strong);
    }
    // This is stored after every comparison, so the next tick compares against what is now on
    // screen.
    m_shown = std::move(now);
}

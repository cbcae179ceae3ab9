// The two panels under the phase rows: the error panel that stops start-up and explains why, and
// the warnings panel that counts down to opening the terminal anyway.

#include "Splash_Screen/erro_amigavel.h"
#include "Splash_Screen/splash_colors.h"
#include "Splash_Screen/splash_icons.h"
#include "Splash_Screen/splash_screen.h"
#include "Splash_Screen/splash_support.h"
#include "platform/ui/touch.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns a parentless frame. It gets a parent once it is added to a layout that sits on a widget,
// as each panel is added to the card.
QFrame *tintedBox(const QString &name, const QColor &color)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    QColor tint = color;
    // An alpha of 22 out of 255 gives a fill of about 9% of the colour. The border on the next
    // line keeps the full colour.
    tint.setAlpha(22);
    // The QFrame#name selector keeps these rules on this box alone. A bare QFrame rule would also
    // reach child frames, such as the details box and its QPlainTextEdit, which is itself a
    // QFrame.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(%2,%3,%4,%5); border: 1px solid %6; border-radius: 10px; }")
                           .arg(name)
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue())
                           .arg(tint.alpha())
                           .arg(color.name()));
    return box;
}

// The label is fixed at the pixmap's size, so it neither stretches nor squeezes the row it sits
// in.
QLabel *icon(SplashIcone icone, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(splashIcon(icone, color, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel *smallGrey(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    // Scales from the label's current size, so a 10 pt font becomes 9 pt.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(splash_cores::textoSecundario.name()));
    return label;
}

// Filled with the colour and bold white text, this marks each panel's main action. The outlined
// and text buttons below share its cursor and padding for the lesser actions.
QPushButton *filledButton(const QString &text, const QColor &color)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                         " padding: 8px 18px; font-weight: bold; }")
                              .arg(color.name()));
    return button;
}

QPushButton *outlinedButton(const QString &text, const QColor &color)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 6px; padding: 8px 18px; }")
                              .arg(color.name()));
    return button;
}

QPushButton *textButton(const QString &text, const QColor &color)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 6px 8px; text-align: left; }")
            .arg(color.name()));
    return button;
}

// Buttons at the right; one under the other when the card is too narrow for both on a line.
QLayout *buttonRow(const QList<QPushButton *> &buttons, int largura)
{
    // Adds each button's preferred width plus 8 px for spacing. For example, buttons of 150 and
    // 170 px need 336 px, so with a largura of 300 they stack in a right-aligned column.
    int needed = 0;
    for (auto *b : buttons)
        needed += b->sizeHint().width() + 8;
    if (needed <= largura) {
        auto *row = new QHBoxLayout;
        // The leading stretch pushes the buttons to the right edge.
        row->addStretch(1);
        for (auto *b : buttons)
            row->addWidget(b);
        return row;
    }
    auto *column = new QVBoxLayout;
    for (auto *b : buttons)
        column->addWidget(b, 0, Qt::AlignRight);
    return column;
}

} // namespace

// Builds the panel from the friendly form of the state's panel error. largura is the card's
// content width, and the panel's own side margins are taken off it before the buttons are laid
// out.
QWidget *SplashScreen::_painelErro(int largura)
{
    const ErroAmigavel amigavel = ErroAmigavel::de(m_state->erroDoPainel());
    auto *box = tintedBox(QStringLiteral("painelErro"), splash_cores::erro);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(icon(iconeDoErro(amigavel.icone), splash_cores::erro, 26), 0, Qt::AlignTop);
    auto *headTexts = new QVBoxLayout;
    headTexts->setSpacing(0);
    auto *titulo = new QLabel(amigavel.titulo);
    titulo->setObjectName(QStringLiteral("erroTitulo"));
    titulo->setWordWrap(true);
    QFont bold = titulo->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    titulo->setFont(bold);
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(splash_cores::erro.name()));
    headTexts->addWidget(titulo);
    // The "Ao carregar" line appears only when a step failed. An unhandled error with no step
    // shows the title alone.
    if (m_state->etapaFalha()) {
        auto *etapa = smallGrey(QStringLiteral("Ao carregar: ") + m_state->etapaFalha()->label);
        etapa->setObjectName(QStringLiteral("erroEtapa"));
        headTexts->addWidget(etapa);
    }
    head->addLayout(headTexts, 1);
    layout->addLayout(head);

    auto *mensagem = new QLabel(amigavel.mensagem);
    mensagem->setObjectName(QStringLiteral("erroMensagem"));
    mensagem->setWordWrap(true);
    layout->addWidget(mensagem);

    // The tip is optional. Without it, no lamp row is added.
    if (amigavel.dica) {
        auto *dicaRow = new QHBoxLayout;
        dicaRow->setSpacing(6);
        dicaRow->addWidget(icon(SplashIcone::lampada, splash_cores::textoSecundario, 16), 0, Qt::AlignTop);
        auto *dica = smallGrey(*amigavel.dica);
        dica->setObjectName(QStringLiteral("erroDica"));
        dicaRow->addWidget(dica, 1);
        layout->addLayout(dicaRow);
    }

    // The toggle only asks the state to flip the flag. The label, the arrow and the details box
    // are all read from detalhesVisiveis while the panel is built, so they change only when the
    // panel is built again.
    auto *toggle = textButton(m_state->detalhesVisiveis() ? QStringLiteral("Ocultar detalhes técnicos") : QStringLiteral("Ver detalhes técnicos"),
                              splash_cores::ativo);
    toggle->setObjectName(QStringLiteral("detalhesToggle"));
    toggle->setIcon(QIcon(splashIcon(m_state->detalhesVisiveis() ? SplashIcone::setaCima : SplashIcone::setaBaixo, splash_cores::ativo, 18)));
    connect(toggle, &QPushButton::clicked, m_state, &SplashScreenState::alternarDetalhes);
    layout->addWidget(toggle, 0, Qt::AlignLeft);

    if (m_state->detalhesVisiveis()) {
        // The text is copied into the click handler below, so the copy button puts on the
        // clipboard exactly what the box shows, even after the state moves on.
        const QString texto = m_state->detalhesDoPainel();
        auto *detalhes = new QFrame;
        detalhes->setObjectName(QStringLiteral("detalhesBox"));
        detalhes->setStyleSheet(QStringLiteral("QFrame#detalhesBox { background: #EEEEEE; border-radius: 6px; }"));
        auto *grid = new QGridLayout(detalhes);
        grid->setContentsMargins(8, 6, 4, 6);
        auto *text = new QPlainTextEdit(texto);
        text->setObjectName(QStringLiteral("detalhesTexto"));
        text->setReadOnly(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setFrameShape(QFrame::NoFrame);
        text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: #333333; }"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(text->font().pointSizeF() * 0.85);
        text->setFont(mono);
        // By finger it scrolls; a long press selects, for the technician who copies a part.
        platform::ui::touch::scrollByFinger(text);
        // The box is held at 180 px, so a long trace scrolls inside it instead of growing the
        // card.
        detalhes->setMaximumHeight(180);
        detalhes->setFixedHeight(180);
        grid->addWidget(text, 0, 0);
        auto *copiar = new QToolButton;
        copiar->setObjectName(QStringLiteral("copiarDetalhes"));
        copiar->setToolTip(QStringLiteral("Copiar"));
        copiar->setIcon(QIcon(splashIcon(SplashIcone::copiar, splash_cores::ativo, 18)));
        copiar->setAutoRaise(true);
        // Captures this so the confirmation bar appears on the splash screen for 4000 ms.
        connect(copiar, &QToolButton::clicked, this, [this, texto] {
            QGuiApplication::clipboard()->setText(texto);
            splash_support::showMessageBar(this, QStringLiteral("Detalhes copiados"), 4000);
        });
        grid->addWidget(copiar, 0, 1, Qt::AlignTop | Qt::AlignRight);
        layout->addWidget(detalhes);
    }

    auto *continuar = outlinedButton(QStringLiteral("Continuar mesmo assim"), splash_cores::ativo);
    continuar->setObjectName(QStringLiteral("continuarMesmoAssim"));
    // "Continue anyway" opens the app directly through _abrirApp, the same slot as the warnings
    // panel's continue button.
    connect(continuar, &QPushButton::clicked, m_state, &SplashScreenState::_abrirApp);
    auto *tentar = filledButton(QStringLiteral("Tentar novamente"), splash_cores::ativo);
    tentar->setObjectName(QStringLiteral("tentarNovamente"));
    tentar->setIcon(QIcon(splashIcon(SplashIcone::atualizar, Qt::white, 18)));
    connect(tentar, &QPushButton::clicked, m_state, &SplashScreenState::tentarNovamente);
    // The 28 px taken off are the 14 px left and right margins set on this panel's layout.
    layout->addLayout(buttonRow({continuar, tentar}, largura - 28));
    return box;
}

// Lists every step in every phase whose status is aviso, each as a bullet of the form "• label:
// title in lower case". No line appears for steps with any other status.
QWidget *SplashScreen::_painelAvisos(int largura)
{
    auto *box = tintedBox(QStringLiteral("painelAvisos"), splash_cores::aviso);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(icon(SplashIcone::triangulo, splash_cores::aviso, 22));
    auto *titulo = new QLabel(QStringLiteral("Iniciando com avisos"));
    QFont bold = titulo->font();
    bold.setBold(true);
    titulo->setFont(bold);
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(splash_cores::aviso.name()));
    head->addWidget(titulo, 1);
    layout->addLayout(head);

    for (const Fase &fase : m_state->fases()) {
        for (const auto &etapa : fase.etapas) {
            if (etapa->status != Status::aviso)
                continue;
            // The friendly title is lowered so it reads as part of the sentence after the colon.
            auto *line = new QLabel(QStringLiteral("• ") + etapa->label + QStringLiteral(": ")
                                    + ErroAmigavel::de(etapa->error).titulo.toLower());
            line->setObjectName(QStringLiteral("avisoLinha"));
            line->setWordWrap(true);
            layout->addWidget(line);
        }
    }

    auto *tentar = textButton(QStringLiteral("Tentar de novo"), splash_cores::ativo);
    tentar->setObjectName(QStringLiteral("tentarDeNovo"));
    tentar->setIcon(QIcon(splashIcon(SplashIcone::atualizar, splash_cores::ativo, 18)));
    connect(tentar, &QPushButton::clicked, m_state, &SplashScreenState::tentarDeNovo);
    // The label starts from the state's current count. mostrarContagem rewrites it in place as the
    // count changes, so the panel is not rebuilt every second.
    auto *continuar = filledButton(QStringLiteral("Continuar (") + QString::number(m_state->contagem()) + QLatin1Char(')'), splash_cores::ativo);
    // mostrarContagem looks the button up by this name. Under any other name, the countdown would
    // stop updating on screen.
    continuar->setObjectName(QStringLiteral("continuar"));
    connect(continuar, &QPushButton::clicked, m_state, &SplashScreenState::_abrirApp);
    // In both panels the filled button, the main action, sits at the right of the row.
    layout->addLayout(buttonRow({tentar, continuar}, largura - 28));
    return box;
}

// Returns quietly when no panel exists yet. It also changes nothing when the error panel is
// showing, because that panel's button is named "continuarMesmoAssim".
void SplashScreen::mostrarContagem(int segundos)
{
    if (!m_painel)
        return;
    // findChild searches recursively, so it reaches the button through the holder widget that
    // mostrarPainel wraps around the panel.
    if (auto *continuar = m_painel->findChild<QPushButton *>(QStringLiteral("continuar")))
        continuar->setText(QStringLiteral("Continuar (") + QString::number(segundos) + QLatin1Char(')'));
}

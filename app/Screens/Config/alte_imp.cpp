/*
 * Edits one registered printer: AltImpState holds the edited values, seeded in its constructor
 * from the stored row, and AltImp builds the form and writes each user edit straight into the
 * state. The name goes through a TextController kept in step with its line edit both ways. The
 * port and the dropdowns write plain strings, and only the font size emits changed, which
 * refreshes its label. "Alterar" is refused while a post is out; the post runs to the server's
 * answer, and for a still-mounted screen a true answer pops this screen's route and a false one
 * shows kFalha.
 */
#include "Screens/Config/alte_imp.h"

#include "Screens/Config/config_cards.h"
#include "Widgets/navigation.h"
#include "Widgets/windows_keyboard.h"
#include "core/services/printer_registry.h"
#include "platform/app_context.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/navigator.h"
#include "platform/ui/widget_context.h"
#include "platform/ui/touch.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The stored value, kept as an extra choice when it is none of the given ones; empty gives
// the default.
QString fromStored(const QString &stored, QStringList &choices, const QString &fallback)
{
    // An empty stored value gives the fallback without touching the list; each fallback the
    // constructor passes is already one of its list's entries.
    if (stored.isEmpty())
        return fallback;
    // The caller's list grows: a stored colunas of "48" makes the choices 40, 80, 48, so the
    // dropdown can show it.
    if (!choices.contains(stored))
        choices << stored;
    return stored;
}

int sizeFromStored(const QString &stored)
{
    // Examples: "14" gives 14; "+14", " 14", "-3", "" and "1.5" give 12; a digit string too long
    // for int fails toInt and gives 12 as well. The result is not brought into 6..72 here; only
    // menos and mais keep to those bounds.
    bool ok = false;
    const int value = stored.toInt(&ok);
    // toInt takes a sign and blanks; a stored size is plain digits.
    for (const QChar c : stored) {
        if (c < u'0' || c > u'9')
            ok = false;
    }
    return ok && !stored.isEmpty() ? value : 12;
}

} // namespace

// Parented to the screen. The choice lists are default member initialisers, so they exist before
// the body below appends to them.
AltImpState::AltImpState(QWidget *screen, ImpCad row)
    : QObject(screen)
    , imp(std::move(row))
    , m_screen(screen)
{
    nome.setText(imp.descricao);
    // The port has no default and no list; an empty stored port stays empty.
    porta = imp.portaImpressao;
    colunas = fromStored(imp.colunas, colunasChoices, QStringLiteral("40"));
    espRodape = fromStored(imp.espRodape, espRodapeChoices, QStringLiteral("2"));
    fonteNome = fromStored(imp.fonteNome, fonteNomeChoices, QStringLiteral("Courier New"));
    fonteEstilo = fromStored(imp.fonteEstilo, fonteEstiloChoices, QStringLiteral("Comum"));
    fonteTamanho = sizeFromStored(imp.fonteTamanho);
}

void AltImpState::menos()
{
    // At kMenorFonte (6) nothing changes and changed is not emitted; mais does the same at
    // kMaiorFonte (72).
    if (fonteTamanho > kMenorFonte) {
        --fonteTamanho;
        emit changed();
    }
}

void AltImpState::mais()
{
    if (fonteTamanho < kMaiorFonte) {
        ++fonteTamanho;
        emit changed();
    }
}

ImpCad AltImpState::editado() const
{
    // codImp comes from the stored row so the post targets the same printer; the size goes back to
    // text, 12 becoming "12". Designated initialisers have to follow ImpCad's member order.
    return ImpCad{.codImp = imp.codImp, .descricao = nome.text(), .portaImpressao = porta, .colunas = colunas,
                  .espRodape = espRodape, .fonteNome = fonteNome, .fonteTamanho = QString::number(fonteTamanho),
                  .fonteEstilo = fonteEstilo};
}

void AltImpState::alterar()
{
    // A second press while the first post is out would close a second route.
    if (enviando)
        return;
    // Cleared again by postImp on every path where the state still exists.
    enviando = true;
    // editado() runs inside the lambda, taking the fields as they are when it is invoked.
    platform::spawnForScreen(m_screen, [&] { return postImp(editado()); });
}

void AltImpState::cancelar()
{
    // A post already out is not stopped; its answer is dropped if the screen is gone by then.
    closeOwnRoute();
}

void AltImpState::closeOwnRoute()
{
    // Pops only when this screen's page is the top route: with a dialog or another route above it,
    // or with no navigator or own route, nothing happens, so a late answer never closes a
    // different route.
    auto *navigator = platform::ui::Navigator::of(m_screen);
    const auto *own = platform::ui::Navigator::routeOf(m_screen);
    if (navigator && own && navigator->topRoute() && navigator->topRoute()->page == own->page)
        navigator->pop();
}

QCoro::Task<> AltImpState::postImp(ImpCad row)
{
    // The state is a child of the screen and may be destroyed during the await; later access goes
    // through self.
    QPointer<AltImpState> self = this;
    bool ok = false;
    try {
        // The change runs to its answer on the server even when the screen goes first; only the
        // answer is the screen's.
        QCoro::Task<bool> post = platform::effect([row = std::move(row)] { return PrinterRegistry::postImp(row); });
        ok = co_await std::move(post);
    } catch (const std::exception &error) {
        // A thrown error is only logged and re-enables "Alterar"; unlike a false answer it shows
        // no dialog.
        platform::console(QStringLiteral("[AltImp] func_PostImpressoras: ") + QString::fromUtf8(error.what()));
        if (self)
            self->enviando = false;
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the mounted check, so the state can post again even when its answer is
    // dropped.
    self->enviando = false;
    if (!self->m_screen || !Navigation::mounted(self->m_screen))
        co_return;
    // A false answer keeps the screen and its edits for another press.
    if (ok)
        self->closeOwnRoute();
    else
        platform::ui::WidgetContext(self->m_screen).showTitleDialog(kFalha);
}

namespace {

QLabel *circlePicture()
{
    // Draws a 120x120 transparent pixmap with a white disc and the printer picture in a centred
    // 72x72 square (24 + 72 + 24 = 120); if the asset fails to load only the disc is drawn.
    QPixmap picture(platform::assetPath(QStringLiteral("images/impVetor.png")));
    QPixmap circle(120, 120);
    circle.fill(Qt::transparent);
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(circle.rect());
    if (!picture.isNull())
        painter.drawPixmap(QRect(24, 24, 72, 72), picture);
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("impPicture"));
    label->setPixmap(circle);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QComboBox *dropdown(const QString &name, const QStringList &choices, const QString &value)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    box->setMinimumHeight(40);
    box->setMinimumWidth(180);
    box->addItems(choices);
    // The state's value is always in its list, since fromStored adds an unknown stored value and
    // each fallback is a default entry; a value not found would give index -1, no selection.
    box->setCurrentIndex(int(choices.indexOf(value)));
    return box;
}

QLineEdit *field(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMinimumHeight(40);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #9e9e9e; border-radius: 6px; padding: 0 8px; font-size: 16px; }"));
    return edit;
}

} // namespace

AltImp::AltImp(ImpCad imp, QWidget *parent)
    : QWidget(parent)
    , m_state(new AltImpState(this, std::move(imp)))
{
    setObjectName(QStringLiteral("AltImp"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#AltImp { background: #f5f5f5; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(configBar(this, QString::fromUtf8("Configurações da impressora")));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    platform::ui::touch::scrollByFinger(scroll);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 0, 24, 16);
    layout->setSpacing(12);

    auto *band = new QWidget;
    band->setObjectName(QStringLiteral("altImpBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("QWidget#altImpBand { background: #1976d2; }"));
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->addWidget(circlePicture());
    auto *name = new QLabel(m_state->imp.descricao);
    name->setObjectName(QStringLiteral("altImpTitle"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    bandLayout->addWidget(name);
    // The band sits in the outer column above the scroll area, so it stays in place while the
    // fields scroll.
    column->addWidget(band);

    const auto caption = [](const QString &text) {
        auto *label = new QLabel(text);
        label->setStyleSheet(QStringLiteral("font-size: 15px;"));
        return label;
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    m_nome = field(QStringLiteral("nomeField"));
    m_nome->setText(m_state->nome.text());
    // Taps on the name field are caught in eventFilter to open the on-screen keyboard.
    m_nome->installEventFilter(this);
    m_porta = field(QStringLiteral("portaField"));
    m_porta->setText(m_state->porta);
    // Built from the state's lists after its constructor may have appended a stored value.
    m_colunas = dropdown(QStringLiteral("colunas"), m_state->colunasChoices, m_state->colunas);
    m_espRodape = dropdown(QStringLiteral("espRodape"), m_state->espRodapeChoices, m_state->espRodape);
    m_fonteNome = dropdown(QStringLiteral("fonteNome"), m_state->fonteNomeChoices, m_state->fonteNome);
    m_fonteEstilo = dropdown(QStringLiteral("fonteEstilo"), m_state->fonteEstiloChoices, m_state->fonteEstilo);
    // Grid rows: 0 and 2 captions, 1 name and columns, 3 port and footer space, 4 font name, 5
    // style with the size stepper across both columns.
    grid->addWidget(caption(QStringLiteral("Nome da impressora:")), 0, 0);
    grid->addWidget(m_nome, 1, 0);
    grid->addWidget(m_colunas, 1, 1);
    grid->addWidget(caption(QStringLiteral("Porta da impressora:")), 2, 0);
    grid->addWidget(m_porta, 3, 0);
    grid->addWidget(m_espRodape, 3, 1);
    grid->addWidget(m_fonteNome, 4, 0, Qt::AlignLeft);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fonteEstilo);
    auto *menos = new QPushButton(QStringLiteral("−"));
    menos->setObjectName(QStringLiteral("menos"));
    auto *mais = new QPushButton(QStringLiteral("+"));
    mais->setObjectName(QStringLiteral("mais"));
    m_tamanho = new QLabel;
    m_tamanho->setObjectName(QStringLiteral("fonteTamanho"));
    m_tamanho->setAlignment(Qt::AlignCenter);
    m_tamanho->setMinimumWidth(48);
    m_tamanho->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    for (QPushButton *button : {menos, mais}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(44, 40);
        button->setStyleSheet(QStringLiteral("font-size: 20px;"));
    }
    fontRow->addSpacing(16);
    fontRow->addWidget(menos);
    fontRow->addWidget(m_tamanho);
    fontRow->addWidget(mais);
    fontRow->addStretch(1);
    grid->addLayout(fontRow, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    layout->addSpacing(12);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("cancelar"));
    auto *alterar = new QPushButton(QStringLiteral("Alterar"));
    alterar->setObjectName(QStringLiteral("alterar"));
    for (QPushButton *button : {cancelar, alterar}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(140, 44);
        buttons->addWidget(button);
    }
    cancelar->setStyleSheet(QStringLiteral("QPushButton { background: #e0e0e0; font-size: 16px; border-radius: 6px; }"));
    alterar->setStyleSheet(QStringLiteral("QPushButton { background: #1976d2; color: white; font-size: 16px; border-radius: 6px; }"));
    layout->addLayout(buttons);
    layout->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    connect(m_state, &AltImpState::changed, this, &AltImp::redraw);
    // Only a differing text is written back, so the edit is not reset by its own echo; setText
    // does not emit textEdited, so this and the next connection do not loop.
    connect(&m_state->nome, &platform::TextController::changed, m_nome, [this](const QString &text) {
        if (m_nome->text() != text)
            m_nome->setText(text);
    });
    connect(m_nome, &QLineEdit::textEdited, &m_state->nome, &platform::TextController::setText);
    // These write plain strings without emitting changed, as nothing else on the screen depends on
    // them; textActivated fires only on a user's choice, not on the initial setCurrentIndex.
    connect(m_porta, &QLineEdit::textEdited, m_state, [this](const QString &text) { m_state->porta = text; });
    connect(m_colunas, &QComboBox::textActivated, m_state, [this](const QString &text) { m_state->colunas = text; });
    connect(m_espRodape, &QComboBox::textActivated, m_state, [this](const QString &text) { m_state->espRodape = text; });
    connect(m_fonteNome, &QComboBox::textActivated, m_state, [this](const QString &text) { m_state->fonteNome = text; });
    connect(m_fonteEstilo, &QComboBox::textActivated, m_state, [this](const QString &text) { m_state->fonteEstilo = text; });
    // menos and mais emit changed only when the size moves, which calls redraw.
    connect(menos, &QPushButton::clicked, m_state, &AltImpState::menos);
    connect(mais, &QPushButton::clicked, m_state, &AltImpState::mais);
    connect(cancelar, &QPushButton::clicked, m_state, &AltImpState::cancelar);
    connect(alterar, &QPushButton::clicked, m_state, &AltImpState::alterar);
    // Shows the starting size.
    redraw();
}

bool AltImp::eventFilter(QObject *watched, QEvent *event)
{
    // On a release over the name field the keyboard edits the state's controller, with a runner
    // that calls each step at once; the event is then passed on as usual.
    if (watched == m_nome && event->type() == QEvent::MouseButtonRelease)
        WindowsKeyboard::windowsKey(m_state->nome, m_nome, [](std::function<void()> step) { step(); }, {});
    return QWidget::eventFilter(watched, event);
}

void AltImp::redraw()
{
    // Only the size label is refreshed; the other widgets already show what the user chose.
    m_tamanho->setText(QString::number(m_state->fonteTamanho));
}

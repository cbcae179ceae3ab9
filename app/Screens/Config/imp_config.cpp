/*
 * Drives the printer-configuration screen. imp_configState holds the Windows printers, the
 * registered printers, the chosen Windows printer and the name field, and emits changed whenever
 * any of them moves; imp_config answers that by rebuilding both card lists in draw. Both lists
 * load as two separate coroutines tagged with a generation counter, so answers from an earlier
 * load are dropped once callFunctions starts a new one. Each redraw also starts a status request
 * for the registered section unless one is already out, and that request's outcome picks the
 * stacked page. Registering posts the name and the chosen printer and then reloads; tapping a
 * registered card pushes its edit route and reloads when that route is popped.
 */
#include "Screens/Config/imp_config.h"

#include "Screens/Config/config_cards.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "Widgets/windows_keyboard.h"
#include "core/services/imp_service.h"
#include "core/services/printer_registry.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/widget_context.h"
#include "platform/ui/touch.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Writes the failure to the console as "[imp_config] function: message", where function names the
// server function that failed.
void logFailure(const QString &function, const std::exception &error)
{
    platform::console(QStringLiteral("[imp_config] ") + function + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

} // namespace

imp_configState::imp_configState(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

bool imp_configState::mounted() const
{
    // True only while the screen widget still exists and Navigation reports it mounted; each
    // coroutine checks this after its await before it touches state.
    return m_screen && Navigation::mounted(m_screen);
}

void imp_configState::dialog(const QString &title)
{
    if (m_screen)
        platform::ui::WidgetContext(m_screen).showTitleDialog(title);
}

void imp_configState::start()
{
    // Bumping the generation first makes any answer still out from an earlier load fail the
    // generation check in retornaImp and retornaImpCad.
    const quint64 generation = ++m_generation;
    platform::spawnForScreen(m_screen, [&] { return retornaImp(generation); });
    platform::spawnForScreen(m_screen, [&] { return retornaImpCad(generation); });
    // Shows the pending page at once and starts the first status request.
    redraw();
}

void imp_configState::callFunctions()
{
    platform::console(QStringLiteral("chamei"));
    // The lists are cleared before the new requests start because each answer appends to its list
    // rather than replacing it.
    windows.clear();
    registradas.clear();
    redraw();
    const quint64 generation = ++m_generation;
    platform::spawnForScreen(m_screen, [&] { return retornaImp(generation); });
    platform::spawnForScreen(m_screen, [&] { return retornaImpCad(generation); });
}

void imp_configState::redraw()
{
    emit changed();
    // At most one status request is out at a time. changed is emitted either way, so the cards
    // still follow the state.
    if (sectionInFlight || !m_screen)
        return;
    sectionInFlight = true;
    platform::spawnForScreen(m_screen, [&] { return status(); });
}

QCoro::Task<> imp_configState::status()
{
    // The guard notices when the state object is destroyed during the await, and it is read
    // instead of this afterwards.
    QPointer<imp_configState> self = this;
    Section outcome = Section::Done;
    try {
        co_await ImpService().retornaImpCad();
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetImpressoras"), error);
        outcome = Section::Failed;
    }
    if (!self)
        co_return;
    // Cleared before the mounted check, so the flag never stays set once the request has ended.
    self->sectionInFlight = false;
    if (!self->mounted())
        co_return;
    // Section values line up with the stacked pages added in the constructor: Pending 0 is the
    // progress bar, Failed 1 the error label and Done 2 the registered grid. A thrown request
    // gives Failed and any other answer gives Done.
    self->section = outcome;
    // Shown without a redraw: a redraw would ask again.
    emit self->changed();
}

QCoro::Task<> imp_configState::retornaImp(quint64 generation)
{
    QPointer<imp_configState> self = this;
    RecordList<Imp> rows;
    try {
        rows = co_await PrinterRegistry::retornaImp();
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetImpressorasWindows"), error);
        co_return;
    }
    // A failed request leaves the list as it was. A stale answer is dropped: for example,
    // generation 3 answering after callFunctions moved to 4, so its rows are not appended beside
    // the new load's.
    if (!self || !self->mounted() || generation != self->m_generation)
        co_return;
    self->windows.insert(self->windows.end(), rows.begin(), rows.end());
    self->redraw();
}

QCoro::Task<> imp_configState::retornaImpCad(quint64 generation)
{
    QPointer<imp_configState> self = this;
    RecordList<ImpCad> rows;
    try {
        rows = co_await ImpService().retornaImpCad();
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetImpressoras"), error);
        co_return;
    }
    if (!self || !self->mounted() || generation != self->m_generation)
        co_return;
    self->registradas.insert(self->registradas.end(), rows.begin(), rows.end());
    self->redraw();
}

void imp_configState::tocarWindows(int index)
{
    if (index < 0 || index >= int(windows.size()))
        return;
    // The chosen printer is kept by name for the post and by index so draw can highlight its card.
    escolhida = windows[size_t(index)]->nome;
    cartaoEscolhido = index;
    platform::console(escolhida);
    redraw();
}

void imp_configState::vincular()
{
    // Each check shows a dialog and posts nothing: the name must be non-empty and a Windows
    // printer must have been tapped.
    if (nome.text().isEmpty()) {
        dialog(kInformeNome);
        return;
    }
    if (escolhida.isEmpty()) {
        dialog(kSelecioneWindows);
        return;
    }
    // The post takes the field and the choice as they are now; the reload and the cleared field
    // do not wait for its answer. Only its answer belongs to the screen (postImp).
    platform::spawnForScreen(m_screen, [&] { return postImp(nome.text(), escolhida); });
    callFunctions();
    nome.clear();
}

QCoro::Task<> imp_configState::postImp(QString descricao, QString porta)
{
    QPointer<imp_configState> self = this;
    bool ok = false;
    try {
        // Once asked for, the registration is the server's business: it runs to its answer even
        // when the screen goes first, and only that answer is dropped then.
        QCoro::Task<bool> post = platform::effect([registro = ImpRegistro{std::move(descricao), std::move(porta)}] {
            return PrinterRegistry::postImp(registro);
        });
        ok = co_await std::move(post);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_PostImpressoras"), error);
        co_return;
    }
    // A thrown post is only logged. An answer of false shows kFalha; true reloads both lists so
    // the new registration appears, then confirms with kVinculada.
    if (!self || !self->mounted())
        co_return;
    if (ok) {
        self->callFunctions();
        self->dialog(kVinculada);
    } else {
        self->dialog(kFalha);
    }
}

void imp_configState::tocarRegistrada(int index)
{
    // Out-of-range taps are ignored. abrir takes the record by value, so the page gets its own
    // copy.
    if (index < 0 || index >= int(registradas.size()))
        return;
    platform::spawnForScreen(m_screen, [&] { return abrir(*registradas[size_t(index)]); });
}

QCoro::Task<> imp_configState::abrir(ImpCad imp)
{
    QPointer<imp_configState> self = this;
    PushClaim claim = Navigation::claimPush();
    // When Navigation grants no push claim, the tap opens nothing.
    if (!claim)
        co_return;
    // Built before the co_await: GCC 12 destroys a braced temporary inside one twice.
    QWidget *page = Routes::make(route::AltImp{std::move(imp)});
    const Navigation::RouteEnd end = co_await Navigation::slidePush(std::move(claim), m_screen, page);
    // The lists reload only when the edit page was popped back and this screen is still mounted,
    // so changes made there show.
    if (end.popped() && self && self->mounted())
        self->callFunctions();
}

imp_config::imp_config(QWidget *parent)
    : QWidget(parent)
    , m_state(new imp_configState(this))
{
    setObjectName(QStringLiteral("imp_config"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#imp_config { background: #f5f5f5; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(configBar(this, QStringLiteral("Config. impressoras")));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    platform::ui::touch::scrollByFinger(scroll);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    const auto heading = [](const QString &text) {
        auto *label = new QLabel(text);
        label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        return label;
    };
    layout->addWidget(heading(QStringLiteral("Impressoras do Windows:")));
    m_windows = new CardModel(this);
    m_windowsView = new CardView(CardView::Flow::Strip, CardDelegate::Shape::Printer, QSize(180, 96));
    m_windowsView->setObjectName(QStringLiteral("windowsStrip"));
    m_windowsView->setModel(m_windows);
    layout->addWidget(m_windowsView);

    m_nome = new QLineEdit;
    m_nome->setObjectName(QStringLiteral("nomeField"));
    m_nome->setPlaceholderText(QStringLiteral("Nome da impressora..."));
    m_nome->setMinimumHeight(44);
    m_nome->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #9e9e9e; border-radius: 6px; padding: 0 8px; font-size: 16px; }"));
    // Lets eventFilter open the on-screen keyboard when the field is released.
    m_nome->installEventFilter(this);
    layout->addWidget(m_nome);
    auto *vincular = new QPushButton(QStringLiteral("Vincular"));
    vincular->setObjectName(QStringLiteral("vincular"));
    vincular->setFocusPolicy(Qt::NoFocus);
    vincular->setMinimumHeight(44);
    vincular->setStyleSheet(QStringLiteral("QPushButton { background: #1976d2; color: white; font-size: 16px; border-radius: 6px; }"));
    layout->addWidget(vincular);

    layout->addWidget(heading(QStringLiteral("Impressoras cadastradas:")));
    m_section = new QStackedWidget;
    m_section->setObjectName(QStringLiteral("registeredSection"));
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("sectionProgress"));
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(8);
    auto *pendingPage = new QWidget;
    auto *pendingLayout = new QVBoxLayout(pendingPage);
    pendingLayout->addWidget(progress);
    pendingLayout->addStretch(1);
    auto *error = new QLabel(imp_configState::kErroConexao);
    error->setObjectName(QStringLiteral("sectionError"));
    error->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    error->setStyleSheet(QStringLiteral("font-size: 16px; color: #b71c1c;"));
    m_registradas = new CardModel(this);
    m_registradasView = new CardView(CardView::Flow::Grid, CardDelegate::Shape::Printer, QSize(180, 110));
    m_registradasView->setObjectName(QStringLiteral("registeredGrid"));
    m_registradasView->setModel(m_registradas);
    // The page order must match the Section enum, because draw selects the page by the enum's
    // integer value.
    m_section->addWidget(pendingPage);
    m_section->addWidget(error);
    m_section->addWidget(m_registradasView);
    m_section->setMinimumHeight(300);
    layout->addWidget(m_section, 1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    connect(m_state, &imp_configState::changed, this, &imp_config::draw);
    // Copies the controller's text into the field only when it differs. textEdited below fires
    // only for user edits, so the two connections never feed each other in a loop.
    connect(&m_state->nome, &platform::TextController::changed, m_nome, [this](const QString &text) {
        if (m_nome->text() != text)
            m_nome->setText(text);
    });
    connect(m_nome, &QLineEdit::textEdited, &m_state->nome, &platform::TextController::setText);
    connect(vincular, &QPushButton::clicked, m_state, &imp_configState::vincular);
    // Both strips ignore the second argument of tapped.
    connect(m_windowsView, &CardView::tapped, m_state, [this](int row, bool) { m_state->tocarWindows(row); });
    connect(m_registradasView, &CardView::tapped, m_state, [this](int row, bool) { m_state->tocarRegistrada(row); });
    m_state->start();
}

bool imp_config::eventFilter(QObject *watched, QEvent *event)
{
    // On each release in the name field the keyboard helper gets a step runner that runs its step
    // immediately.
    if (watched == m_nome && event->type() == QEvent::MouseButtonRelease)
        WindowsKeyboard::windowsKey(m_state->nome, m_nome, [](std::function<void()> step) { step(); }, {});
    return QWidget::eventFilter(watched, event);
}

void imp_config::draw()
{
    // Both card lists are rebuilt from scratch on every changed signal; only the Windows card
    // whose index equals cartaoEscolhido is marked chosen.
    std::vector<Card> windows;
    for (size_t i = 0; i < m_state->windows.size(); ++i)
        windows.push_back(Card{.title = m_state->windows[i]->nome, .chosen = m_state->cartaoEscolhido == int(i), .icon = true,
                               .whiteBorder = true});
    m_windows->setCards(std::move(windows));
    std::vector<Card> registradas;
    for (const auto &imp : m_state->registradas)
        registradas.push_back(Card{.title = imp->descricao, .subtitle = imp->portaImpressao, .icon = true});
    m_registradas->setCards(std::move(registradas));
    m_section->setCurrentIndex(int(m_state->section));
}

/*
 * Runs the print-routing screen. VinculaImpState fetches the printers and print lists at start,
 * holds the chosen list and printer, and reloads the departments for that pair. VinculaImp draws
 * those fields into a combo box and two card views and sends taps back to the state. Each request
 * is a coroutine spawned for the screen. After its await, it checks through a QPointer that the
 * state still exists and that the screen is mounted, then emits changed, which rebuilds the whole
 * screen. A printer tap needs a chosen list first. A department tap opens `subdept`, and coming
 * back from it calls attpg.
 */
#include "Screens/Config/vincula_imp.h"

#include "Screens/Config/config_cards.h"
#include "Screens/Config/config_page.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "core/services/imp_service.h"
#include "core/services/print_routing.h"
#include "core/services/server_codes.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/widget_context.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kSelecioneLista = QString::fromUtf8("Selecione uma lista de impressão.");

void logFailure(const QString &function, const std::exception &error)
{
    platform::console(QStringLiteral("[VinculaImp] ") + function + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

} // namespace

VinculaImpState::VinculaImpState(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

// Mounted means the screen widget still exists and Navigation still reports it on its stack. Every
// late answer is judged by this.
bool VinculaImpState::mounted() const
{
    return m_screen && Navigation::mounted(m_screen);
}

void VinculaImpState::dialog(const QString &title)
{
    if (m_screen)
        platform::ui::WidgetContext(m_screen).showTitleDialog(title);
}

void VinculaImpState::start()
{
    platform::spawnForScreen(m_screen, [&] { return retornaImpCad(); });
    platform::spawnForScreen(m_screen, [&] { return retornaImpList(); });
}

QCoro::Task<> VinculaImpState::retornaImpCad()
{
    // `self` is taken before the await. `this` may be destroyed while the request runs, so only
    // `self` is used after it.
    QPointer<VinculaImpState> self = this;
    RecordList<ImpCad> rows;
    try {
        rows = co_await ImpService().retornaImpCad();
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetImpressoras"), error);
        co_return;
    }
    if (!self || !self->mounted())
        co_return;
    // The rows are appended, not replaced, and start issues this read once.
    self->impressoras.insert(self->impressoras.end(), rows.begin(), rows.end());
    emit self->changed();
}

QCoro::Task<> VinculaImpState::retornaImpList()
{
    QPointer<VinculaImpState> self = this;
    RecordList<ImpList> rows;
    try {
        rows = co_await ImpService().retornaImpList();
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetListaImpressao"), error);
        co_return;
    }
    if (!self || !self->mounted())
        co_return;
    self->listas.insert(self->listas.end(), rows.begin(), rows.end());
    // The first list becomes the selection as soon as the lists arrive. The dropdown then shows
    // it, and a printer tap can go ahead without a choice being made.
    if (!self->listas.empty())
        self->selecionada = *self->listas.front();
    emit self->changed();
}

void VinculaImpState::selecionarLista(int index)
{
    // Out-of-range indexes, including -1 from an empty combo, change nothing.
    if (index < 0 || index >= int(listas.size()))
        return;
    selecionada = *listas[size_t(index)];
    emit changed();
}

void VinculaImpState::tocarImpressora(int index)
{
    if (index < 0 || index >= int(impressoras.size()))
        return;
    const ImpCad &imp = *impressoras[size_t(index)];
    // Codes go into the next addresses: a list not chosen, or a code that is no plain number,
    // changes nothing.
    if (selecionada.codLista.isEmpty()) {
        dialog(kSelecioneLista);
        return;
    }
    // Both codes are checked in order. The first one that fails is logged and shown in a dialog,
    // and no state changes.
    for (const QString &code : {selecionada.codLista, imp.codImp}) {
        if (!ServerCodes::isCode(code)) {
            platform::console(QStringLiteral("[VinculaImp] código inválido recebido do servidor: \"") + code + u'"');
            dialog(ServerCodes::kCodigoInvalido);
            return;
        }
    }
    // These are copies kept apart from `selecionada`, so attpg reloads this exact pair even if the
    // dropdown changes afterwards.
    codListaSelecionada = selecionada.codLista;
    codImpSelecionada = imp.codImp;
    escolhida = index;
    // Clearing and emitting before the reload removes the previous pair's rows at once and marks
    // the tapped printer card as chosen.
    departamentos.clear();
    emit changed();
    platform::spawnForScreen(m_screen, [&] { return retornaDpList(codListaSelecionada, codImpSelecionada); });
}

QCoro::Task<> VinculaImpState::retornaDpList(QString codLista, QString codImp)
{
    QPointer<VinculaImpState> self = this;
    // The counter is raised before the await. Take two quick printer taps that get generations 1
    // and 2: if 1 answers after 2, its number no longer equals m_dpGeneration and its rows are
    // dropped, so only the latest pair's departments are shown.
    const quint64 generation = ++m_dpGeneration;
    RecordList<DpListImp> rows;
    try {
        rows = co_await PrintRouting::retornaDpList(codLista, codImp);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetListaImpressaoDepartamentos"), error);
        co_return;
    }
    if (!self || !self->mounted() || generation != self->m_dpGeneration)
        co_return;
    self->departamentos.insert(self->departamentos.end(), rows.begin(), rows.end());
    emit self->changed();
}

void VinculaImpState::tocarDepartamento(int index)
{
    if (index < 0 || index >= int(departamentos.size()))
        return;
    // This is a copy of the shared pointer. The record stays alive for the coroutine even if a
    // reload clears `departamentos` first.
    const auto dept = departamentos[size_t(index)];
    if (!ServerCodes::isCode(dept->codDepart)) {
        platform::console(QStringLiteral("[VinculaImp] código inválido recebido do servidor: \"") + dept->codDepart + u'"');
        dialog(ServerCodes::kCodigoInvalido);
        return;
    }
    platform::spawnForScreen(m_screen, [&] { return abrirDepartamento(dept); });
}

QCoro::Task<> VinculaImpState::abrirDepartamento(std::shared_ptr<const DpListImp> dept)
{
    QPointer<VinculaImpState> self = this;
    PushClaim claim = Navigation::claimPush();
    // With no claim granted, nothing is pushed and the tap has no effect.
    if (!claim)
        co_return;
    QWidget *page = Routes::make(route::subdept{*dept});
    // The coroutine waits here until the pushed page's route ends; `end` says how it ended.
    const Navigation::RouteEnd end = co_await Navigation::slidePush(std::move(claim), m_screen, page);
    // Only a way back to this screen reloads it; a stack cleared under it brings nothing.
    if (end.popped() && self)
        self->attpg();
}

void VinculaImpState::attpg()
{
    // A screen already gone is neither cleared nor reloaded.
    if (!mounted())
        return;
    departamentos.clear();
    emit changed();
    // The codes `subdept` edited, not the dropdown's list, which counts from the next printer tap.
    if (ServerCodes::isCode(codListaSelecionada) && ServerCodes::isCode(codImpSelecionada))
        platform::spawnForScreen(m_screen, [&] { return retornaDpList(codListaSelecionada, codImpSelecionada); });
}

VinculaImp::VinculaImp(QWidget *parent)
    : QWidget(parent)
    , m_state(new VinculaImpState(this))
{
    setObjectName(QStringLiteral("VinculaImp"));
    // insetPage builds the titled page, and scrollBody returns the scrolled column that holds
    // everything below.
    QVBoxLayout *column = config_page::insetPage(this, QStringLiteral("vinculaImpContent"), QString::fromUtf8("Gerencia impressão"));
    QVBoxLayout *layout = config_page::scrollBody(column, QMargins(16, 12, 16, 12), 8);
    const auto heading = [](const QString &text) {
        auto *label = new QLabel(text);
        label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        return label;
    };
    layout->addWidget(heading(QString::fromUtf8("Lista de Impressão:")));
    m_listas = new QComboBox;
    m_listas->setObjectName(QStringLiteral("listaDropdown"));
    m_listas->setMinimumHeight(40);
    m_listas->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_listas);
    layout->addWidget(heading(QStringLiteral("Selecione a impressora para vincular:")));
    m_printers = new CardModel(this);
    m_printerView = new CardView(CardView::Flow::Strip, CardDelegate::Shape::Printer, QSize(180, 110));
    m_printerView->setObjectName(QStringLiteral("printerStrip"));
    m_printerView->setModel(m_printers);
    layout->addWidget(m_printerView);
    layout->addWidget(heading(QStringLiteral("Departamentos cadastrados:")));
    m_depts = new CardModel(this);
    m_deptView = new CardView(CardView::Flow::Column, CardDelegate::Shape::Row, QSize(600, 64));
    m_deptView->setObjectName(QStringLiteral("departmentList"));
    m_deptView->setModel(m_depts);
    // The page scrolls as one column: the list is as tall as its cards.
    m_deptView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 8 is the empty list's height; redraw sets 64 per card plus 8.
    m_deptView->setFixedHeight(8);
    layout->addWidget(m_deptView);
    layout->addStretch(1);

    connect(m_state, &VinculaImpState::changed, this, &VinculaImp::redraw);
    connect(m_listas, &QComboBox::activated, m_state, &VinculaImpState::selecionarLista);
    // The second argument of tapped is ignored.
    connect(m_printerView, &CardView::tapped, m_state, [this](int row, bool) { m_state->tocarImpressora(row); });
    connect(m_deptView, &CardView::tapped, m_state, [this](int row, bool) { m_state->tocarDepartamento(row); });
    m_state->start();
}

// Rebuilds the combo and both card models from the state on every changed signal.
void VinculaImp::redraw()
{
    // Blocks the combo's signals while it is cleared and refilled, so the rebuild emits no index
    // changes.
    const QSignalBlocker blocker(m_listas);
    m_listas->clear();
    // `current` stays -1 when no list has the selected code, as before the lists arrive, and the
    // combo then shows no item.
    int current = -1;
    for (size_t i = 0; i < m_state->listas.size(); ++i) {
        m_listas->addItem(m_state->listas[i]->descricao);
        if (current < 0 && m_state->listas[i]->codLista == m_state->selecionada.codLista)
            current = int(i);
    }
    m_listas->setCurrentIndex(current);

    std::vector<Card> printers;
    for (size_t i = 0; i < m_state->impressoras.size(); ++i) {
        const ImpCad &imp = *m_state->impressoras[i];
        // `chosen` compares the optional index with i, so an empty `escolhida` marks no card.
        printers.push_back(Card{.title = imp.descricao, .subtitle = imp.portaImpressao,
                                .chosen = m_state->escolhida == int(i), .icon = true});
    }
    m_printers->setCards(std::move(printers));

    std::vector<Card> depts;
    for (const auto &dept : m_state->departamentos)
        depts.push_back(Card{.title = dept->codDepart, .subtitle = dept->descricao,
                             .trailing = PrintRouting::contador(*dept), .arrow = true});
    m_depts->setCards(std::move(depts));
    // Three departments give 3 × 64 + 8 = 200 pixels, which shows every card without an inner
    // scroll.
    m_deptView->setFixedHeight(int(m_state->departamentos.size()) * 64 + 8);
}

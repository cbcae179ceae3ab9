/*
 * Links a department's subdepartments, or the department itself when it has none, to the print
 * list and printer in codListaSelecionada and codImpSelecionada. subdeptState reads the
 * subdepartments and the currently routed rows independently, keeps the linked codes in vinculados
 * and records each read's outcome. subdept draws one switch card per subdepartment from that state
 * on every changed signal. The constructor wires the widgets, draws once and then calls start.
 * salvar waits for both reads when the department has subdepartments, and enviar posts the rows
 * and, on success, pops this screen's own route.
 */
#include "Screens/Config/new_subdept.h"

#include "Screens/Config/config_cards.h"
#include "Widgets/navigation.h"
#include "core/services/print_routing.h"
#include "core/services/server_codes.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/navigator.h"
#include "platform/ui/widget_context.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

void logFailure(const QString &function, const std::exception &error)
{
    platform::console(QStringLiteral("[subdept] ") + function + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

} // namespace

// The department switch starts on unless countDepartImpressao is "0". Example: "0" gives off and
// "2" gives on.
subdeptState::subdeptState(QWidget *screen, DpListImp row)
    : QObject(screen)
    , dept(std::move(row))
    , departamento(dept.countDepartImpressao != QLatin1String("0"))
    , m_screen(screen)
{
}

// m_screen is a QPointer; the screen must still exist and be mounted in Navigation before a result
// touches the UI.
bool subdeptState::mounted() const
{
    return m_screen && Navigation::mounted(m_screen);
}

void subdeptState::dialog(const QString &title)
{
    // A dialog is shown only while the screen still exists.
    if (m_screen)
        platform::ui::WidgetContext(m_screen).showTitleDialog(title);
}

void subdeptState::start()
{
    // The two reads run side by side and finish in either order; each sets only its own Read flag.
    platform::spawnForScreen(m_screen, [&] { return retornaSubDerpart(); });
    platform::spawnForScreen(m_screen, [&] { return retornaItemImp(); });
}

QCoro::Task<> subdeptState::retornaSubDerpart()
{
    QPointer<subdeptState> self = this;
    RecordList<SubDepart> rows;
    try {
        rows = co_await PrintRouting::retornaSubDerpart(dept.codDepart);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetSubDepartamentos"), error);
        // A failure is recorded even on an unmounted page while the state lives, so a later salvar
        // refuses to post.
        if (self) {
            self->subRead = Read::Failed;
            emit self->changed();
        }
        co_return;
    }
    if (!self || !self->mounted())
        co_return;
    // Rows are appended; start runs once, from the constructor, so the list starts empty.
    self->subdepartamentos.insert(self->subdepartamentos.end(), rows.begin(), rows.end());
    self->subRead = Read::Done;
    emit self->changed();
}

QCoro::Task<> subdeptState::retornaItemImp()
{
    QPointer<subdeptState> self = this;
    RecordList<ItemImp> rows;
    try {
        rows = co_await PrintRouting::retornaItemImp(codListaSelecionada, dept.codDepart, codImpSelecionada);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("func_GetListaImpressaoItem"), error);
        if (self) {
            self->itemRead = Read::Failed;
            emit self->changed();
        }
        co_return;
    }
    if (!self || !self->mounted())
        co_return;
    // vinculados becomes the subdepartment code of every routed row the server returned.
    for (const auto &row : rows)
        self->vinculados << row->codSubdepart;
    self->itemRead = Read::Done;
    emit self->changed();
}

void subdeptState::alternarSub(int index)
{
    // An index outside the subdepartment list is ignored.
    if (index < 0 || index >= int(subdepartamentos.size()))
        return;
    const QString &code = subdepartamentos[size_t(index)]->codSubdepart;
    // A linked code is removed and an unlinked one is added, so each tap flips that one switch.
    const qsizetype at = vinculados.indexOf(code);
    if (at >= 0)
        vinculados.removeAt(at);
    else
        vinculados << code;
    emit changed();
}

void subdeptState::alternarDepartamento()
{
    departamento = !departamento;
    emit changed();
}

QString subdeptState::acaoTexto() const
{
    return vinculados.isEmpty() ? QStringLiteral("Marcar todos") : QStringLiteral("Desmarcar todos");
}

void subdeptState::marcarTodos()
{
    if (!vinculados.isEmpty()) {
        for (const auto &sub : subdepartamentos) {
            const qsizetype at = vinculados.indexOf(sub->codSubdepart);
            if (at >= 0)
                vinculados.removeAt(at);
        }
    } else {
        for (const auto &sub : subdepartamentos)
            vinculados << sub->codSubdepart;
    }
    emit changed();
}

void subdeptState::salvar()
{
    // A second press while the first post is out would pop a second route.
    if (salvando)
        return;
    // "0" means the single department row is posted, and the two reads are not waited for.
    const bool comSubdepartamentos = dept.countSubdepart != QLatin1String("0");
    if (comSubdepartamentos) {
        // Failure is checked before pending, so a failed read gets its own message even while the
        // other read is still out.
        if (subRead == Read::Failed || itemRead == Read::Failed) {
            dialog(kLeituraFalhou);
            return;
        }
        if (subRead == Read::Pending || itemRead == Read::Pending) {
            dialog(kAguarde);
            return;
        }
    }
    // Set before the post starts, and cleared in enviar on each answer that finds the state still
    // alive.
    salvando = true;
    // Ownerless: a save that was tapped is not cut off when the page is left before its answer (a
    // write cut off mid-way may or may not be done); the answer only touches a page still there.
    platform::spawnEffect([&] { return enviar(comSubdepartamentos); });
}

QCoro::Task<> subdeptState::enviar(bool comSubdepartamentos)
{
    QPointer<subdeptState> self = this;
    // A local copy of the screen pointer is used for the route check after the await.
    QPointer<QWidget> screen = m_screen;
    bool ok = false;
    try {
        if (comSubdepartamentos) {
            std::vector<RoutingRow> rows;
            for (const auto &sub : subdepartamentos) {
                // Each listed subdepartment gets a row, and the last field is true only for linked
                // codes. Unlinked subdepartments are therefore posted as unrouted, not left out.
                rows.push_back(RoutingRow{codListaSelecionada, dept.codDepart, sub->codSubdepart, codImpSelecionada,
                                          vinculados.contains(sub->codSubdepart)});
            }
            ok = co_await PrintRouting::alteItemSub(std::move(rows));
        } else {
            // A department without subdepartments posts one row with no subdepartment code and the
            // department switch as its flag.
            RoutingRow row{codListaSelecionada, dept.codDepart, std::nullopt, codImpSelecionada, departamento};
            ok = co_await PrintRouting::alteItemDp(std::move(row));
        }
    } catch (const InvalidCodeError &error) {
        platform::console(QStringLiteral("[subdept] ") + QString::fromUtf8(error.what()));
        if (self) {
            self->salvando = false;
            self->dialog(ServerCodes::kCodigoInvalido);
        }
        co_return;
    } catch (const std::exception &error) {
        // A post that got no answer shows nothing; the screen stays.
        logFailure(QStringLiteral("func_PostListaImpressaoItem"), error);
        if (self)
            self->salvando = false;
        co_return;
    }
    if (!self || !self->mounted())
        co_return;
    self->salvando = false;
    if (!ok) {
        // The failure message depends on which kind of row was posted.
        self->dialog(comSubdepartamentos ? kFalhaSub : kFalhaDp);
        co_return;
    }
    // Only this screen's own route closes: nothing that came over it meanwhile.
    auto *navigator = platform::ui::Navigator::of(screen);
    const auto *own = platform::ui::Navigator::routeOf(screen);
    // The route is popped only while this screen's page is the top route.
    if (navigator && own && navigator->topRoute() && navigator->topRoute()->page == own->page)
        navigator->pop();
}

subdept::subdept(DpListImp dept, QWidget *parent)
    : QWidget(parent)
    , m_state(new subdeptState(this, std::move(dept)))
{
    setObjectName(QStringLiteral("subdept"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#subdept { background: #f5f5f5; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_action = new QPushButton;
    m_action->setObjectName(QStringLiteral("marcarTodos"));
    // The bar's action button is created empty; redraw sets its text.
    column->addWidget(configBar(this, QStringLiteral("Vincula sub-departamento"), m_action));
    m_cards = new CardModel(this);
    m_view = new CardView(CardView::Flow::Column, CardDelegate::Shape::Row, QSize(600, 64));
    m_view->setObjectName(QStringLiteral("subdeptList"));
    m_view->setModel(m_cards);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->addWidget(m_view, 1);
    auto *salvar = new QPushButton(QStringLiteral("Salvar"));
    salvar->setObjectName(QStringLiteral("salvar"));
    salvar->setFocusPolicy(Qt::NoFocus);
    salvar->setMinimumHeight(48);
    salvar->setStyleSheet(QStringLiteral("QPushButton { background: #1976d2; color: white; font-size: 18px; border-radius: 8px; }"));
    body->addWidget(salvar);
    column->addLayout(body, 1);

    connect(m_state, &subdeptState::changed, this, &subdept::redraw);
    connect(m_action, &QPushButton::clicked, m_state, &subdeptState::marcarTodos);
    connect(salvar, &QPushButton::clicked, m_state, &subdeptState::salvar);
    connect(m_view, &CardView::tapped, m_state, [this](int row, bool onSwitch) {
        // A tap beside the switch does nothing.
        if (!onSwitch)
            return;
        // With no subdepartments, the only card is the department's own, so its switch flips
        // departamento.
        if (m_state->subdepartamentos.empty())
            m_state->alternarDepartamento();
        else
            m_state->alternarSub(row);
    });
    // The first draw shows the department card, then start begins the reads.
    redraw();
    m_state->start();
}

void subdept::redraw()
{
    m_action->setText(m_state->acaoTexto());
    std::vector<Card> cards;
    // The department card is also what shows while the subdepartment read is pending, has failed
    // or returned nothing.
    if (m_state->subdepartamentos.empty()) {
        cards.push_back(Card{.title = m_state->dept.codDepart, .subtitle = m_state->dept.descricao,
                             .switchOn = m_state->departamento});
    } else {
        for (const auto &sub : m_state->subdepartamentos)
            cards.push_back(Card{.title = sub->codSubdepart, .subtitle = sub->dscSubdepart,
                                 .switchOn = m_state->vinculados.contains(sub->codSubdepart)});
    }
    m_cards->setCards(std::move(cards));
}

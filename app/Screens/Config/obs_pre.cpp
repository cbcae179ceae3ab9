/*
 * Lists the store's departments as arrow cards and opens a department's observations on tap. start
 * reads the departments once, after the ObsPre constructor has connected changed to draw. draw
 * rebuilds every card from departamentos. A tap pushes the ObsPreDepat route through a Navigation
 * push claim.
 */
#include "Screens/Config/obs_pre.h"

#include "Screens/Config/config_cards.h"
#include "Screens/Config/config_page.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "core/services/catalog_admin.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/guarded_zone.h"

#include <QLabel>
#include <QVBoxLayout>

ObsPreState::ObsPreState(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

void ObsPreState::start()
{
    platform::spawnForScreen(m_screen, [&] { return retornaDerpart(); });
}

QCoro::Task<> ObsPreState::retornaDerpart()
{
    QPointer<ObsPreState> self = this;
    RecordList<Depart> rows;
    try {
        // The read runs through m_reads. On failure it is only logged and the list stays empty.
        QCoro::Task<RecordList<Depart>> task = m_reads.run([] { return CatalogAdmin::retornaDerpart(); });
        rows = co_await task;
    } catch (const std::exception &) {
        platform::console(QStringLiteral("[ObsPre] func_GetDepartamentos: ") + platform::errorText(std::current_exception()));
        co_return;
    }
    // Results are dropped once the state or its screen is gone or unmounted.
    if (!self || !self->m_screen || !Navigation::mounted(self->m_screen))
        co_return;
    QStringList shown;
    // Each department is logged as its code and description joined by a hyphen.
    for (const auto &depart : rows)
        shown << depart->codDepart + QLatin1Char('-') + depart->descricao;
    platform::console(QStringLiteral("[ObsPre] departamentos: ") + shown.join(QStringLiteral(", ")));
    // Appended: start is called once, so the list starts empty.
    self->departamentos.insert(self->departamentos.end(), rows.begin(), rows.end());
    emit self->changed();
}

void ObsPreState::_departCard(int index)
{
    // An index outside the list is ignored; the department is copied into abrir.
    if (index < 0 || size_t(index) >= departamentos.size())
        return;
    platform::spawnForScreen(m_screen, [&] { return abrir(*departamentos[size_t(index)]); });
}

QCoro::Task<> ObsPreState::abrir(Depart depart)
{
    PushClaim claim = Navigation::claimPush();
    // An empty claim ends the tap without pushing.
    if (!claim)
        co_return;
    // Built before the co_await: GCC 12 destroys a braced temporary inside one twice.
    QWidget *page = Routes::make(route::ObsPreDepat{std::move(depart)});
    // The pushed page's result is not used; nothing reloads after it pops.
    co_await Navigation::slidePush(std::move(claim), m_screen, page);
}

ObsPre::ObsPre(QWidget *parent)
    : QWidget(parent)
    , m_state(new ObsPreState(this))
{
    setObjectName(QStringLiteral("ObsPre"));
    QVBoxLayout *column = config_page::insetPage(this, QStringLiteral("ObsPreContent"), QString::fromUtf8("Observações pré-cadastradas"));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    auto *hint = catalog_page::heading(QString::fromUtf8("Clique em um departamento para adicionar novas observações:"), 16, false);
    hint->setAlignment(Qt::AlignCenter);
    body->addWidget(hint);
    m_model = new CardModel(this);
    m_view = new CardView(CardView::Flow::Column, CardDelegate::Shape::Row, QSize(600, 64));
    m_view->setObjectName(QStringLiteral("departmentList"));
    m_view->setModel(m_model);
    body->addWidget(m_view, 1);
    column->addLayout(body, 1);

    connect(m_state, &ObsPreState::changed, this, &ObsPre::draw);
    // The switch flag of the tap is ignored, so a tap anywhere on a card opens the department.
    connect(m_view, &CardView::tapped, m_state, [this](int row, bool) { m_state->_departCard(row); });
    m_state->start();
}

void ObsPre::draw()
{
    std::vector<Card> cards;
    for (const auto &depart : m_state->departamentos)
        cards.push_back(Card{.title = depart->codDepart, .subtitle = depart->descricao, .arrow = true});
    m_model->setCards(std::move(cards));
}

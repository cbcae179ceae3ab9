/*
 * Builds a table screen: an app bar with a logout picture, numeric fields for table and people
 * with an OK picture, a title, and a stack that shows either a no-table page with a refresh button
 * or a grid of table cards. The constructor starts load, which asks MesasAbertas for the open
 * comandas, the tables and the table of each comanda and stores them. redraw then counts the
 * comandas of each table into the card model and picks the page. Logout asks a yes/no question and
 * pops the screen on yes.
 */
#include "Screens/mesas_screen.h"

#include "Screens/prod_grid.h"
#include "Screens/screen_util.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "Widgets/shell_assets.h"
#include "core/services/mesas_abertas.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using screen_util::px;

// The logout question: "Não" answers false, "Sim" true.
QWidget *question()
{
    return screen_util::yesNoBox(QStringLiteral("mesas"), QStringLiteral("Tem certeza que deseja sair?"), 24);
}

} // namespace

Mesas_Screen::Mesas_Screen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Mesas_Screen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#Mesas_Screen { background: #fafafa; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new platform::ui::AppBar(QStringLiteral("CORVELO"));
    auto *barRow = static_cast<QHBoxLayout *>(bar->layout());
    barRow->addStretch(1);
    m_logout = new QPushButton;
    m_logout->setObjectName(QStringLiteral("mesasLogout"));
    m_logout->setFocusPolicy(Qt::NoFocus);
    m_logout->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    barRow->addWidget(m_logout);
    column->addWidget(bar);

    auto *fieldsRow = new QHBoxLayout;
    fieldsRow->addStretch(1);
    auto *fields = new QVBoxLayout;
    m_mesa = new QLineEdit;
    m_mesa->setObjectName(QStringLiteral("mesasMesa"));
    m_mesa->setPlaceholderText(QStringLiteral("N° Mesa"));
    m_pessoas = new QLineEdit;
    m_pessoas->setObjectName(QStringLiteral("mesasPessoas"));
    m_pessoas->setPlaceholderText(QStringLiteral("Qtd. de Pessoas"));
    for (QLineEdit *field : {m_mesa, m_pessoas}) {
        // Each field accepts only whole numbers from 0 to 999999.
        field->setValidator(new QIntValidator(0, 999999, field));
        field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #9e9e9e; border-radius: 6px; padding: 4px 10px; }"));
        fields->addWidget(field);
    }
    fieldsRow->addLayout(fields);
    m_ok = new QPushButton;
    m_ok->setObjectName(QStringLiteral("mesasOk"));
    m_ok->setFocusPolicy(Qt::NoFocus);
    m_ok->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    fieldsRow->addWidget(m_ok);
    fieldsRow->addStretch(1);
    column->addLayout(fieldsRow);

    m_title = new QLabel(QStringLiteral("Últimas mesas abertas:"));
    m_title->setStyleSheet(QStringLiteral("color: black; font-style: italic; padding-left: 16px;"));
    column->addWidget(m_title);

    m_stack = new QStackedWidget;
    auto *emptyPage = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyPage);
    m_empty = new QLabel(QStringLiteral("Não foi encontrada nenhuma mesa, deseja recarregar?!"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: black;"));
    m_refresh = new QPushButton(QStringLiteral("↻"));
    m_refresh->setObjectName(QStringLiteral("mesasRefresh"));
    m_refresh->setFocusPolicy(Qt::NoFocus);
    m_refresh->setFixedSize(56, 56);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_empty);
    emptyColumn->addWidget(m_refresh, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    // The no-table page is index 0; redraw picks it by that index.
    m_stack->addWidget(emptyPage);
    // The model is owned by the screen; the grid gets the delegate and the model.
    m_tableModel = new TableCardModel(this);
    m_grid = new CardGridView(9, 0.8);
    m_grid->setObjectName(QStringLiteral("mesasGrid"));
    m_grid->setStyleSheet(QStringLiteral("QListView { background: #fafafa; }"));
    m_grid->setItemDelegate(new TableCardDelegate(m_grid, m_grid));
    m_grid->setModel(m_tableModel);
    m_stack->addWidget(m_grid);
    column->addWidget(m_stack, 1);

    connect(m_logout, &QPushButton::clicked, this, [this] { platform::spawnForScreen(this, [&] { return sair(); }); });
    connect(m_ok, &QPushButton::clicked, this, &Mesas_Screen::ok);
    connect(m_refresh, &QPushButton::clicked, this, &Mesas_Screen::recarregar);

    // Load runs tied to this screen; until it answers, the redraw below shows the no-table page
    // because m_comandas is still empty.
    platform::spawnForScreen(this, [&] { return load(); });
    redraw();
    relayout();
}

void Mesas_Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void Mesas_Screen::relayout()
{
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    for (QLineEdit *field : {m_mesa, m_pessoas}) {
        // The fields take 70% of the width and at least 40 px of height: at h = 800 they are 56
        // tall with 24 px text.
        field->setFixedSize(px(w * 0.70), px(std::max(40.0, h * 0.07)));
        QFont font = field->font();
        font.setPixelSize(px(std::max(14.0, h * 0.03)));
        field->setFont(font);
    }
    // At least 40 px square, else 8% of the height: 64 at h = 800.
    const int ok = px(std::max(40.0, h * 0.08));
    m_ok->setFixedSize(ok, ok);
    m_ok->setIcon(QIcon(shell_assets::picture(QStringLiteral("images/ok.png"), ok)));
    m_ok->setIconSize(QSize(ok, ok));
    const int logout = 40;
    m_logout->setFixedSize(logout, logout);
    m_logout->setIcon(QIcon(shell_assets::picture(QStringLiteral("images/logout.png"), logout)));
    m_logout->setIconSize(QSize(logout, logout));
    QFont title = m_title->font();
    title.setPixelSize(px(std::max(14.0, h * 0.03)));
    title.setItalic(true);
    m_title->setFont(title);
}

bool Mesas_Screen::showsTables() const
{
    return m_stack->currentWidget() == m_grid;
}

void Mesas_Screen::redraw()
{
    // Counts every call, for redraws().
    ++m_redraws;
    std::vector<int> counts;
    // One count per table, the number of comandas on it: tables {3, 5} with comanda tables {3, 3,
    // 7} give counts {2, 0}.
    for (int table : m_tables)
        counts.push_back(int(std::count(m_comandaTables.begin(), m_comandaTables.end(), table)));
    m_tableModel->setTables(m_tables, std::move(counts));
    // The page depends on the comandas, not the tables: with comandas but no tables the grid is
    // shown empty.
    m_stack->setCurrentWidget(m_comandas.empty() ? m_stack->widget(0) : m_grid);
}

QCoro::Task<> Mesas_Screen::load()
{
    QPointer<Mesas_Screen> self = this;
    try {
        MesasAbertas open = co_await MesasAbertas::load();
        // A screen destroyed or no longer mounted takes nothing and emits no signal.
        if (!self || !Navigation::mounted(self))
            co_return;
        // Comandas are appended to what is held, while tables and comanda tables are replaced.
        self->m_comandas.insert(self->m_comandas.end(), open.comandas.begin(), open.comandas.end());
        self->m_tables = std::move(open.tables);
        self->m_comandaTables = std::move(open.comandaTables);
        self->redraw();
    } catch (const std::exception &error) {
        // No tables; the refresh button does not retry.
        platform::console(QStringLiteral("[Mesas_Screen] Mesas não carregadas: ") + QString::fromUtf8(error.what()));
        // The failure is reported only if the screen still exists.
        if (self)
            emit self->loaded(false);
        co_return;
    }
    emit self->loaded(true);
}

QCoro::Task<> Mesas_Screen::sair()
{
    QPointer<Mesas_Screen> self = this;
    const QVariant answer = co_await platform::ui::showDialog(this, question());
    // Pops only on "Sim" and while the screen still exists.
    if (self && answer.toBool())
        Navigation::popOwn(self);
}

void Mesas_Screen::ok()
{
    // A typed table is only cleared; the people field is left as it is.
    if (!m_mesa->text().isEmpty()) {
        m_mesa->clear();
        return;
    }
    platform::ui::showDialog(this, platform::ui::makeTitleDialog(QStringLiteral("Informe a mesa por favor!")));
}

void Mesas_Screen::recarregar()
{
    // Redraws from the data already held; it starts no new load.
    redraw();
}

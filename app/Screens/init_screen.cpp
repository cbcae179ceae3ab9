#include "Screens/init_screen.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/whole_number.h"
#include "Screens/comanda_grid.h"
#include "Screens/main_screen.h"
#include "Screens/order_body.h"
#include "Screens/screen_util.h"
#include "Widgets/keyboard.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "core/comanda_opener.h"
#include "core/order_state.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/imp_service.h"
#include "core/services/second_screen_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/widget_context.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

using screen_util::px;

QCoro::Task<> sendKitchenPrint(QString numComanda)
{
    ImpService service;
    co_await service.impFinalizar(std::move(numComanda));
}

} // namespace

InitScreen::InitScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InitScreen"));

    // When the screen starts, before its widgets are built: the open comandas are on their way
    // while the grid and the bars are made. Their answer comes through the event loop, so it
    // always finds the widgets in place; the customer window is still told first.
    // Ownerless: the customer display follows the terminal even if this screen is replaced at once.
    platform::spawnEffect([&] { return SecondScreenService::showVideo(); });
    platform::spawnForScreen(this, [&] { return _loadComandas(); });

    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(8, 4, 0, 4);
    leftColumn->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("LISTANDO POR COMANDAS "));
    title->setObjectName(QStringLiteral("gridTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_title = title;
    leftColumn->addWidget(title);
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("gridPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("QWidget#gridPanel { background: black; border: 2px solid white; }"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    m_model = new ComandaGridModel(this);
    m_grid = new ComandaGridView;
    m_grid->setModel(m_model);
    panelLayout->addWidget(m_grid);
    leftColumn->addWidget(m_panel, 1, Qt::AlignLeft);
    leftColumn->addStretch(0);

    m_keyboard = new Keyboard;
    m_shell = new MainScreen(new OrderBody(left, m_keyboard, isBizerba ? 0.0 : 0.29));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    QPointer<InitScreen> self = this;
    connect(m_grid, &QAbstractItemView::clicked, this, [self](const QModelIndex &index) {
        if (!self)
            return;
        if (auto record = self->m_model->at(index.row()))
            platform::spawnForScreen(self, [&] { return self->_openComanda(record); });
    });

    OrderState::current().homeStarted();
    m_keyboard->refresh();
    m_shell->refresh();
    relayout();
}

void InitScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void InitScreen::relayout()
{
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    const double s = ScreenSize::layoutScale(w, h);
    // 70 % of the screen high, unless the bars leave less (a small screen): then what is left, so
    // that the last row of cards is never cut off below the status bar.
    m_panel->setFixedWidth(px(w * 0.65));
    m_panel->setMaximumHeight(px(h * 0.70));
    m_panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_grid->setTextBoxWidth(w * 0.06);
    QFont font = m_title->font();
    font.setPointSizeF(18 * s);
    font.setBold(true);
    m_title->setFont(font);
}

QCoro::Task<> InitScreen::_loadComandas()
{
    QPointer<InitScreen> self = this;
    RecordSnapshot<Comanda> list;
    try {
        CmdRepository repository;
        list = co_await repository.retornaJson();
    } catch (const std::exception &error) {
        // The grid and the shared list stay as they were; no message on screen.
        platform::console(QStringLiteral("[InitScreen] Falha ao carregar comandas abertas: ") + QString::fromUtf8(error.what()));
        if (self)
            emit self->loaded(false);
        co_return;
    }
    if (!self || !Navigation::mounted(self))
        co_return;
    // A copy of its own: the shared list is the keypad's and the status bar's.
    self->m_model->setComandas(RecordList<Comanda>(*list));
    emit self->loaded(true);
}

QCoro::Task<> InitScreen::_openComanda(std::shared_ptr<const Comanda> record)
{
    co_await _navigateToProds(std::move(record));
}

QCoro::Task<> InitScreen::_navigateToProds(std::shared_ptr<const Comanda> record)
{
    QPointer<InitScreen> self = this;
    // The one opener: the guard before anything changes (a second card tapped while the product
    // screen slides in must not re-point the open comanda), then the identification.
    ComandaOpener::Request request;
    request.numero = wholeNumberOr0(record->numComanda);
    request.record = std::move(record);
    // An effect: the open comanda and its product screen outlive this screen's task, and the
    // opening goes on when that ends (the identification asks again, say); this screen takes its
    // answer only while it is there. Named, and made before the co_await: GCC 12 destroys a lambda
    // temporary inside a co_await expression twice.
    const std::shared_ptr<platform::ModalContext> context = std::make_shared<platform::ui::WidgetContext>(this);
    auto opener = [request, context] { return ComandaOpener::open(request, context); };
    QCoro::Task<ComandaOpener::Result> opening = platform::effect(std::move(opener));
    const ComandaOpener::Result opened = co_await std::move(opening);
    // Only a return to this screen; "Início" removes the product screen and prints by itself.
    if (!opened.returned() || !self || !Navigation::mounted(self))
        co_return;
    if (LocalCmd::numComanda >= 1)
        // Ownerless: the kitchen order is sent whatever screen is shown by then.
        platform::spawnEffect([&] { return sendKitchenPrint(QString::number(LocalCmd::numComanda)); });
    co_await self->_loadComandas();
}

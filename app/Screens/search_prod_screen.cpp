/*
 * Builds a product search screen: a field with back, search and reload buttons over a list of the
 * shown products. The typed text lives in the m_texto controller, which both the physical keyboard
 * and the on-screen keyboard write to. Each change runs filtrar(), which asks m_index for matches,
 * makes them the order's shown products and reloads the list from prodsShow. Choosing a row closes
 * the route with that product, the back button closes it with nothing, and reload refetches the
 * products, then rebuilds the index.
 */
#include "Screens/search_prod_screen.h"

#include "BaseConfigs/local_cmd.h"
#include "Screens/prod_grid.h"
#include "Screens/screen_util.h"
#include "Widgets/bizerba_tara_inset.h"
#include "Widgets/navigation.h"
#include "Widgets/screen_size.h"
#include "Widgets/shell_assets.h"
#include "Widgets/windows_keyboard.h"
#include "core/order_state.h"
#include "core/repositories/prod_repository.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/ui/touch.h"
#include "platform/ui/widget_context.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// true draws a back arrow, a line with two strokes from its left end; false draws a magnifier, a
// circle with a handle toward the lower right.
QIcon drawnIcon(int side, bool arrow)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max(2.0, side * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (arrow) {
        painter.drawLine(QPointF(side * 0.2, side * 0.5), QPointF(side * 0.8, side * 0.5));
        painter.drawLine(QPointF(side * 0.2, side * 0.5), QPointF(side * 0.45, side * 0.25));
        painter.drawLine(QPointF(side * 0.2, side * 0.5), QPointF(side * 0.45, side * 0.75));
    } else {
        painter.drawEllipse(QPointF(side * 0.42, side * 0.42), side * 0.22, side * 0.22);
        painter.drawLine(QPointF(side * 0.58, side * 0.58), QPointF(side * 0.82, side * 0.82));
    }
    return QIcon(pixmap);
}

} // namespace

SearchProdScreen::SearchProdScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchProdScreen"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("searchContent"));
    m_content->setAttribute(Qt::WA_StyledBackground);
    m_content->setStyleSheet(QStringLiteral("QWidget#searchContent { background: #212121; }"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(10, 10, 10, 10);
    auto *row = new QHBoxLayout;
    m_back = new QPushButton;
    m_back->setObjectName(QStringLiteral("searchBack"));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Digite a ocorrência..."));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border-radius: 8px; padding: 6px 12px; }"));
    // The filter opens the on-screen keyboard when the field is pressed.
    m_field->installEventFilter(this);
    m_searchIcon = new QPushButton;
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    m_reload = new QPushButton(QStringLiteral("Recarregar Produtos"));
    m_reload->setObjectName(QStringLiteral("searchReload"));
    m_reload->setStyleSheet(QStringLiteral("QPushButton { background: #1565c0; color: white; border-radius: 8px; padding: 6px 14px; font-weight: bold; }"));
    for (QPushButton *button : {m_back, m_searchIcon})
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    for (QPushButton *button : {m_back, m_searchIcon, m_reload})
        button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_back);
    row->addWidget(m_field, 1);
    row->addWidget(m_searchIcon);
    row->addWidget(m_reload);
    column->addLayout(row);

    m_model = new ProdListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("searchList"));
    m_delegate = new SearchRowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListView { background: #212121; }"));
    platform::ui::touch::scrollByFinger(m_list);
    column->addWidget(m_list, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BizerbaTaraInset(m_content));
    setFocusProxy(m_field);

    connect(m_back, &QPushButton::clicked, this, &SearchProdScreen::voltar);
    connect(m_reload, &QPushButton::clicked, this, [this] { recarregar(); });
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { escolher(index.row()); });
    // A physical keyboard types into the field; the on-screen one into the controller.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_texto.setText(text); });
    connect(&m_texto, &platform::TextController::changed, this, [this](const QString &text) {
        if (m_field->text() != text)
            m_field->setText(text);
        filtrar();
    });

    // The index is built once from the full product list and rebuilt only after a reload.
    m_index.build(ProdRepository::prods.snapshot());
    showShown();
    relayout();
}

bool SearchProdScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::MouseButtonPress) {
        QPointer<SearchProdScreen> self = this;
        // The keyboard edits m_texto and repaints this screen after each key while it exists. Its
        // completion step filters again, which filtrar skips when the text has not changed.
        WindowsKeyboard::windowsKey(
            m_texto, this, screen_util::redrawing(this, [](SearchProdScreen *screen) { screen->update(); }),
            [self] {
                if (self)
                    self->filtrar();
            });
    }
    return QWidget::eventFilter(watched, event);
}

void SearchProdScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SearchProdScreen::relayout()
{
    const double h = ScreenSize::getHeight(this);
    const double s = ScreenSize::layoutScale(this);
    // Both icon buttons are fixed at 56 px with 50 px drawn icons, whatever the screen size.
    for (auto [button, arrow] : {std::pair{m_back, true}, std::pair{m_searchIcon, false}}) {
        button->setFixedSize(56, 56);
        button->setIcon(drawnIcon(50, arrow));
        button->setIconSize(QSize(50, 50));
    }
    m_reload->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/icons/rechargeProds.png"), 36)));
    m_reload->setIconSize(QSize(36, 36));
    m_reload->setFixedHeight(56);
    QFont font = m_field->font();
    font.setPointSizeF(std::max(12.0, 20 * s));
    m_field->setFont(font);
    m_field->setFixedHeight(56);
    // Rows are 8.5% of the height, at least 44 px: h = 800 gives 68. doItemsLayout makes the list
    // apply the new row height, since its item sizes are uniform.
    m_delegate->setRowHeight(std::max(44, int(std::lround(h * 0.085))));
    m_list->doItemsLayout();
}

void SearchProdScreen::showShown()
{
    m_model->setRows(ProdRepository::prodsShow.snapshot());
}

void SearchProdScreen::filtrar()
{
    const QString text = m_texto.text();
    // The field's change and the on-screen keyboard's completion both ask for the same step.
    if (m_filtered && text == m_lastFilter)
        return;
    m_filtered = true;
    m_lastFilter = text;
    // A list of its own: whatever prodsShow showed before (prods itself, perhaps) is left alone.
    OrderState::current().showProducts(m_index.filter(text));
    showShown();
}

QCoro::Task<> SearchProdScreen::recarregar()
{
    QPointer<SearchProdScreen> self = this;
    // The shown list first becomes a copy of its own, so the reload never writes its rows into
    // prods through it; only this view is empty while the server answers.
    OrderState::current().showProducts(ProdRepository::prods.snapshot());
    // Only this view is emptied while the request runs.
    m_model->setRows(nullptr);
    bool ok = true;
    try {
        platform::ui::WidgetContext context(this);
        ProdRepository repository;
        co_await repository.retornaJson(&context);
    } catch (const platform::TaskEnded &) {
        throw;
    } catch (...) {
        ok = false;
        platform::console(QStringLiteral("Erro ao atualizar produtos: ") + platform::errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    self->m_index.build(ProdRepository::prods.snapshot());
    self->m_filtered = false;
    self->showShown();
    emit self->reloaded(ok);
}

void SearchProdScreen::escolher(int row)
{
    // A row outside the model yields nothing and closes nothing.
    const auto prod = m_model->at(row);
    if (!prod)
        return;
    // The product screen makes it the chosen product once its add-product screen may open.
    Navigation::popOwn(this, QVariant::fromValue(prod));
}

void SearchProdScreen::voltar()
{
    Navigation::popOwn(this);
}

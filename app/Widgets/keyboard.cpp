/*
 * Builds the numeric keypad, sizes it from the screen on every resize and show, and sends each tap
 * to whichever entry the LocalCmd flags point at. The flags are checked in a fixed order: table
 * field, people field, add-product quantity, product code, then comanda number. The header label
 * and field refresh whenever either text controller or the cmdAberta and addProdAberto flags
 * change. Enter hands a comanda opening to ComandaOpener as a detached effect, or pushes the
 * add-product screen for the first shown product. Each tap emits tapHandled once its work has been
 * asked for.
 */
#include "Widgets/keyboard.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/whole_number.h"
#include "Widgets/modals.h"
#include "Widgets/navigation.h"
#include "Widgets/order_screen_states.h"
#include "Widgets/routes.h"
#include "Widgets/screen_size.h"
#include "Widgets/shell_assets.h"
#include "core/comanda_opener.h"
#include "core/order_state.h"
#include "core/repositories/prod_repository.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/touch.h"
#include "platform/ui/widget_context.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Rounds to the nearest pixel: e.g. 0.28 of a 1280-wide screen is 358.4, giving 358.
int px(double v)
{
    return int(std::lround(v));
}

const QString kBack = QStringLiteral("back");
const QString kEnter = QStringLiteral("Enter");

// The add-product screen's quantity: "back" deletes the last character, "Enter" nothing, any other
// key is appended.
void typeQuantity(const QString &key)
{
    // Edits the add-product controller's text directly. "back" on an empty quantity does nothing,
    // and no length or number check is made here.
    platform::TextController &field = AddProd_ScreenState::addController();
    if (key == kBack) {
        if (!field.text().isEmpty())
            field.setText(field.text().chopped(1));
    } else if (key != kEnter) {
        field.setText(field.text() + key);
    }
}

// Closes the notice after its time only if it is still open and on top: never whatever else
// happens to be on top by then.
QCoro::Task<> closeNoticeLater(QPointer<QWidget> notice)
{
    // During the wait the notice may be closed by hand, destroyed, or covered by another page; the
    // QPointer and the top-route check handle each case.
    co_await platform::delay(Keyboard::noticeMillis);
    if (!notice)
        co_return;
    auto *navigator = platform::ui::Navigator::of(notice);
    if (navigator && navigator->topRoute() && navigator->topRoute()->page == notice)
        navigator->pop();
}

} // namespace

Keyboard::Keyboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Keyboard"));
    build();
    // Typing into either field, by any means, refreshes what the header shows.
    for (const platform::TextController *c : {&LocalCmd::cmdController(), &LocalCmd::prodController()})
        connect(c, &platform::TextController::changed, this, &Keyboard::refresh);
    // The header shows what the keys type into: it follows the target as it moves.
    for (const ValueSignals *target : {LocalCmd::cmdAberta.notifier(), LocalCmd::addProdAberto.notifier()})
        connect(target, &ValueSignals::changed, this, &Keyboard::refresh);
    // Fills the header now instead of waiting for the first signal.
    refresh();
}

void Keyboard::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("keyboardTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("keyboardField"));
    m_field->setReadOnly(true);
    m_field->setFocusPolicy(Qt::NoFocus);
    m_field->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addWidget(m_field);

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    // Digits are laid out with 7-8-9 on top, as on a calculator.
    const QStringList rows[] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    auto makeKey = [this](const QString &text) {
        // The back key shows no text, because relayout gives it an icon. Its accessible name still
        // holds "back", which key() and relayout use to find it.
        auto *button = new QPushButton(text == kBack ? QString() : text);
        button->setObjectName(QStringLiteral("key_") + text);
        button->setAccessibleName(text);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(text == kEnter ? QStringLiteral("QPushButton { background: #2e7d32; color: white; border: 1px solid #1b1b1b; border-radius: 8px; }")
                                             : QStringLiteral("QPushButton { background: #eeeeee; color: black; border: 1px solid #1b1b1b; border-radius: 8px; }"));
        m_keys << button;
        // Back listens to Presses instead of clicked, so one button can tell a tap (one character
        // deleted) from a hold (the whole comanda entry cleared).
        if (text == kBack) {
            // Told apart by where the finger went: held still for the time, a long press; let go
            // before it, a tap; dragged off, nothing.
            auto *presses = platform::ui::touch::Presses::of(button);
            presses->setHoldMillis(longPressMillis);
            connect(presses, &platform::ui::touch::Presses::held, this, &Keyboard::longPressBack);
            connect(presses, &platform::ui::touch::Presses::tapped, this, [this] { tap(kBack); });
        } else {
            connect(button, &QPushButton::clicked, this, [this, text] { tap(text); });
        }
        return button;
    };
    // Under the three digit rows come 0 and "." in row 3, then back and "*" in row 4.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid->addWidget(makeKey(rows[r][c]), r, c);
    grid->addWidget(makeKey(QStringLiteral("0")), 3, 0);
    grid->addWidget(makeKey(QStringLiteral(".")), 3, 1);
    grid->addWidget(makeKey(kBack), 4, 0);
    grid->addWidget(makeKey(QStringLiteral("*")), 4, 1);
    // Enter spans rows 3 and 4 of the right column, which is why relayout gives it twice the key
    // height.
    grid->addWidget(makeKey(kEnter), 3, 2, 2, 1);
    column->addLayout(grid);
    column->addStretch(1);
    relayout();
}

void Keyboard::relayout()
{
    // Guards against re-entry: the size changes made below can cause resize events that would call
    // this again. The rollback resets the flag on every exit.
    if (m_inLayout)
        return;
    const QScopedValueRollback<bool> once(m_inLayout, true);
    const double w = ScreenSize::getWidth(this);
    const double h = ScreenSize::getHeight(this);
    const double s = ScreenSize::layoutScale(w, h);
    const int margin = px(w * 0.02);
    layout()->setContentsMargins(margin, px(h * 0.01), margin, 0);
    // At w = 1280: margins px(25.6) = 26 on each side, keys px(102.4) = 102 wide, and 26 + 3 × 102
    // + 26 = 358, the keypad's fixed width.
    setFixedWidth(px(w * 0.28));
    for (QPushButton *button : m_keys) {
        const QString text = button->accessibleName();
        const bool enter = text == kEnter;
        // At h = 800, a key is px(92) = 92 high and Enter is px(184) = 184.
        button->setFixedSize(px(w * 0.08), px(h * 0.115 * (enter ? 2 : 1)));
        QFont font = button->font();
        font.setPointSizeF((enter ? 16 : 24) * s);
        font.setBold(!enter);
        button->setFont(font);
        if (text == kBack) {
            // The icon is half a key's height: at h = 800, px(46) = 46.
            const int side = px(h * 0.115 * 0.5);
            button->setIcon(QIcon(shell_assets::picture(QStringLiteral("assets/icons/back.png"), side)));
            button->setIconSize(QSize(side, side));
        }
    }
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(18 * s);
    m_title->setFont(titleFont);
    QFont fieldFont = m_field->font();
    fieldFont.setPointSizeF(22 * s);
    fieldFont.setBold(true);
    m_field->setFont(fieldFont);
    m_field->setFixedHeight(px(h * 0.08));
}

// Re-sized whenever the widget is resized or shown, so a keypad shown without a resize still takes
// its sizes from the current screen.
void Keyboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void Keyboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

QPushButton *Keyboard::key(const QString &text) const
{
    // A linear search by accessible name, so "back" is found even though its button text is empty.
    for (QPushButton *button : m_keys) {
        if (button->accessibleName() == text)
            return button;
    }
    return nullptr;
}

void Keyboard::refresh()
{
    const QString yellow = QStringLiteral("QLineEdit { background: rgba(255, 235, 59, 128); color: black; border-radius: 6px; }");
    const QString white = QStringLiteral("QLineEdit { background: white; color: black; border-radius: 6px; }");
    // The field is yellow while it is what the keys type into. With add-product open the keys type
    // the quantity instead, so the product code is shown in white.
    if (LocalCmd::cmdAberta) {
        m_title->setText(QStringLiteral("Código:"));
        m_field->setText(LocalCmd::prodController().text());
        m_field->setStyleSheet(LocalCmd::addProdAberto ? white : yellow);
    } else {
        m_title->setText(QStringLiteral("Comanda:"));
        m_field->setText(LocalCmd::cmdController().text());
        m_field->setStyleSheet(yellow);
    }
}

void Keyboard::tap(const QString &key)
{
    OrderState &state = OrderState::current();
    // The table and people fields win over every other target, because they are tested first.
    if (LocalCmd::campoMesa) {
        state.type(OrderState::Entry::Table, key);
    } else if (LocalCmd::campoPessoas) {
        state.type(OrderState::Entry::People, key);
    } else if (LocalCmd::addProdAberto) {
        // The first key replaces the preset quantity, whatever the key.
        if (AddProd_ScreenState::primeiraTecla) {
            AddProd_ScreenState::addController().clear();
            AddProd_ScreenState::primeiraTecla = false;
        }
        typeQuantity(key);
    } else if (LocalCmd::cmdAberta) {
        if (key == kEnter) {
            // tapHandled is not emitted here: enterProduct emits it once the screen is asked for
            // or the product is refused.
            platform::spawnForScreen(this, [&] { return enterProduct(); });
            refresh();
            return;
        }
        const platform::TextController &code = LocalCmd::prodController();
        // "back" with no code typed leaves the product filter as it is.
        if (key == kBack && code.text().isEmpty()) {
            refresh();
            emit tapHandled();
            return;
        }
        state.type(OrderState::Entry::Product, key);
        // Filters by the whole code typed so far, not just the key.
        changeList(code.text());
    } else {
        if (key == kEnter) {
            platform::spawnForScreen(this, [&] { return enterComanda(); });
            refresh();
            return;
        }
        state.type(OrderState::Entry::Comanda, key);
    }
    refresh();
    emit tapHandled();
}

void Keyboard::longPressBack()
{
    // Clears the comanda entry whatever the current target, then shows the result.
    OrderState::current().clearComandaEntry();
    refresh();
}

void Keyboard::changeList(const QString &text)
{
    // Resets the category selection to a fresh empty Categorias before filtering, so only the code
    // narrows the list.
    Prods_ScreenState::catSelected = std::make_shared<const Categorias>();
    OrderState::current().filterByCode(text);
}

void Keyboard::showBloqueNotice()
{
    QPointer<QWidget> notice = Modals::msg(this, QStringLiteral("Utilize o leitor para informar a comanda"));
    platform::ui::showDialog(this, notice);
    // The closing task is tied to the notice itself, so it ends if the notice goes first.
    platform::spawnForScreen(notice, [&] { return closeNoticeLater(notice); });
}

QCoro::Task<> Keyboard::enterComanda()
{
    // With bloqueDigit set, a typed comanda number is never opened; only the notice is shown.
    if (HostConfig::bloqueDigit) {
        showBloqueNotice();
        emit tapHandled();
        co_return;
    }
    // The one opener: the guard, the identification, the number check, and only then the
    // comanda. A refused Enter leaves the comanda and the typed number alone.
    ComandaOpener::Request request;
    request.numero = wholeNumberOr0(LocalCmd::cmdController().text());
    request.checkRange = true;
    // An effect: the opening lives outside this keypad (the open comanda, its product screen) and
    // goes on whatever becomes of the keypad's task.
    const std::shared_ptr<platform::ModalContext> context = std::make_shared<platform::ui::WidgetContext>(this);
    // The request and the context are captured by value, so the effect holds its own copies after
    // this keypad task ends.
    auto opener = [request, context] { return ComandaOpener::open(request, context); };
    QCoro::Task<ComandaOpener::Result> opening = platform::effect(std::move(opener));
    // Emitted before awaiting, so the tap counts as handled once the opening is asked for, not
    // when it finishes.
    emit tapHandled();
    co_await std::move(opening);
}

QCoro::Task<> Keyboard::enterProduct()
{
    QPointer<Keyboard> self = this;
    // An empty filtered list shows "Produto não encontrado." and pushes nothing.
    if (ProdRepository::prodsShow->empty()) {
        platform::ui::showDialog(this, platform::ui::makeTitleDialog(QStringLiteral("Produto não encontrado.")));
        emit tapHandled();
        co_return;
    }
    PushClaim claim = Navigation::claimPush();
    // With no claim, another push is under way, and the tap ends without emitting tapHandled.
    if (!claim)
        co_return;
    // Enter always takes the first product the code filter shows, even when more than one matches.
    OrderState::current().chooseProductForQuantity(ProdRepository::prodsShow->front());
    auto push = Navigation::slidePushReturningToEnd<route::Prods_Screen>(std::move(claim), this, Routes::make<route::AddProd_Screen>(),
                                                                         [] { return Routes::make<route::Prods_Screen>(); });
    emit tapHandled();
    // Waits until the add-product route ends, to learn how it ended.
    const Navigation::RouteEnd end = co_await std::move(push);
    // Not under a new home grid: "Início" emptied the code itself.
    if (end.how != Navigation::RouteEnd::How::Removed)
        OrderState::current().productCodesAgainFromEmpty();
}

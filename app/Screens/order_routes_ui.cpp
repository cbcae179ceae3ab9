/*
 * Implements OrderRoutes for the widget UI and installs it. Each call recovers the QWidget behind
 * the abstract ScreenContext. Without one it does nothing or returns an empty or closed result,
 * and most calls also give up when the widget is no longer mounted. Pushes go through Navigation
 * with the caller's PushClaim, and dialogs through platform::ui::showDialog. The fingerprint
 * dialog returns a WidgetDialogHandle, through which the caller can close it or await its closing.
 * The product refresh and the root context read the navigator's top route.
 */
#include "Screens/order_routes_ui.h"

#include "Widgets/employee_gate.h"
#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "platform/async.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/navigator.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/widget_context.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *widgetOf(const platform::ScreenContext *context)
{
    // A context of any other kind yields null, which every route below treats as having no screen.
    const auto *widgetContext = dynamic_cast<const platform::ui::WidgetContext *>(context);
    return widgetContext ? widgetContext->widget() : nullptr;
}

class FingerprintIcon : public QWidget
{
public:
    explicit FingerprintIcon(int size)
    {
        setFixedSize(size, size);
        setObjectName(QStringLiteral("fingerprintIcon"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scales with the widget. At 100 px the pen is 4.5 px wide and the five rings have radii
        // 8, 16.5, 25, 33.5 and 42, each 1.25 times taller than wide. Each ring starts 6° lower
        // than the last at 200° and sweeps clockwise, with a span 12° shorter than the one before,
        // starting from 220°.
        const double s = width();
        QPen pen(QColor(0x1565C0), s * 0.045, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const QPointF centre(s / 2, s * 0.56);
        // Nested open loops, as the ridges of a finger.
        for (int i = 0; i < 5; ++i) {
            const double r = s * (0.08 + i * 0.085);
            const QRectF box(centre.x() - r, centre.y() - r * 1.25, 2 * r, 2.5 * r);
            const int start = 200 - i * 6;
            painter.drawArc(box, (start)*16, -(220 - i * 12) * 16);
        }
    }
};

// Closes its one dialog by identity; the route above or below it stays.
class WidgetDialogHandle : public DialogHandle, public std::enable_shared_from_this<WidgetDialogHandle>
{
public:
    // Remembers the box for close() and starts run(), which sets m_closed once the shown dialog's
    // task finishes.
    void watch(QCoro::Task<QVariant> shown, QWidget *content)
    {
        m_content = content;
        run(std::move(shown), m_closed);
    }
    bool isOpen() const override { return !m_closed->isSet(); }
    void close() override
    {
        // Does nothing once the dialog has closed or its box is destroyed; popOwn removes only
        // this box.
        if (!isOpen() || !m_content)
            return;
        Navigation::popOwn(m_content);
    }
    QCoro::Task<> closed() override
    {
        // The event is copied into the coroutine so the wait keeps it alive even if the handle
        // itself is released.
        const std::shared_ptr<platform::Event> event = m_closed;
        co_await *event;
    }
    // Used for a dialog that was never shown, so isOpen() reports false from the start.
    void markClosed() { m_closed->set(); }

private:
    static QCoro::Task<> run(QCoro::Task<QVariant> shown, std::shared_ptr<platform::Event> event)
    {
        co_await shown;
        // From the event loop: the waiter must not resume inside the call that closed the dialog.
        QTimer::singleShot(0, [event] { event->set(); });
    }

    QPointer<QWidget> m_content;
    std::shared_ptr<platform::Event> m_closed = std::make_shared<platform::Event>();
};

// A single-button information card. The button pops this box by identity, and that pop ends the
// showDialog task that infoDialog awaits.
QWidget *infoBox(const QString &title, const QString &text, const QString &button)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("infoDialog"));
    box->setStyleSheet(QStringLiteral("QFrame#infoDialog { background: white; border-radius: 16px; }"));
    box->setMinimumWidth(420);
    box->setMaximumWidth(560);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(28, 24, 28, 18);
    column->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("infoDialogTitle"));
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPixelSize(24);
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    auto *body = new QLabel(text);
    body->setObjectName(QStringLiteral("infoDialogText"));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    QFont bodyFont = body->font();
    bodyFont.setPixelSize(18);
    body->setFont(bodyFont);
    column->addWidget(body);
    auto *close = new QPushButton(button);
    close->setObjectName(QStringLiteral("infoDialogButton"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { color: #1565C0; font-weight: bold; font-size: 18px; padding: 8px 16px; }"));
    column->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, box, [box] { Navigation::popOwn(box); });
    return box;
}

class UiRoutes : public OrderRoutes
{
public:
    // Returns false without a mounted screen; otherwise the employee gate's answer is the result.
    QCoro::Task<bool> identify(std::shared_ptr<platform::ScreenContext> context) override
    {
        QWidget *widget = widgetOf(context.get());
        if (!widget || !Navigation::mounted(widget))
            co_return false;
        co_return co_await EmployeeGate::ask(widget);
    }

    QCoro::Task<platform::RouteEnd> openProds(std::shared_ptr<platform::ScreenContext> context, PushClaim claim) override
    {
        QWidget *widget = widgetOf(context.get());
        // Returns an empty RouteEnd when there is no screen to push from.
        if (!widget)
            co_return platform::RouteEnd{};
        co_return co_await Navigation::slidePush(std::move(claim), widget, Routes::make<route::Prods_Screen>());
    }

    QCoro::Task<> openAddProd(std::shared_ptr<platform::ScreenContext> context, PushClaim claim,
                              std::function<void()> whenReturned) override
    {
        QWidget *widget = widgetOf(context.get());
        // Nothing is built for a push that will not happen: the add-product screen starts its
        // requests and tells the scale the product as soon as it is made.
        if (!widget || !claim || !Navigation::mounted(widget))
            co_return;
        // Shared between returnTo and the popped check. std::exchange empties the function on its
        // first call, so whenReturned runs at most once even when both paths fire.
        auto once = std::make_shared<std::function<void()>>(std::move(whenReturned));
        auto runOnce = [once] {
            if (auto f = std::exchange(*once, {}))
                f();
        };
        // The add-product screen of the scan routing: its one push. Its way back runs only when it
        // was popped: slidePushReturningTo builds no product screen for one that "Início" removed.
        // Named, and the call made before the co_await: GCC 12 destroys a lambda temporary inside a
        // co_await expression twice.
        auto returnTo = [runOnce] {
            runOnce();
            return Routes::make<route::Prods_Screen>();
        };
        auto pushing = Navigation::slidePushReturningToEnd<route::Prods_Screen>(
            std::move(claim), widget, Routes::make<route::AddProd_Screen>(), std::move(returnTo));
        const platform::RouteEnd end = co_await std::move(pushing);
        if (end.popped())
            runOnce();
    }

    void refreshProds() override
    {
        // Called once the add-product screen of a scan was popped: the page on top is then the
        // screen the scan came from. A product screen there shows its grid and item count again;
        // any other gets a new product screen, which draws them fresh.
        auto *navigator = navigatorKey.currentState();
        // There is no top route when the navigator is not mounted, and then nothing is refreshed.
        const platform::ui::Route *top = navigator ? navigator->topRoute() : nullptr;
        if (top)
            Routes::refresh<route::Prods_Screen>(top->page);
    }

    void showMessageBar(const QString &text) override
    {
        if (auto *bar = rootScaffoldMessengerKey.currentState())
            bar->showMessage(text);
    }

    std::shared_ptr<platform::ModalContext> rootContext() override
    {
        auto *navigator = navigatorKey.currentState();
        // Returns null when there is no navigator, no route, or a route without a page.
        if (!navigator || !navigator->topRoute() || !navigator->topRoute()->page)
            return nullptr;
        return std::make_shared<platform::ui::WidgetContext>(navigator->topRoute()->page);
    }

    std::shared_ptr<DialogHandle> openFingerprintDialog(platform::ScreenContext &context, const QString &title) override
    {
        auto handle = std::make_shared<WidgetDialogHandle>();
        QWidget *widget = widgetOf(&context);
        // The handle is returned already closed and nothing is shown.
        if (!widget || !Navigation::mounted(widget)) {
            handle->markClosed();
            return handle;
        }
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("fingerprintDialog"));
        box->setStyleSheet(QStringLiteral("QFrame#fingerprintDialog { background: white; border-radius: 16px; }"));
        box->setMinimumWidth(420);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(28, 24, 28, 28);
        column->setSpacing(18);
        auto *heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("fingerprintDialogTitle"));
        heading->setWordWrap(true);
        QFont font = heading->font();
        font.setPixelSize(24);
        heading->setFont(font);
        column->addWidget(heading);
        column->addWidget(new FingerprintIcon(100), 0, Qt::AlignCenter);
        // The handle watches the dialog's task and the box, so close() pops it and closed()
        // resolves when it goes.
        handle->watch(platform::ui::showDialog(widget, box), box);
        return handle;
    }

    QCoro::Task<> infoDialog(std::shared_ptr<platform::ScreenContext> context, QString title, QString text, QString button) override
    {
        QWidget *widget = widgetOf(context.get());
        if (!widget || !Navigation::mounted(widget))
            co_return;
        co_await platform::ui::showDialog(widget, infoBox(title, text, button));
    }
};

} // namespace

namespace OrderRoutesUi {

void install()
{
    // An OrderRoutes already installed is kept, so calling install more than once is harmless.
    if (!OrderRoutes::installed())
        OrderRoutes::install(std::make_shared<UiRoutes>());
}

QWidget *fingerprintIcon(int size)
{
    // Returns a new widget with no parent, for the caller to place in a layout.
    return new FingerprintIcon(size);
}

} // namespace OrderRoutesUi

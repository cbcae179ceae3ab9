// Entry points of the application library. The host's engine calls them by name with a context
// holding the arguments, the assets folder, the view to fill and the engine's messenger. Each entry
// keeps the messenger and the assets folder in an app context (platform/app_context.h) owned by
// the root it builds, so they live exactly as long as the engine's view.

#include <engine/entry.h>

#include "app_routes.h"
#include "Widgets/modals.h"
#include "core/services/nfc_listener_service.h"
#include "core/services/pos_printer_channel.h"
#include "platform/app_context.h"
#include "platform/nfc_reader/reader_selection.h"
#include "platform/http_client.h"
#include "platform/ui/keyboard_wedge.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/navigator.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/widget_context.h"
#include "second_screen/second_screen_app.h"

#include "Splash_Screen/splash_screen.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

// Every HTTP client of the main engine is made here: the platform's own client, which checks
// server certificates the normal way. There is deliberately no hook that accepts others.
struct MyHttpOverrides
{
    static std::unique_ptr<platform::HttpClient> createHttpClient() { return std::make_unique<platform::HttpClient>(); }
};

// App bars are black; bottom sheets bring no background of their own, their content draws it.
const char *const theme = "QFrame#appBar { background: #000000; }"
                          "QFrame#appBar QLabel { color: white; }";

// The root of the main window: the navigator with the start-up screen as its first page and the
// message bar along the bottom. It keeps no state of its own beyond the engine's context, which it
// makes the process-wide one for as long as it lives.
class MyApp : public QWidget
{
public:
    explicit MyApp(std::unique_ptr<platform::AppContext> context)
        : m_context(std::move(context))
    {
        m_context->makeMainEngine();
        PosPrinterChannel::install(std::make_shared<PosPrinterChannel>(
            std::make_shared<engine::MethodChannel>(m_context->channel(platform::AppContext::posPrinterChannel))));
        // The platform layer's message box is the screens' standard one.
        platform::ui::WidgetContext::setMessageBoxFactory(&Modals::msg);
        setObjectName(QStringLiteral("MyApp"));
        setWindowTitle(QStringLiteral("Quillo"));
        setStyleSheet(QString::fromLatin1(theme));

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *navigator = new platform::ui::Navigator(this);
        navigator->setObjectName(QStringLiteral("rootNavigator"));
        layout->addWidget(navigator);
        auto *messages = new platform::ui::MessageBarHost(this);

        navigatorKey.attach(navigator);
        rootScaffoldMessengerKey.attach(messages);

        // The one scan capture of the main window; focus given to the window reaches the top route.
        new platform::ui::KeyboardWedge(this, navigator, this);
        setFocusProxy(navigator);

        // The first page appears without a transition.
        auto *first = new SplashScreen;
        navigator->push({QStringLiteral("SplashScreen"), first, platform::ui::RouteKind::Page, false});
    }

    ~MyApp() override
    {
        // The channel speaks over this engine's messenger, which goes with it.
        PosPrinterChannel::install(nullptr);
    }

private:
    std::unique_ptr<platform::AppContext> m_context;
};

void fill(QWidget *view, QWidget *content)
{
    auto *layout = qobject_cast<QVBoxLayout *>(view->layout());
    if (!layout) {
        layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(content);
    view->setFocusProxy(content);
}

} // namespace

// The default entry. It does not read its arguments; everything after these lines happens on the
// event loop.
QUILLO_ENTRY_POINT int quillo_entry_main(const engine::EntryContext *context)
{
    if (!context || !context->view)
        return 1;
    platform::HttpClient::setFactory(&MyHttpOverrides::createHttpClient);
    app_routes::fill();
    platform::nfc::installReaderFromEnvironment();
    NfcListenerService::start();
    fill(context->view, new MyApp(std::make_unique<platform::AppContext>(*context)));
    return 0;
}

// The customer-screen engine: its page and nothing else (no HTTP override, no NFC, no start-up).
QUILLO_ENTRY_POINT int quillo_entry_secondScreenMain(const engine::EntryContext *context)
{
    if (!context || !context->view)
        return 1;
    fill(context->view, new SecondScreenApp(std::make_unique<platform::AppContext>(*context)));
    return 0;
}

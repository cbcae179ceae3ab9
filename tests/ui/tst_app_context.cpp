// The app context an entry makes for its engine: channels on that engine's messenger, assets from
// that engine's folder, and a customer-screen engine that keeps to its own context.

#include "platform/app_context.h"
#include "platform/ui/pictures.h"
#include "second_screen/second_screen_app.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using engine::InProcessMessenger;
using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodReply;
using engine::MethodResult;
using platform::AppContext;

namespace {

std::optional<MethodResult> call(MethodChannel channel, QString method)
{
    auto result = std::make_shared<std::optional<MethodResult>>();
    channel.invokeMethod(std::move(method)).then([result](MethodResult r) { *result = std::move(r); });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 5000))
        return std::nullopt;
    return **result;
}

// The host's side of one engine: answers every call on `name` with the channel's own name.
void answerOn(InProcessMessenger &messenger, const QString &name, QStringList *heard)
{
    MethodChannel(messenger.hostEnd(), name).setMethodCallHandler([name, heard](const MethodCall &c, MethodReply reply) {
        *heard << name + QLatin1Char(':') + c.method;
        reply.success(name);
    });
}

} // namespace

class TestAppContext : public QObject
{
    Q_OBJECT

private slots:
    void channelsAreMadeOnTheEnginesMessenger()
    {
        InProcessMessenger engine;
        QStringList heard;
        for (const QString &name : {AppContext::bizerbaChannel, AppContext::posPrinterChannel, AppContext::secondScreenChannel})
            answerOn(engine, name, &heard);
        AppContext context(engine.appEnd(), QString());
        QCOMPARE(call(context.channel(AppContext::bizerbaChannel), QStringLiteral("isBizerba")),
                 MethodResult::success(QStringLiteral("bizerba")));
        QCOMPARE(call(context.channel(AppContext::posPrinterChannel), QStringLiteral("print")),
                 MethodResult::success(QStringLiteral("pos_printer")));
        QCOMPARE(heard, QStringList({"bizerba:isBizerba", "pos_printer:print"}));

        // Outside an engine every call answers not-implemented instead of failing.
        AppContext none(nullptr, QString());
        QVERIFY(call(none.channel(AppContext::bizerbaChannel), QStringLiteral("x"))->isNotImplemented());
    }

    void assetsComeFromTheContextsFolder()
    {
        AppContext::setFallbackAssetsPath(QString());
        AppContext context(nullptr, QStringLiteral("/opt/quillo/data/assets"));
        QCOMPARE(context.assetPath(QStringLiteral("assets/icons/quillo.png")), QStringLiteral("/opt/quillo/data/assets/icons/quillo.png"));
        // The folders beside "assets", as the build copies them: "images" is data/images.
        QCOMPARE(context.assetPath(QStringLiteral("images/impVetor.png")), QStringLiteral("/opt/quillo/data/images/impVetor.png"));
        QCOMPARE(platform::assetPath(QStringLiteral("assets/imgs/back.png")), QStringLiteral("assets/imgs/back.png"));
        context.makeMainEngine();
        QCOMPARE(AppContext::mainEngine(), &context);
        QCOMPARE(platform::assetPath(QStringLiteral("assets/imgs/back.png")), QStringLiteral("/opt/quillo/data/assets/imgs/back.png"));

        // The fallback is for contexts without a folder (and for no context at all) only.
        AppContext::setFallbackAssetsPath(QStringLiteral("/src/assets"));
        QCOMPARE(AppContext(nullptr, QString()).assetPath(QStringLiteral("assets/icons/valdor.png")), QStringLiteral("/src/assets/icons/valdor.png"));
        QCOMPARE(AppContext(nullptr, QString()).assetPath(QStringLiteral("images/ok.png")), QStringLiteral("/src/images/ok.png"));
        QCOMPARE(platform::assetPath(QStringLiteral("assets/imgs/back.png")), QStringLiteral("/opt/quillo/data/assets/imgs/back.png"));
        AppContext::setFallbackAssetsPath(QString());
    }

    // A picture shown by several screens (the logo of the start-up screen and of the order shell)
    // is read from its file once per engine; a missing one is looked for again.
    void picturesAreReadOnceAndGoWithTheirEngine()
    {
        QTemporaryDir assets;
        QVERIFY(QDir(assets.path()).mkpath(QStringLiteral("icons")));
        const QString file = assets.filePath(QStringLiteral("icons/logo.png"));
        const QString name = QStringLiteral("assets/icons/logo.png");
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        {
            auto context = std::make_unique<AppContext>(nullptr, assets.path());
            context->makeMainEngine();
            QVERIFY(platform::ui::picture(name).isNull());
            QVERIFY(image.save(file, "PNG"));
            const QPixmap first = platform::ui::picture(name);
            QCOMPARE(first.size(), QSize(8, 4));
            QVERIFY(QFile::remove(file));
            const QPixmap again = platform::ui::picture(name);
            QCOMPARE(again.cacheKey(), first.cacheKey());
        }
        // A new engine reads the file again.
        AppContext context(nullptr, assets.path());
        context.makeMainEngine();
        QVERIFY(platform::ui::picture(name).isNull());
    }

    void theCustomerEngineKeepsToItsOwnContext()
    {
        InProcessMessenger mainEngine;
        InProcessMessenger customerEngine;
        QStringList heardMain;
        QStringList heardCustomer;
        answerOn(mainEngine, AppContext::secondScreenChannel, &heardMain);
        answerOn(customerEngine, AppContext::secondScreenChannel, &heardCustomer);
        {
            auto main = std::make_unique<AppContext>(mainEngine.appEnd(), QString());
            main->makeMainEngine();
            SecondScreenApp page(std::make_unique<AppContext>(customerEngine.appEnd(), QString()));
            QVERIFY(page.context());
            QCOMPARE(AppContext::mainEngine(), main.get()); // the second engine registers nothing
            QVERIFY(call(page.context()->channel(AppContext::secondScreenChannel), QStringLiteral("ready")).has_value());
            // The page's own "ready" at start, then this test's call.
            QCOMPARE(heardCustomer, (QStringList{"second_screen:ready", "second_screen:ready"}));
            QVERIFY(heardMain.isEmpty());
        }
        // The main context unregisters itself when it goes.
        QCOMPARE(AppContext::mainEngine(), nullptr);
    }
};

QTEST_MAIN(TestAppContext)
#include "tst_app_context.moc"

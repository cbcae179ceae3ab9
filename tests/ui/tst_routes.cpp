// The route table: every screen the entry registers builds under the name its navigator route
// gets (the name the "is this screen on top" tests compare), a route that needs arguments is not
// built from its name alone, and a route nobody registered pushes nothing.

#include "ui_test_support.h"

#include "Widgets/navigation.h"
#include "Widgets/routes.h"
#include "platform/async.h"
#include "platform/ui/navigator.h"

#include <QTest>
#include <memory>

class TestRoutes : public QObject
{
    Q_OBJECT

private slots:
    // init runs before each test function, so every test starts from a refilled table, and the
    // clear done in anUnregisteredRoutePushesNothing does not reach later tests.
    void init() { app_routes::fill(); }

    void everyRouteBuildsItsScreen()
    {
        const QStringList names = Routes::names();
        QVERIFY(names.contains(QStringLiteral("InitScreen")));
        QVERIFY(names.contains(QStringLiteral("AltImp")));
        for (const QString &name : names) {
            std::unique_ptr<QWidget> page;
            // These five routes take arguments, so they are built from a typed route value; every
            // other name goes through make(name).
            if (name == QLatin1String("AppConfigsScreen"))
                page.reset(Routes::make(route::AppConfigsScreen{true}));
            else if (name == QLatin1String("AltCate"))
                page.reset(Routes::make(route::AltCate{}));
            else if (name == QLatin1String("AltImp"))
                page.reset(Routes::make(route::AltImp{}));
            else if (name == QLatin1String("subdept"))
                page.reset(Routes::make(route::subdept{}));
            else if (name == QLatin1String("ObsPreDepat"))
                page.reset(Routes::make(route::ObsPreDepat{}));
            else
                page.reset(Routes::make(name));
            QVERIFY2(page, qPrintable(name));
            // The widget's meta-object class name must equal the registered name, so a route
            // registered under a name other than its class fails here.
            QCOMPARE(QString::fromLatin1(page->metaObject()->className()), name);
            page.reset();
            // Events the destroyed page left queued run before the next page is built.
            QCoreApplication::processEvents();
        }
    }

    void byNameOnlyWithoutArguments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("built");
        QTest::newRow("plain") << QStringLiteral("imp_config") << true;
        QTest::newRow("needs a printer") << QStringLiteral("AltImp") << false;
        QTest::newRow("needs a category") << QStringLiteral("AltCate") << false;
        // A name missing from the table gives null, the same as a route that needs arguments.
        QTest::newRow("unknown") << QStringLiteral("Mesas_Screen") << false;
    }

    void byNameOnlyWithoutArguments()
    {
        QFETCH(QString, name);
        QFETCH(bool, built);
        std::unique_ptr<QWidget> page(Routes::make(name));
        QCOMPARE(bool(page), built);
    }

    void anUnregisteredRoutePushesNothing()
    {
        UiFixture ui;
        // With the table empty make<Cmd_Screen>() yields null, and pushing that null page must end
        // as Refused with only HomePage left on the navigator.
        Routes::clear();
        QWidget *page = Routes::make<route::Cmd_Screen>();
        QVERIFY(!page);
        const Navigation::RouteEnd end = platform::waitFor(Navigation::slidePush(Navigation::claimPush(), ui.home, page));
        QCOMPARE(end.how, Navigation::RouteEnd::How::Refused);
        QCOMPARE(ui.navigator->depth(), 1);
    }
};

QTEST_MAIN(TestRoutes)
#include "tst_routes.moc"

// The settings menu: its tiles and where they lead, the long press into the advanced form, the
// way back in both modes, and the NFC flag for as long as any menu lives.

#include "ui_test_support.h"
#include "../support/touchscreen.h"

#include "BaseConfigs/host_config.h"
#include "Screens/app_configs_screen.h"
#include "Screens/config_options.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/nfc_listener_service.h"
#include "platform/preferences.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

ConfigTile *tile(QWidget *menu, const QString &caption)
{
    for (ConfigTile *found : menu->findChildren<ConfigTile *>()) {
        if (found->accessibleName() == caption)
            return found;
    }
    return nullptr;
}

ConfigOptions *openMenu(UiFixture &ui)
{
    auto *menu = new ConfigOptions;
    watch(Navigation::slidePush(ui.home, menu));
    ui.clock.advance(700); // past the double-tap guard for the next push
    return menu;
}

// A finger on the tile, held for `heldMillis` of the application clock. QTest gives touch points
// no time: a second press on the same spot would make a double click, so it goes elsewhere.
void press(UiFixture &ui, QWidget *target, qint64 heldMillis, QPoint at = QPoint(80, 80))
{
    touchscreen::longPress(target, at, [&] { ui.clock.advance(heldMillis); });
}

} // namespace

class TestConfigMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        touchscreen::device(); // before the menus: their page scrolls by the touch gesture
        qputenv("QUILLO_APP_SUPPORT_DIR", m_support.path().toUtf8());
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        // No server here: the general page's lists fail at once.
        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
        HostConfig::hostname = QStringLiteral("127.0.0.1:1");
        platform::Preferences::instance().reload();
    }

    void init()
    {
        isBizerba = false;
        NfcListenerService::configAberta = false;
    }

    void tilesOpenTheirPages_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("route");
        QTest::newRow("categories") << "Nova categoria" << "new_cate";
        QTest::newRow("links") << "Associa produto a categoria" << "connect_prod";
        QTest::newRow("printers") << "Config. impressoras" << "imp_config";
        QTest::newRow("routing") << QString::fromUtf8("Gerencia impressão") << "VinculaImp";
        QTest::newRow("observations") << QString::fromUtf8("Observações") << "ObsPre";
    }

    void tilesOpenTheirPages()
    {
        QFETCH(QString, caption);
        QFETCH(QString, route);
        UiFixture ui;
        ConfigOptions *menu = openMenu(ui);
        QCOMPARE(menu->findChildren<ConfigTile *>().size(), 6);
        press(ui, tile(menu, caption), 100);
        QCOMPARE(ui.navigator->depth(), 3);
        QCOMPARE(ui.navigator->topRoute()->page->objectName(), route);
        // The flag holds under a page opened from the menu.
        QVERIFY(NfcListenerService::configAberta);
    }

    void tapAndLongPressOnGeneral()
    {
        UiFixture ui;
        ConfigOptions *menu = openMenu(ui);
        press(ui, tile(menu, QStringLiteral("Config. geral")), 499);
        QCOMPARE(ui.navigator->depth(), 3);
        auto *page = qobject_cast<AppConfigsScreen *>(ui.navigator->topRoute()->page);
        QVERIFY(page);
        QVERIFY(!page->avancado());

        ui.navigator->pop();
        ui.clock.advance(700);
        // The finger lands where the page was: let it go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        press(ui, tile(menu, QStringLiteral("Config. geral")), 500, QPoint(100, 60));
        QCOMPARE(ui.navigator->depth(), 3);
        page = qobject_cast<AppConfigsScreen *>(ui.navigator->topRoute()->page);
        QVERIFY(page);
        QVERIFY(page->avancado());
    }

    void otherTilesIgnoreTheLongPress()
    {
        UiFixture ui;
        ConfigOptions *menu = openMenu(ui);
        press(ui, tile(menu, QStringLiteral("Nova categoria")), 800);
        QCOMPARE(ui.navigator->depth(), 2);
    }

    void backArrowSide_data()
    {
        QTest::addColumn<bool>("bizerba");
        QTest::newRow("ordinary: left") << false;
        QTest::newRow("bizerba: right") << true;
    }

    void backArrowSide()
    {
        QFETCH(bool, bizerba);
        isBizerba = bizerba;
        UiFixture ui;
        ConfigOptions *menu = openMenu(ui);
        QCOMPARE(menu->findChild<QAbstractButton *>(QStringLiteral("backArrow")) != nullptr, !bizerba);
        auto *right = menu->findChild<QAbstractButton *>(QStringLiteral("backRight"));
        QCOMPARE(right != nullptr, bizerba);
        auto *back = bizerba ? right : menu->findChild<QAbstractButton *>(QStringLiteral("backArrow"));
        QCOMPARE(back->toolTip(), QStringLiteral("Voltar"));
        back->click();
        QCOMPARE(ui.navigator->depth(), 1);
        QTRY_VERIFY(!NfcListenerService::configAberta);
    }

    void lateDeleteKeepsTheNewerMenusFlag()
    {
        auto *old = new ConfigOptions;
        QVERIFY(NfcListenerService::configAberta);
        auto *newer = new ConfigOptions;
        delete old; // the first menu's slide-out ends after the second one opened
        QVERIFY(NfcListenerService::configAberta);
        QCOMPARE(ConfigOptions::liveMenus(), 1);
        delete newer;
        QVERIFY(!NfcListenerService::configAberta);
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("bizerba");
        QTest::addColumn<QSize>("size");
        QTest::newRow("menu-1280x799") << false << QSize(1280, 799);
        QTest::newRow("menu-800x480") << false << QSize(800, 480);
        QTest::newRow("menu-bizerba-1280x799") << true << QSize(1280, 799);
    }

    void screenshots()
    {
        QFETCH(bool, bizerba);
        QFETCH(QSize, size);
        isBizerba = bizerba;
        UiFixture ui;
        ui.window->resize(size);
        ConfigOptions *menu = openMenu(ui);
        QCoreApplication::processEvents();
        // Below the 56-pixel bar, a gap of 5 % of the window's height above the first row.
        const int firstRow = tile(menu, QStringLiteral("Nova categoria"))->mapTo(ui.window.get(), QPoint()).y();
        QCOMPARE(firstRow, 56 + qRound(size.height() * 0.05));
        QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
        QVERIFY(ui.window->grab().save(QStringLiteral(QUILLO_SHOTS_DIR "/") + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
    }

private:
    QTemporaryDir m_support;
    QTemporaryDir m_documents;
};

QTEST_MAIN(TestConfigMenu)
#include "tst_config_menu.moc"

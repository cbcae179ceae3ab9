// The screens' order routes: the capture dialog closes by identity (never the route above it),
// the unlinked-tag notice, and the message bar, on the offscreen platform.

#include "scan_test_support.h"

#include "Screens/order_routes_ui.h"
#include "platform/guarded_zone.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/root_keys.h"
#include "platform/ui/widget_context.h"
#include "ui_test_support.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Every test clears the installed order routes and installs the UI ones. The window and navigator
// are then built on top of them.
class TestOrderRoutesUi : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> m_ui;

    void shot(const QString &name)
    {
        QDir().mkpath(SCAN_SHOT_DIR);
        m_ui->window->grab().save(QStringLiteral(SCAN_SHOT_DIR "/%1.png").arg(name));
    }

private slots:
    void init()
    {
        // Cleared first so that `install` does not start from routes left behind by a previous
        // test.
        OrderRoutes::install(nullptr);
        OrderRoutesUi::install();
        m_ui = std::make_unique<UiFixture>();
        navigatorKey.attach(m_ui->navigator);
    }
    void cleanup()
    {
        m_ui.reset();
        QCoreApplication::processEvents();
        OrderRoutes::install(nullptr);
    }

    void captureDialogClosesOnlyItself()
    {
        platform::ui::WidgetContext context(m_ui->home);
        auto routes = OrderRoutes::current();
        auto dialog = routes->openFingerprintDialog(context, QStringLiteral("Aproxime o dedo cadastrado do leitor..."));
        scantest::spin();
        QVERIFY(dialog->isOpen());
        // The capture dialog is a route of its own above home, so the depth is 2.
        QCOMPARE(m_ui->navigator->depth(), 2);
        shot("fingerprint-capture-dialog");
        // A dialog above it (the "not found" message) stays when the capture closes.
        platform::spawnEffect([&] { return context.titleDialog(QStringLiteral("Usuário não encontrado")); });
        scantest::spin();
        QCOMPARE(m_ui->navigator->depth(), 3);
        dialog->close();
        scantest::spin();
        QVERIFY(!dialog->isOpen());
        // Closing by identity removes only the capture route, and the title dialog stays on the
        // stack.
        QCOMPARE(m_ui->navigator->depth(), 2);
        QVERIFY(m_ui->window->findChild<QLabel *>("titleDialogText"));
        // Closing again closes nothing more.
        dialog->close();
        scantest::spin();
        QCOMPARE(m_ui->navigator->depth(), 2);
    }

    void unlinkedTagNotice()
    {
        auto routes = OrderRoutes::current();
        auto root = routes->rootContext();
        QVERIFY(root);
        // `watch` tracks the coroutine. Its `done` flag stays false while the notice waits for its
        // button.
        auto done = watch([](std::shared_ptr<OrderRoutes> r, std::shared_ptr<platform::ModalContext> c) -> QCoro::Task<bool> {
            co_await r->infoDialog(c, QStringLiteral("Tag não vinculada"),
                                   QStringLiteral("Esta comanda NFC ainda não foi associada a um número no sistema."), QStringLiteral("FECHAR"));
            co_return true;
        }(routes, root));
        scantest::spin();
        QVERIFY(!done->done);
        QCOMPARE(m_ui->window->findChild<QLabel *>("infoDialogTitle")->text(), QStringLiteral("Tag não vinculada"));
        shot("nfc-tag-nao-vinculada");
        m_ui->window->findChild<QPushButton *>("infoDialogButton")->click();
        scantest::spin();
        QVERIFY(done->done);
        // The button ends the coroutine and pops the notice, leaving only home.
        QCOMPARE(m_ui->navigator->depth(), 1);
    }

    void messageBar()
    {
        auto *bar = new platform::ui::MessageBarHost(m_ui->window.get());
        rootScaffoldMessengerKey.attach(bar);
        OrderRoutes::current()->showMessageBar(QStringLiteral("Vendedor não identificado ou código de barras inválido."));
        // The message appears on the attached bar straight away, with no spin needed.
        QCOMPARE(bar->currentText(), QStringLiteral("Vendedor não identificado ou código de barras inválido."));
    }
};

QTEST_MAIN(TestOrderRoutesUi)
#include "tst_order_routes_ui.moc"

// The scan router over fake screens: what each kind of scan opens, refuses and prints. The kitchen
// prints go to a store simulator, whose print log tells which paths sent one.

#include "scan_test_support.h"
#include "../support/order_state_support.h"

#include "BarcodeScan/barcode.h"
#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "BaseConfigs/login_hook.h"
#include "ball/blue_ball.h"
#include "ball/scale_frames.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/services/config_service.h"
#include "data_test_support.h"
#include "fake_bluetooth.h"
#include "platform/console.h"
#include "platform/manual_clock.h"
#include "storesimfixture.h"

#include <QtTest>

namespace {

// Builds an immutable product whose description is "P" plus its code. Price and unit stay text, so
// init can give product 77 the price "0" and product 78 the price "abc" to reach the refusals that
// the product rows expect.
std::shared_ptr<const Prods> product(QString cod, QString barcode, QString price, QString unit)
{
    Prods p;
    p.codProd = cod;
    p.descricao = QStringLiteral("P") + cod;
    p.codigoBarras = barcode;
    p.vlrPrecoReal = price;
    p.flgUnidadeVenda = unit;
    return std::make_shared<const Prods>(p);
}

// Builds an immutable comanda with the table as text and the total fixed at "0". Comanda 12 gets
// the table "x", and comandaCards expects to read it back as table 0.
std::shared_ptr<const Comanda> comanda(QString number, QString documento, QString itens, QString mesa)
{
    Comanda c;
    c.numComanda = number;
    c.documento = documento;
    c.qtdeItens = itens;
    c.mesa = mesa;
    c.vlrTotal = QStringLiteral("0");
    return std::make_shared<const Comanda>(c);
}

} // namespace

class TestBarcodeRouter : public QObject
{
    Q_OBJECT

    StoreSimFixture m_sim;
    // Directory that datatest::startStore receives along with the simulator. As a member it lives
    // as long as the test object, so it outlasts every case run after initTestCase.
    QTemporaryDir m_support;
    std::shared_ptr<scantest::RecordingRoutes> m_routes;
    std::shared_ptr<scantest::RecordingContext> m_context;
    // The order each case starts from. init renews it, and the product tests open comanda 12 on
    // its state before they scan.
    FreshOrder m_order;

    // Runs the global scan entry through datatest::run with the recording context. Each case then
    // checks what the scan left in the globals, the routes and the simulator.
    void scan(const QString &code)
    {
        datatest::run(Barcode::processGlobalInput(code, m_context));
    }
    // Dumps the "comanda" field of each kitchen print the simulator logged as JSON text. A print
    // for comanda 12 sent as a string therefore reads "\"12\"", which is the form
    // identificationPaths_data lists.
    QStringList printedComandas()
    {
        QStringList out;
        for (const auto &print : m_sim.kitchenPrints())
            out << QString::fromStdString(print.value("comanda", storesim::Json()).dump());
        return out;
    }

private slots:
    // The store starts only once for the class. In QtTest, a failure in initTestCase skips every
    // case that follows.
    void initTestCase()
    {
        QVERIFY(datatest::startStore(m_support, m_sim));
    }
    // Resets every global the router reads, before each case. Scale code 5 decides how labels
    // split. Products cover a by-kilogram item, unit items, a zero price and a non-numeric price.
    // Barras link 99990001 to product 55 and 99990002 to 404, which no product has. Comandas 123
    // and 12 exist.
    void init()
    {
        m_sim.reset();
        m_routes = std::make_shared<scantest::RecordingRoutes>();
        OrderRoutes::install(m_routes);
        m_context = std::make_shared<scantest::RecordingContext>();
        m_order.renew();
        // Resets the push guard, because RecordingRoutes pushes a screen only when its claim can
        // be taken.
        platform::PushGuard::reset();
        HostConfig::identificaVendedor = false;
        Configs configs;
        configs.codBal = QStringLiteral("5");
        ConfigService::configs = std::make_shared<const Configs>(configs);
        ProdRepository::prods.replace(RecordList<Prods>{
            product("1234", "7891000000017", "25.00", "KG"),
            product("55", "7891234567895", "5.00", "UN"),
            product("56", "12345678", "3.00", "UN"),
            product("77", "", "0", "KG"),
            product("78", "", "abc", "UN"),
        });
        Barras linked;
        linked.codigoBarras = QStringLiteral("99990001");
        linked.codProd = QStringLiteral("55");
        Barras orphan;
        orphan.codigoBarras = QStringLiteral("99990002");
        orphan.codProd = QStringLiteral("404");
        ProdRepository::barras.replace(RecordList<Barras>{std::make_shared<const Barras>(linked), std::make_shared<const Barras>(orphan)});
        CmdRepository::comandasList.replace(RecordList<Comanda>{comanda("123", "DOC9", "4", "7"), comanda("12", "DOC1", "2", "x")});
    }
    void cleanup()
    {
        // Uninstalls the routes and drops any barcode hook. A badges row that fails before
        // releaseBarcode would otherwise leave its hook for the next case.
        OrderRoutes::install(nullptr);
        LoginModule::onBarcode.reset();
    }

    // Comanda scans are C cards or bare codes under 8 characters. The number is the ASCII digits
    // up to the first non-digit, so C12A34 opens 12. Letters only, full-width digits and values
    // past the int range show "Comanda invalida.". A number without a comanda in the list, such as
    // 55, opens a new one with no documento.
    void comandaCards_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("numero");     // 0 = refused
        QTest::addColumn<QString>("dialog");    // "" none
        QTest::addColumn<QString>("documento");
        QTest::addColumn<int>("mesa");
        QTest::newRow("c00123") << "c00123" << qint64(123) << "" << "DOC9" << 7;
        QTest::newRow("123") << "123" << qint64(123) << "" << "DOC9" << 7;
        QTest::newRow("C12A34 opens 12, table not a number") << "C12A34" << qint64(12) << "" << "DOC1" << 0;
        QTest::newRow("a new comanda") << "C55" << qint64(55) << "" << "" << 0;
        QTest::newRow("CABC") << "CABC" << qint64(0) << "Comanda invalida." << "" << 0;
        QTest::newRow("C") << "C" << qint64(0) << "Comanda invalida." << "" << 0;
        QTest::newRow("full-width") << QString::fromUtf8("C１２") << qint64(0) << "Comanda invalida." << "" << 0;
        QTest::newRow("too long") << "C99999999999" << qint64(0) << "Comanda invalida." << "" << 0;
    }
    void comandaCards()
    {
        QFETCH(QString, code);
        QFETCH(qint64, numero);
        QFETCH(QString, dialog);
        QFETCH(QString, documento);
        QFETCH(int, mesa);
        // Types "9" into the comanda entry first. A successful scan must leave that entry empty,
        // which is checked further down.
        typeEntry(OrderState::Entry::Comanda, QStringLiteral("9"));
        scan(code);
        QCOMPARE(LocalCmd::numComanda, numero);
        QCOMPARE(m_context->titles, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        QCOMPARE(m_context->modalWhileOpen, dialog.isEmpty() ? QList<bool>() : QList<bool>{true});
        // An opened comanda pushes the products screen exactly once. A refused one pushes nothing.
        QCOMPARE(m_routes->calls, numero ? QStringList{"prods"} : QStringList());
        QVERIFY(!modal);
        if (numero) {
            QCOMPARE(LocalCmd::documento, documento);
            QCOMPARE(LocalCmd::mesa, mesa);
            QVERIFY(LocalCmd::cmdAberta);
            QCOMPARE(LocalCmd::cmdController().text(), QString());
        }
        // Without identification no kitchen print follows.
        QCOMPARE(printedComandas(), QStringList());
    }

    void rangeRefusalKeepsModalOnlyDuringTheCheck()
    {
        // The range is restored before any comparison. A failing QCOMPARE returns from the test at
        // once and would leave 100 for every later case. Here C500 lies above 100, so it is
        // refused with a single message box and nothing opens.
        ConfigService::faixaFinal = 100;
        scan("C500");
        ConfigService::faixaFinal = 100000;
        QCOMPARE(LocalCmd::numComanda, qint64(0));
        QCOMPARE(m_context->boxes.size(), 1);
        QCOMPARE(m_routes->calls, QStringList());
        QVERIFY(!modal);
    }

    // With identificaVendedor set, identification runs before the products screen. Comanda 12
    // reaches the kitchen only when the seller is identified; a cancelled identification opens
    // nothing and leaves the comanda closed.
    void identificationPaths_data()
    {
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("prints");
        QTest::newRow("identified: opens, then prints") << true << QStringList{"identify", "prods"} << QStringList{"\"12\""};
        QTest::newRow("cancelled: nothing") << false << QStringList{"identify"} << QStringList();
    }
    void identificationPaths()
    {
        QFETCH(bool, identified);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, prints);
        HostConfig::identificaVendedor = true;
        m_routes->identifyAnswer = identified;
        scan("C12");
        QCOMPARE(m_routes->calls, calls);
        // QTRY_COMPARE polls, because the kitchen print reaches the simulator after scan has
        // returned.
        QTRY_COMPARE(printedComandas().size(), prints.size());
        QCOMPARE(LocalCmd::cmdAberta, identified);
    }

    // A label starts with 2: its product code starts at the third character and its price in cents
    // ends at the twelfth. With COD_BAL 5, 2012340012505 is product 1234 at 12.50, and at 25.00
    // per kilogram that is 0.500. 2000770012505 finds product 77 but no price. The code 12345678
    // is both product 56's own barcode and contained in product 55's 7891234567895; the exact
    // match wins.
    void products_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("chosen");  // "" nothing chosen
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<bool>("printed");
        QTest::newRow("label, COD_BAL 5") << "2012340012505" << "1234" << "" << "0.500" << true;
        QTest::newRow("label, unknown product") << "2099990012505" << "" << "Produto não encontrado." << "" << false;
        QTest::newRow("label, price 0") << "2000770012505" << "" << "Produto sem preço cadastrado." << "" << false;
        QTest::newRow("label, price not a number") << "2000780012505" << "" << "Produto sem preço cadastrado." << "" << false;
        QTest::newRow("label, letters in a field") << "20123A0012505" << "" << "" << "" << false;
        QTest::newRow("label at any length") << "2012340012505999999" << "1234" << "" << "0.500" << true;
        QTest::newRow("linked barcode") << "99990001" << "55" << "" << "" << false;
        QTest::newRow("linked barcode, product missing") << "99990002" << "" << "" << "" << false;
        QTest::newRow("own barcode, exact before containment") << "12345678" << "56" << "" << "" << false;
        QTest::newRow("own barcode contained") << "91000000" << "1234" << "" << "" << false;
        QTest::newRow("unknown") << "00000000" << "" << "Produto não encontrado." << "" << false;
        QTest::newRow("10,000 characters") << QString(10000, u'9') << "" << "Produto não encontrado." << "" << false;
    }
    void products()
    {
        QFETCH(QString, code);
        QFETCH(QString, chosen);
        QFETCH(QString, dialog);
        QFETCH(QString, etiqueta);
        QFETCH(bool, printed);
        // Opens comanda 12 so products can be added, then types "7" into the product entry.
        // Choosing a product must empty that entry.
        m_order.state().openComanda(12, 0, 0, QString());
        typeEntry(OrderState::Entry::Product, QStringLiteral("7"));
        platform::ConsoleCapture console;
        scan(code);
        QCOMPARE(LocalCmd::prodSelected.get()->codProd, chosen);
        QCOMPARE(m_context->titles, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        // A chosen product pushes the add-product screen. Its return callback refreshes the
        // product list, which gives "addprod" and then "refresh".
        QCOMPARE(m_routes->calls, chosen.isEmpty() ? QStringList() : (QStringList{"addprod", "refresh"}));
        QCOMPARE(LocalCmd::qtdeEtiqueta.get(), etiqueta);
        QVERIFY(!modal);
        if (!chosen.isEmpty()) {
            QVERIFY(LocalCmd::cmdAberta);
            QCOMPARE(LocalCmd::prodController().text(), QString());
        }
        // The "Achou barras produto" line is expected for every row, whether or not a product was
        // found.
        QVERIFY(console.lines().contains("Achou barras produto"));
        // Only rows that read a scale label send a kitchen print, and it arrives asynchronously.
        QTRY_COMPARE(printedComandas().size(), printed ? 1 : 0);
    }

    // With no comanda open, a product scan asks for one. Both scans made while that dialog is open
    // return without asking again, so the callback runs once and a single title is recorded.
    void productWithoutComandaAsksOnce()
    {
        int inner = 0;
        m_context->onDialog = [this, &inner](QString) -> QCoro::Task<> {
            // More scans while the dialog is up: ignored.
            ++inner;
            co_await Barcode::processGlobalInput(QStringLiteral("7891000000017"), m_context);
            co_await Barcode::processGlobalInput(QStringLiteral("7891000000017"), m_context);
        };
        scan("7891000000017");
        QCOMPARE(inner, 1);
        QCOMPARE(m_context->titles, QStringList{"Selecione uma comanda antes de lançar o produto."});
        QVERIFY(!modal);
    }

    // " v0042\r\n" is cleaned to the badge V0042. An installed hook receives it even while
    // scanning is busy. Without a hook, the message that badge login is off shows as a bar, and
    // only when scanning is not busy.
    void badges_data()
    {
        QTest::addColumn<bool>("hook");
        QTest::addColumn<bool>("modalSet");
        QTest::addColumn<QStringList>("hooked");
        QTest::addColumn<QStringList>("bars");
        const QStringList off{"A autenticação por código de barras está desabilitada, pois a opção \"Somente autenticação biométrica\" está ativa."};
        QTest::newRow("to the dialog's hook") << true << false << QStringList{"V0042"} << QStringList();
        QTest::newRow("hook even while modal") << true << true << QStringList{"V0042"} << QStringList();
        QTest::newRow("no hook: badge login's message") << false << false << QStringList() << off;
        QTest::newRow("no hook, modal: nothing") << false << true << QStringList() << QStringList();
    }
    void badges()
    {
        QFETCH(bool, hook);
        QFETCH(bool, modalSet);
        QFETCH(QStringList, hooked);
        QFETCH(QStringList, bars);
        HostConfig::sBio = true;
        QStringList seen;
        std::shared_ptr<const LoginModule::BarcodeHook> mine;
        if (hook)
            mine = LoginModule::installBarcode([&seen](QString code) -> QCoro::Task<> {
                seen << code;
                co_return;
            });
        m_order.state().setScanBusy(modalSet);
        platform::ConsoleCapture console;
        scan(" v0042\r\n");
        // sBio goes back to false before the comparisons, which may return early. While it was
        // set, the no-hook row gets the message that biometric-only login is active.
        HostConfig::sBio = false;
        QCOMPARE(seen, hooked);
        QCOMPARE(m_routes->bars, bars);
        // The badge never reaches the console in full.
        QCOMPARE(console.lines().filter("0042"), QStringList());
        // Only the badge's letter reaches the console, followed by four asterisks for V0042's four
        // digits.
        QVERIFY(console.lines().contains("[BarcodeListener] Resultado : V****"));
        LoginModule::releaseBarcode(mine);
    }

    // Product 1234, sold by the kilogram, sends its 25.00 price to the connected scale as a
    // bluePreco frame. Product 55, sold by the unit, sends nothing.
    void kgProductSendsItsPriceToTheBluetoothScale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::newRow("by the kilogram: its price") << "7891000000017" << "1234" << QList<QByteArray>{scale_frames::bluePreco("25.00")};
        QTest::newRow("by the unit: nothing") << "7891234567895" << "55" << QList<QByteArray>{};
    }
    void kgProductSendsItsPriceToTheBluetoothScale()
    {
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(QList<QByteArray>, sent);
        // The price goes to the scale a moment later, on the application clock.
        struct ClockScope
        {
            platform::ManualClock clock;
            // The manual clock is installed for this case only. The destructor clears it on every
            // exit, including a failing QCOMPARE's early return, so no later code reads a clock
            // that no longer exists.
            ClockScope() { platform::Clock::setInstance(&clock); }
            ~ClockScope() { platform::Clock::setInstance(nullptr); }
        } time;
        FakeBluetooth bluetooth;
        datatest::FakeScreen tela;
        datatest::run(BlueBall::connect(QStringLiteral("00:11:22:33:44:55"), &tela));
        QVERIFY(bluetooth.last);
        const QPointer<FakeBluetoothLink> link = bluetooth.last;
        // Counts the writes made while connecting, so that only what the scan sent is compared.
        const auto before = link->writes.size();
        m_order.state().openComanda(12, 0, 0, QString());
        scan(code);
        QCOMPARE(LocalCmd::prodSelected.get()->codProd, product);
        QCOMPARE(m_routes->calls, (QStringList{"addprod", "refresh"}));
        // Moves the application clock 1000 ms ahead, which lets the delayed price frame reach the
        // link.
        time.clock.advance(1000);
        QCOMPARE(link->writes.mid(before), sent);
        // Closes the fake link from its remote end before the case ends.
        link->closeRemote();
    }
};

QTEST_GUILESS_MAIN(TestBarcodeRouter)
#include "tst_barcode_router.moc"

// The product-to-category screen over the simulated store: the link rows in tap order, the
// removal tile, its two checks, marks that survive filters, the reload in the server's order
// after a send (search text kept), and the dialog naming the products that did not move.

#include "catalog_test_support.h"
#include "../support/touchscreen.h"

#include "Screens/Config/connect_prod.h"
#include "core/services/bizerba_prefs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

using catalogtest::bodies;
using configtest::requestsOf;
using configtest::topDialog;

namespace {

// A store with a code written with zeros, a product named "Pão", a price that is no number and
// a code that is no number; in an order no sort keeps.
const QByteArray kOddProducts = R"([
 {"cod_prod":"150","descricao":"Pão","flg_unidade_venda":"UN","vlr_preco_real":"1.5","codigo_barras":"","cod_categoria":"1","cod_depart":"1","cod_subdepart":"1","cat_descricao":"PADARIA"},
 {"cod_prod":"007","descricao":"AGUA","flg_unidade_venda":"UN","vlr_preco_real":"abc","codigo_barras":"","cod_categoria":"2","cod_depart":"2","cod_subdepart":"1","cat_descricao":"BEBIDAS"},
 {"cod_prod":"X9","descricao":"SEM CODIGO","flg_unidade_venda":"KG","vlr_preco_real":"2","codigo_barras":"","cod_categoria":"","cod_depart":"2","cod_subdepart":"1","cat_descricao":""}
])";

// The exact JSON of one posted row, COD_PROD then COD_CATEGORIA. The bodies are compared as whole
// strings, so key order and quoting must match the screen's output.
QString link(const QString &code, const QString &categoria)
{
    return QStringLiteral("{\"COD_PROD\":\"%1\",\"COD_CATEGORIA\":\"%2\"}").arg(code, categoria);
}

} // namespace

class TestConnectProd : public QObject
{
    Q_OBJECT

private slots:
    // The store starts once per test case; init resets it before each test.
    void initTestCase()
    {
        // A touch screen, as on the terminal: the taps of these tests reach the lists directly.
        touchscreen::device();
        QVERIFY(catalogtest::startStore(m_support, m_sim));
    }

    void init()
    {
        // Resets the simulator, reloads categories and products, then empties the log, so each
        // test counts only its own requests.
        QVERIFY(m_sim.reset());
        catalogtest::loadCats();
        catalogtest::loadProds();
        catalogtest::clearLog(m_sim);
    }

    void cleanup()
    {
        configtest::settle(m_sim);
        // bizerbaShot turns this flag on, so it is cleared after every test.
        isBizerba = false;
    }

    void postsInTapOrderThenReloadsInServerOrder()
    {
        UiFixture ui;
        connect_prod *screen = open(ui);
        type(screen, QStringLiteral("pao"));
        const int shown = screen->listModel()->rowCount();
        QVERIFY(shown >= 3);
        // a, b and c are the codes of the first three filtered rows.
        const QString a = code(screen, 0), b = code(screen, 1), c = code(screen, 2);
        // Marking order: tap 2 gives [c], tap 0 gives [c, a], tap 1 gives [c, a, b], the next tap
        // 0 removes a to give [c, b], and the last tap 0 gives [c, b, a]. That is why the body
        // reads c, b, a and the count is 3.
        tapRow(screen, 2);
        tapRow(screen, 0);
        tapRow(screen, 1);
        tapRow(screen, 0); // unmarked: its first occurrence goes
        tapRow(screen, 0);
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("selecionados"))->text(), QStringLiteral("Selecionados     3 "));
        // Tile 3 targets category "3"; the posted rows carry it.
        catalogtest::tapTile(screen->strip(), 3);
        QCOMPARE(screen->state()->codigoAlvo, QStringLiteral("3"));
        configtest::shot(ui.window.get(), QStringLiteral("connect_prod"));
        associar(screen);
        // Cleared before the answer.
        QVERIFY(screen->state()->selecionados.empty());
        QVERIFY(!screen->state()->tile);
        QTRY_COMPARE(bodies(m_sim, QStringLiteral("func_PostProdutos")).size(), 1);
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostProdutos"))[0],
                 QLatin1Char('[') + link(c, "3") + QLatin1Char(',') + link(b, "3") + QLatin1Char(',') + link(a, "3") + QLatin1Char(']'));
        // Exactly one product reload follows the single post.
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetProdutos")).size(), size_t(1));
        QTRY_VERIFY(!screen->state()->recarregando);
        // Unfiltered, in the server's order, the field's text kept; every product moved: no dialog.
        QVERIFY(ProdRepository::prodsShow.follows(ProdRepository::prods));
        QCOMPARE(screen->listModel()->rowCount(), int(ProdRepository::prods->size()));
        QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("searchField"))->text(), QStringLiteral("pao"));
        QCOMPARE(topDialog(ui.navigator), QString());
        // Every sent product now carries category "3" in the reloaded list.
        for (const auto &prod : *ProdRepository::prods) {
            if (prod->codProd == a || prod->codProd == b || prod->codProd == c)
                QCOMPARE(prod->codCategoria, QStringLiteral("3"));
        }
    }

    // The two checks in order: no marked product gives kSelecioneProduto; a product with no tile
    // gives kSelecioneCategoria. Each dialog is popped before the next step.
    void checks()
    {
        UiFixture ui;
        connect_prod *screen = open(ui);
        associar(screen);
        QCOMPARE(topDialog(ui.navigator), connect_prodState::kSelecioneProduto);
        ui.navigator->pop();
        tapRow(screen, 0);
        associar(screen);
        QCOMPARE(topDialog(ui.navigator), connect_prodState::kSelecioneCategoria);
        ui.navigator->pop();
        // Tile 0 is the removal tile; with a product marked, this send goes through.
        catalogtest::tapTile(screen->strip(), 0);
        associar(screen);
        QTRY_VERIFY(!screen->state()->recarregando);
        // After a send the tile is gone too.
        tapRow(screen, 1);
        associar(screen);
        QCOMPARE(topDialog(ui.navigator), connect_prodState::kSelecioneCategoria);
        QTRY_COMPARE(bodies(m_sim, QStringLiteral("func_PostProdutos")).size(), 1);
        // The removal tile sends "".
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostProdutos"))[0], QLatin1Char('[') + link(QStringLiteral("101"), "") + QLatin1Char(']'));
    }

    void marksSurviveFilters()
    {
        UiFixture ui;
        connect_prod *screen = open(ui);
        // Filters to "leite" and remembers the first row's code, to find it again once the filter
        // is gone.
        type(screen, QStringLiteral("leite"));
        const QString marked = code(screen, 0);
        // A toggle tells the view of its own row only.
        QSignalSpy rows(screen->listModel(), &QAbstractItemModel::dataChanged);
        tapRow(screen, 0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toModelIndex().row(), 0);
        QCOMPARE(rows[0][1].toModelIndex().row(), 0);
        // A filter that matches nothing shows page 0 of listArea; clearing it brings back page 1
        // and the full list.
        type(screen, QStringLiteral("zzzz"));
        // Nothing matches: progress stands for list and button.
        QCOMPARE(screen->findChild<QStackedWidget *>(QStringLiteral("listArea"))->currentIndex(), 0);
        type(screen, QString());
        QCOMPARE(screen->findChild<QStackedWidget *>(QStringLiteral("listArea"))->currentIndex(), 1);
        QCOMPARE(screen->listModel()->rowCount(), int(ProdRepository::prods->size()));
        // Finds the marked product's new row by code in the unfiltered list.
        int row = -1;
        for (int i = 0; i < screen->listModel()->rowCount(); ++i) {
            if (code(screen, i) == marked)
                row = i;
        }
        QVERIFY(row >= 0);
        QVERIFY(screen->listModel()->index(row).data(ProdLinkModel::MarkedRole).toBool());
        // The mark is still held on the model's MarkedRole and in the state, and there is still
        // exactly one.
        QCOMPARE(screen->state()->selecionados.size(), size_t(1));
    }

    void oddProducts()
    {
        // The product load answers kOddProducts once; the faults are cleared right after, so later
        // requests get the normal answers.
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetProdutos"), catalogtest::answering(kOddProducts)));
        // A code that is no number cannot be sorted by: the load in the server's order takes it.
        datatest::run(ProdRepository().retornaJson(nullptr, false, ProdRepository::Ordem::DoServidor));
        QVERIFY(m_sim.clearFaults());
        UiFixture ui;
        connect_prod *screen = open(ui);
        // A non-ASCII search goes through the setText path of type. It leaves only product 150.
        type(screen, QString::fromUtf8("pão1"));
        QCOMPARE(screen->listModel()->rowCount(), 1);
        QCOMPARE(code(screen, 0), QStringLiteral("150"));
        type(screen, QString());
        // In server order, row 1 is "007", whose price "abc" shows as "0.00"; a valid "1.5" shows
        // as "1.50".
        QCOMPARE(ProdLinkDelegate::preco(ProdRepository::prods->at(1)->vlrPrecoReal), QStringLiteral("0.00"));
        QCOMPARE(ProdLinkDelegate::preco(QStringLiteral("1.5")), QStringLiteral("1.50"));
        tapRow(screen, 2); // "X9" cannot be marked
        QVERIFY(screen->state()->selecionados.empty());
        tapRow(screen, 1);
        catalogtest::tapTile(screen->strip(), 1);
        associar(screen);
        QTRY_COMPARE(bodies(m_sim, QStringLiteral("func_PostProdutos")).size(), 1);
        // "007" is posted as "7" with category "1" from tile 1: the leading zeros are gone from
        // the code sent.
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostProdutos"))[0], QLatin1Char('[') + link(QStringLiteral("7"), "1") + QLatin1Char(']'));
    }

    void failAtRowNamesWhatDidNotMove()
    {
        StoreSimFault fault;
        // The simulator fails the post at row 2 of the three rows marked in order 0, 1, 2.
        fault.failAtRow = 2;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostProdutos"), fault));
        UiFixture ui;
        connect_prod *screen = open(ui);
        for (int row = 0; row < 3; ++row)
            tapRow(screen, row);
        const QString b = code(screen, 1), c = code(screen, 2);
        catalogtest::tapTile(screen->strip(), 2);
        associar(screen);
        // The dialog names the codes of rows 1 and 2, in tap order, joined by ", " after
        // kNaoAssociados.
        QTRY_COMPARE(topDialog(ui.navigator), connect_prodState::kNaoAssociados + b + QStringLiteral(", ") + c);
    }

    // A dropped reload keeps the products the order screens show, and names every code posted.
    void droppedReloadKeepsProducts()
    {
        // The post succeeds, but the reload that follows it is dropped.
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetProdutos"), catalogtest::dropping()));
        UiFixture ui;
        connect_prod *screen = open(ui);
        // Snapshots of both lists before the send. After the failed reload they must be the very
        // same snapshots.
        const auto before = ProdRepository::prods.snapshot();
        const auto shown = ProdRepository::prodsShow.snapshot();
        tapRow(screen, 0);
        catalogtest::tapTile(screen->strip(), 2);
        associar(screen);
        // The product screen's grid shows prodsShow: still the same rows.
        QSignalSpy swaps(&ProdRepository::prodsShow, &SnapshotSignals::changed);
        // With no reload to confirm it, the dialog names the posted code 101.
        QTRY_COMPARE(topDialog(ui.navigator), connect_prodState::kNaoAssociados + QStringLiteral("101"));
        QCOMPARE(ProdRepository::prods.snapshot(), before);
        QCOMPARE(ProdRepository::prodsShow.snapshot(), shown);
        // No changed signal at all: a failed reload never swaps the lists the other screens draw.
        QCOMPARE(swaps.size(), 0);
        QVERIFY(!screen->state()->recarregando);
        QCOMPARE(screen->findChild<QStackedWidget *>(QStringLiteral("listArea"))->currentIndex(), 1);
    }

    // 21 codes: the text ends with "19, 20, …", so at most 20 codes are listed before the
    // ellipsis. Two codes are listed in full.
    void dialogListsTwentyCodes()
    {
        std::vector<qint64> codes;
        for (qint64 i = 1; i <= 21; ++i)
            codes.push_back(i);
        const QString text = connect_prodState::naoAssociados(codes);
        QVERIFY(text.endsWith(QString::fromUtf8("19, 20, …")));
        codes.resize(2);
        QCOMPARE(connect_prodState::naoAssociados(codes), connect_prodState::kNaoAssociados + QStringLiteral("1, 2"));
    }

    void bizerbaShot()
    {
        // Reset in cleanup.
        isBizerba = true;
        UiFixture ui;
        connect_prod *screen = open(ui);
        tapRow(screen, 0);
        catalogtest::tapTile(screen->strip(), 1);
        configtest::shot(ui.window.get(), QStringLiteral("connect_prod_bizerba"));
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("associar"));
        // On the Bizerba layout, the associar button's right edge comes within 60 px of the
        // screen's right edge.
        QVERIFY(button->mapTo(screen, QPoint(button->width(), 0)).x() > screen->width() - 60);
    }

private:
    connect_prod *open(UiFixture &ui)
    {
        auto *screen = new connect_prod;
        // Pushed as a Page route. The short wait lets the screen lay out and fill its list before
        // the taps.
        ui.navigator->push({QStringLiteral("connect_prod"), screen, platform::ui::RouteKind::Page, false});
        QTest::qWait(10);
        return screen;
    }

    static void type(connect_prod *screen, const QString &text)
    {
        auto *field = screen->findChild<QLineEdit *>(QStringLiteral("searchField"));
        // Clears both the field and the state's text, so the new text replaces the old instead of
        // appending to it.
        field->clear();
        screen->state()->pesquisa.clear();
        // Typed for ASCII; other letters as the on-screen keyboard passes them on.
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // keyClicks can type only ASCII. Other text is set directly, the way the on-screen
        // keyboard delivers it; the check after confirms the state holds it either way.
        if (ascii)
            QTest::keyClicks(field, text);
        else
            screen->state()->pesquisa.setText(text);
        QCOMPARE(screen->state()->pesquisa.text(), text);
    }

    static QString code(connect_prod *screen, int row) { return screen->listModel()->prod(row)->codProd; }

    static void tapRow(connect_prod *screen, int row)
    {
        QListView *list = screen->list();
        // Scrolls first so the row's visualRect is inside the viewport when it is clicked.
        list->scrollTo(screen->listModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(screen->listModel()->index(row)).center());
    }

    static void associar(connect_prod *screen) { screen->findChild<QPushButton *>(QStringLiteral("associar"))->click(); }

    // Temporary folder for the preferences, kept for the whole test case.
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
};

QTEST_MAIN(TestConnectProd)
#include "tst_connect_prod.moc"

// Every write a settings page sends to the store server, with the page left before the answer:
// at once after the tap (the request not yet out), once the request is at the server (its answer
// held back), or while every connection is held by hung reads (the request waiting for one,
// which the test frees after the page has gone). In each case the server gets the write exactly
// once and answers it to a client still waiting for it, and nothing of the page's own answer
// (its dialog, its reload, its pop) happens, without a crash or an unhandled error.

#include "catalog_test_support.h"
#include "config_test_support.h"
#include "held_connections.h"

#include "Screens/Config/alte_categoria.h"
#include "Screens/Config/alte_imp.h"
#include "Screens/Config/connect_prod.h"
#include "Screens/Config/imp_config.h"
#include "Screens/Config/new_cate.h"
#include "Screens/Config/new_subdept.h"
#include "Screens/Config/obs_pre_depat.h"
#include "Screens/app_configs_screen.h"
#include "core/services/print_routing.h"
#include "data_test_support.h"
#include "platform/console.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

using configtest::requestsOf;
using configtest::text;

namespace {

enum class Write { Vincular, AlterarImpressora, NovaCategoria, AlterarCategoria, Associar, AdicionarObs, DesativarObs,
                   SalvarRoteamento, ListaGeral };
// When the page goes: right after the tap, once the request is at the server, or while the
// request waits for a connection.
enum class Leave { AtOnce, AtTheServer, Queued };

const int kAnswerDelayMs = 400;

QPushButton *button(QWidget *page, const char *name)
{
    return page->findChild<QPushButton *>(QString::fromLatin1(name));
}

// What a write needs: the function it posts to, what opens its page (and waits for the page's
// reads), and the tap that sends it. A write the page sends by itself has no tap.
struct Case
{
    QString function;
    std::function<bool(UiFixture &)> open;
    std::function<void(UiFixture &)> tap;
};

template<typename Page>
Page *push(UiFixture &ui, Page *page, const QString &name)
{
    ui.navigator->push({name, page, platform::ui::RouteKind::Page, false});
    return page;
}

Case caseOf(Write write)
{
    switch (write) {
    case Write::Vincular:
        return {QStringLiteral("func_PostImpressoras"),
                [](UiFixture &ui) {
                    auto *page = push(ui, new imp_config, QStringLiteral("imp_config"));
                    if (!QTest::qWaitFor([&] { return page->state()->registradas.size() == 2 && page->state()->windows.size() == 3
                                                      && !page->state()->sectionInFlight; }))
                        return false;
                    page->state()->tocarWindows(2);
                    page->state()->nome.setText(QStringLiteral("BALCAO"));
                    return true;
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "vincular")->click(); }};
    case Write::AlterarImpressora:
        return {QStringLiteral("func_PostImpressoras"),
                [](UiFixture &ui) {
                    ImpCad bar{.codImp = QStringLiteral("2"), .descricao = QStringLiteral("BAR"), .portaImpressao = QStringLiteral("BAR-01")};
                    push(ui, new AltImp(bar), QStringLiteral("AltImp"));
                    return true;
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "alterar")->click(); }};
    case Write::NovaCategoria:
        return {QStringLiteral("func_PostCategorias"),
                [](UiFixture &ui) {
                    auto *page = push(ui, new new_cate, QStringLiteral("new_cate"));
                    page->state()->nome.setText(QStringLiteral("DOCES"));
                    return true;
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "adicionar")->click(); }};
    case Write::AlterarCategoria:
        return {QStringLiteral("func_PostCategorias"),
                [](UiFixture &ui) {
                    Categorias bebidas{.codCategoria = QStringLiteral("2"), .descricao = QStringLiteral("BEBIDAS"),
                                       .ordem = QStringLiteral("2"), .chkAtivo = QStringLiteral("T"), .imagemBase64 = std::nullopt};
                    auto *page = push(ui, new AltCate(bebidas), QStringLiteral("AltCate"));
                    page->state()->nome.setText(QStringLiteral("BEBIDAS GELADAS"));
                    return true;
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "alterar")->click(); }};
    case Write::Associar:
        return {QStringLiteral("func_PostProdutos"),
                [](UiFixture &ui) {
                    catalogtest::loadCats();
                    catalogtest::loadProds();
                    auto *page = push(ui, new connect_prod, QStringLiteral("connect_prod"));
                    connect_prodState *state = page->state();
                    state->alternar(*(*ProdRepository::prods)[0]);
                    state->escolherTile(2, (*CategoryRepository::cats)[1]->codCategoria);
                    return state->selecionados.size() == 1;
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "associar")->click(); }};
    case Write::AdicionarObs:
        return {QStringLiteral("func_PostObservacoes"),
                [](UiFixture &ui) {
                    auto *page = push(ui, new ObsPreDepat(Depart{QStringLiteral("1"), QStringLiteral("PADARIA")}), QStringLiteral("ObsPreDepat"));
                    if (!QTest::qWaitFor([&] { return page->state()->mostradas.size() == 5; }))
                        return false;
                    page->state()->campo.setText(QStringLiteral("SEM SAL"));
                    return true;
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "adicionar")->click(); }};
    case Write::DesativarObs:
        return {QStringLiteral("func_PostObservacoes"),
                [](UiFixture &ui) {
                    auto *page = push(ui, new ObsPreDepat(Depart{QStringLiteral("1"), QStringLiteral("PADARIA")}), QStringLiteral("ObsPreDepat"));
                    if (!QTest::qWaitFor([&] { return page->state()->mostradas.size() == 5; }))
                        return false;
                    ObsCardView *view = page->list();
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ObsCardView::cancelRect(view->cardRect(0)).center());
                    return QTest::qWaitFor([&] { return configtest::topDialog(ui.navigator) == ObsPreDepatState::kPergunta; });
                },
                // "Sim" in the confirmation.
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "obsSim")->click(); }};
    case Write::SalvarRoteamento:
        return {QStringLiteral("func_PostListaImpressaoItem"),
                [](UiFixture &ui) {
                    codListaSelecionada = QStringLiteral("1");
                    codImpSelecionada = QStringLiteral("1");
                    const RecordList<DpListImp> depts = datatest::run(PrintRouting::retornaDpList(QStringLiteral("1"), QStringLiteral("1")));
                    if (depts.empty())
                        return false;
                    auto *page = push(ui, new subdept(*depts[0]), QStringLiteral("subdept"));
                    return QTest::qWaitFor([&] {
                        return page->state()->subRead == subdeptState::Read::Done && page->state()->itemRead == subdeptState::Read::Done;
                    });
                },
                [](UiFixture &ui) { button(ui.navigator->topRoute()->page, "salvar")->click(); }};
    case Write::ListaGeral:
        // The general page finds no print list and makes the default one, with nobody tapping.
        return {QStringLiteral("func_PostListaImpressao"),
                [](UiFixture &ui) {
                    push(ui, new AppConfigsScreen(false), QStringLiteral("AppConfigsScreen"));
                    return true;
                },
                {}};
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Leave)

class TestSettingsWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:1");
        QVERIFY(catalogtest::startStore(m_support, m_sim));
    }

    void init() { QVERIFY(m_sim.reset()); }

    void cleanup() { configtest::settle(m_sim); }

    void pageLeftBeforeTheAnswer_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<Leave>("leave");
        const QList<std::pair<const char *, Write>> writes{
            {"\"Vincular\"", Write::Vincular},
            {"printer \"Alterar\"", Write::AlterarImpressora},
            {"new category", Write::NovaCategoria},
            {"category \"Alterar\"", Write::AlterarCategoria},
            {"\"Associar\"", Write::Associar},
            {"observation added", Write::AdicionarObs},
            {"observation deactivated", Write::DesativarObs},
            {"print routing \"Salvar\"", Write::SalvarRoteamento},
            {"print list GERAL", Write::ListaGeral},
        };
        for (const auto &[name, write] : writes) {
            if (write != Write::ListaGeral)
                QTest::addRow("%s, left at once", name) << write << Leave::AtOnce;
            QTest::addRow("%s, left at the server", name) << write << Leave::AtTheServer;
            QTest::addRow("%s, left while queued", name) << write << Leave::Queued;
        }
    }

    void pageLeftBeforeTheAnswer()
    {
        QFETCH(Write, write);
        QFETCH(Leave, leave);
        const Case c = caseOf(write);
        if (write == Write::ListaGeral)
            QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressao"), configtest::answering("[]")));
        platform::ConsoleCapture console;
        UiFixture ui;
        std::optional<HeldConnections> held;
        // A function the settings pages never read.
        held.emplace(m_sim, QStringLiteral("func_GetEnroll"));

        if (write == Write::ListaGeral && leave == Leave::Queued) {
            // The list read takes the last free connection; a hung read waiting behind it takes
            // that connection over when the empty list comes back, so the post that follows waits.
            StoreSimFault lateList = configtest::answering("[]");
            lateList.delayMs = 300;
            QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressao"), lateList));
            QVERIFY(held->hold(0, 1));
            QVERIFY(c.open(ui));
            QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetListaImpressao")).size(), size_t(1));
            QVERIFY(held->hold(1));
            // The list answered, the hung read behind it took its connection, and the post waits.
            QTRY_COMPARE(held->arrived(), HeldConnections::kConnections);
            QTRY_COMPARE(platform::HttpClient::instance().waiting(), 1);
        } else {
            if (leave == Leave::AtTheServer) {
                StoreSimFault late;
                late.delayMs = kAnswerDelayMs;
                QVERIFY(m_sim.setFault(c.function, late));
            }
            QVERIFY(c.open(ui));
            if (leave == Leave::Queued) {
                // The page's own reads done first, or one of their connections frees up for the write.
                QTRY_COMPARE(platform::HttpClient::instance().inFlight(), 0);
                QVERIFY(held->hold());
            }
            if (c.tap)
                c.tap(ui);
        }
        // (Nothing here may turn the event loop when the page leaves at once: the request would go out.)
        if (leave == Leave::AtTheServer)
            QTRY_COMPARE(requestsOf(m_sim, c.function).size(), size_t(1));
        if (leave == Leave::Queued) {
            QVERIFY(platform::HttpClient::instance().waiting() >= 1);
            QCOMPARE(requestsOf(m_sim, c.function).size(), size_t(0));
        }

        // Back to the first page, and every settings page gone with it.
        std::vector<QPointer<QWidget>> pages;
        while (ui.navigator->depth() > 1) {
            pages.emplace_back(ui.navigator->topRoute()->page);
            ui.navigator->pop();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget> &page : pages)
            QVERIFY(!page);
        held->release();

        const auto outcome = [&] {
            const auto entries = requestsOf(m_sim, c.function);
            return entries.empty() ? QString() : text(entries.back(), "outcome");
        };
        QTRY_COMPARE_WITH_TIMEOUT(outcome(), QStringLiteral("answered"), 5000);
        QTRY_COMPARE(platform::HttpClient::instance().inFlight(), 0);
        // Whatever the page would have done with the answer (a dialog, a reload, a pop) stays
        // undone: nothing more reaches the server, nothing opens.
        const size_t requests = m_sim.requests().size();
        QTest::qWait(kAnswerDelayMs / 2);
        QCOMPARE(m_sim.requests().size(), requests);
        QCOMPARE(requestsOf(m_sim, c.function).size(), size_t(1));
        QCOMPARE(ui.navigator->depth(), 1);
        QCOMPARE(ui.navigator->topRoute()->page, static_cast<QWidget *>(ui.home));
        QVERIFY2(!console.anyContains(QStringLiteral("Erro não tratado")), qPrintable(console.lines().join(u'\n')));
        QVERIFY2(!console.anyContains(QStringLiteral("tarefa de tela")), qPrintable(console.lines().join(u'\n')));
    }

private:
    QTemporaryDir m_support;
    QTemporaryDir m_documents;
    StoreSimFixture m_sim;
};

QTEST_MAIN(TestSettingsWrites)
#include "tst_settings_writes.moc"

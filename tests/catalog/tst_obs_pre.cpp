// The observation screens over the simulated store: the departments, one department's active
// observations (null flag included, other departments never), adding with the trailing slash and
// deactivating without it, the confirmation, a refused add keeping its text, one post for a double
// tap, and a late answer of an older reload that must not bring a row back.

#include "catalog_test_support.h"

#include "Screens/Config/obs_pre.h"
#include "Screens/Config/obs_pre_depat.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using catalogtest::bodies;
using catalogtest::paths;
using configtest::requestsOf;
using configtest::topDialog;

// Registers StoreSimFault as a metatype so the data-driven refusedAddKeepsText can carry a whole
// fault in a QTest column and read it back with QFETCH.
Q_DECLARE_METATYPE(StoreSimFault)

namespace {

Depart depart(const QString &code, const QString &name)
{
    return Depart{code, name};
}

// Collects the text of each shown observation, in display order, so a whole list can be checked
// with a single QCOMPARE.
QStringList texts(ObsPreDepat *page)
{
    QStringList out;
    for (const auto &obs : page->state()->mostradas)
        out << obs->observacao;
    return out;
}

} // namespace

class TestObsPre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Starts the simulated store once for the whole class, giving it the temporary directory
        // held in m_support.
        QVERIFY(catalogtest::startStore(m_support, m_sim));
    }

    // Resets the simulator before each test; the request counts the tests compare, such as exactly
    // one func_GetDepartamentos, assume the log holds only the current test's requests.
    void init() { QVERIFY(m_sim.reset()); }
    // Waits until the simulator reports no pending request, so a late answer from one test cannot
    // land during the next.
    void cleanup() { configtest::settle(m_sim); }

    void departmentsOpenTheirObservations()
    {
        UiFixture ui;
        auto *screen = new ObsPre;
        ui.navigator->push({QStringLiteral("ObsPre"), screen, platform::ui::RouteKind::Page, false});
        QTRY_COMPARE(screen->state()->departamentos.size(), size_t(7));
        QCOMPARE(screen->state()->departamentos[0]->descricao, QStringLiteral("PADARIA"));
        configtest::shot(ui.window.get(), QStringLiteral("obs_pre"));
        ui.clock.advance(700);
        configtest::tap(screen->list(), 0);
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("ObsPreDepat"));
        auto *page = qobject_cast<ObsPreDepat *>(ui.navigator->topRoute()->page);
        // Row 0 is PADARIA, so the page opened by the tap must show that department's five active
        // observations in this order.
        QTRY_COMPARE(texts(page), (QStringList{"BEM ASSADO", "POUCO ASSADO", "FATIADO", "SEM GLUTEN NA EMBALAGEM", "PARA VIAGEM"}));
        // Back to the departments: loaded once.
        ui.navigator->pop();
        // Gives any reload that the pop could start time to reach the simulator before the count
        // is taken.
        QTest::qWait(50);
        QCOMPARE(requestsOf(m_sim, QStringLiteral("func_GetDepartamentos")).size(), size_t(1));
    }

    void departmentWithoutObservations()
    {
        UiFixture ui;
        // DIVERSOS has no observations of its own. The full list holding more than ten rows while
        // none are shown proves the page filters by department rather than receiving nothing.
        ObsPreDepat *page = open(ui, depart("7", "DIVERSOS"));
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetObservacoes")).size(), size_t(1));
        // The request being logged does not mean its answer was handled yet, so the check waits 50
        // ms more.
        QTest::qWait(50);
        QVERIFY(page->state()->mostradas.empty());
        QVERIFY(page->state()->todas.size() > 10);
    }

    void addsWithSlashAndDeactivatesWithout()
    {
        UiFixture ui;
        ObsPreDepat *page = open(ui, depart("1", "PADARIA"));
        QTRY_COMPARE(page->state()->mostradas.size(), size_t(5));
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("obsField"));
        // The trailing space is typed on purpose; the shown text and the posted body must both
        // keep it unchanged.
        QTest::keyClicks(field, QStringLiteral("SEM SAL "));
        adicionar(page);
        QTRY_VERIFY(field->text().isEmpty());
        QTRY_COMPARE(page->state()->mostradas.size(), size_t(6));
        QCOMPARE(page->state()->mostradas.back()->observacao, QStringLiteral("SEM SAL "));
        // The add request ends in "/T/", with the slash. The deactivation at the second post ends
        // in "/T", without it.
        QVERIFY(paths(m_sim, QStringLiteral("func_PostObservacoes"))[0].endsWith(QStringLiteral("/func_PostObservacoes/T/")));
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostObservacoes"))[0], QStringLiteral("[{\"OBSERVACAO\":\"SEM SAL \",\"ID_DEPARTAMENTO\":\"1\"}]"));

        // "Não" sends nothing; "Sim" deactivates.
        cancel(page, 0);
        // Tapping the cancel area of card 0 asks for confirmation before anything is sent.
        QTRY_COMPARE(topDialog(ui.navigator), ObsPreDepatState::kPergunta);
        configtest::shot(ui.window.get(), QStringLiteral("obs_pre_depat_pergunta"));
        ui.navigator->topRoute()->page->findChild<QPushButton *>(QStringLiteral("obsNao"))->click();
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("ObsPreDepat"));
        // Waits long enough for a post to reach the simulator, if one were sent, before checking
        // that only the add was posted.
        QTest::qWait(50);
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostObservacoes")).size(), 1);
        cancel(page, 0);
        QTRY_COMPARE(topDialog(ui.navigator), ObsPreDepatState::kPergunta);
        ui.navigator->topRoute()->page->findChild<QPushButton *>(QStringLiteral("obsSim"))->click();
        // Card 0 was BEM ASSADO, code 1. Deactivating it takes the list from six back to five and
        // leaves POUCO ASSADO first.
        QTRY_COMPARE(page->state()->mostradas.size(), size_t(5));
        QCOMPARE(page->state()->mostradas.front()->observacao, QStringLiteral("POUCO ASSADO"));
        QVERIFY(paths(m_sim, QStringLiteral("func_PostObservacoes"))[1].endsWith(QStringLiteral("/func_PostObservacoes/T")));
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostObservacoes"))[1], QStringLiteral("[{\"COD_OBS\":\"1\",\"CHK_ATIVO\":\"F\"}]"));
    }

    void emptyTextIsRefused()
    {
        UiFixture ui;
        ObsPreDepat *page = open(ui, depart("1", "PADARIA"));
        adicionar(page);
        // Compared without QTRY: the empty-text refusal must already be on top when click()
        // returns.
        QCOMPARE(topDialog(ui.navigator), ObsPreDepatState::kVazia);
        QTest::qWait(50);
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_PostObservacoes")).empty());
    }

    void refusedAddKeepsText_data()
    {
        QTest::addColumn<StoreSimFault>("fault");
        QTest::addColumn<QString>("dialog");
        // A message inside the "result" array becomes the dialog title. HTML, an empty array and a
        // dropped connection all fall back to kFalha.
        QTest::newRow("server message") << catalogtest::answering(R"({"result":["Observação repetida"]})") << QString::fromUtf8("Observação repetida");
        QTest::newRow("html") << catalogtest::answering("<html/>") << ObsPreDepatState::kFalha;
        QTest::newRow("empty array") << catalogtest::answering("[]") << ObsPreDepatState::kFalha;
        QTest::newRow("dropped") << catalogtest::dropping() << ObsPreDepatState::kFalha;
    }

    void refusedAddKeepsText()
    {
        QFETCH(StoreSimFault, fault);
        QFETCH(QString, dialog);
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostObservacoes"), fault));
        UiFixture ui;
        ObsPreDepat *page = open(ui, depart("1", "PADARIA"));
        // Setting the text through the state's campo is enough for the check below to read it back
        // from the obsField widget.
        page->state()->campo.setText(QStringLiteral("QUENTE"));
        adicionar(page);
        QTRY_COMPARE(topDialog(ui.navigator), dialog);
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("obsField"))->text(), QStringLiteral("QUENTE"));
    }

    // A reload the terminal cannot read leaves the list as it was.
    void unreadableReloadKeepsList_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The three bodies are HTML, a single object where an array is expected, and a row whose
        // COD_OBS is a number rather than text.
        QTest::newRow("html") << QByteArray("<html>erro</html>");
        QTest::newRow("object") << QByteArray(R"({"COD_OBS":"1"})");
        QTest::newRow("number as text") << QByteArray(R"([{"COD_OBS":1,"OBSERVACAO":"X","ID_DEPARTAMENTO":"1","CHK_ATIVO":"T"}])");
    }

    void unreadableReloadKeepsList()
    {
        QFETCH(QByteArray, body);
        UiFixture ui;
        ObsPreDepat *page = open(ui, depart("1", "PADARIA"));
        QTRY_COMPARE(page->state()->mostradas.size(), size_t(5));
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetObservacoes"), catalogtest::answering(body)));
        // attpg starts a reload directly. The wait for a second func_GetObservacoes confirms the
        // reload reached the simulator, and settle confirms its answer was taken in.
        page->state()->attpg();
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetObservacoes")).size(), size_t(2));
        configtest::settle(m_sim);
        QCOMPARE(page->state()->mostradas.size(), size_t(5));
    }

    void doubleTapPostsOnce()
    {
        // Delaying the post by 200 ms keeps the first add outstanding while the second tap
        // arrives. The simulator must still log only one body.
        StoreSimFault late;
        late.delayMs = 200;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostObservacoes"), late));
        UiFixture ui;
        ObsPreDepat *page = open(ui, depart("2", "BEBIDAS"));
        page->state()->campo.setText(QStringLiteral("GELADO"));
        adicionar(page);
        adicionar(page);
        QTRY_VERIFY(page->state()->campo.text().isEmpty());
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostObservacoes")).size(), 1);
    }

    // The reload started last decides: a late answer of an older one does not revive a row.
    void olderReloadLoses()
    {
        UiFixture ui;
        ObsPreDepat *page = open(ui, depart("1", "PADARIA"));
        QTRY_COMPARE(page->state()->mostradas.size(), size_t(5));
        StoreSimFault late;
        // Only the reload started here is delayed by 400 ms. The faults are cleared as soon as it
        // reaches the simulator, so the reload that follows the deactivation is answered at once.
        late.delayMs = 400;
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetObservacoes"), late));
        page->state()->attpg();
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetObservacoes")).size(), size_t(2));
        QVERIFY(m_sim.clearFaults());
        cancel(page, 0);
        QTRY_COMPARE(topDialog(ui.navigator), ObsPreDepatState::kPergunta);
        ui.navigator->topRoute()->page->findChild<QPushButton *>(QStringLiteral("obsSim"))->click();
        QTRY_COMPARE(page->state()->mostradas.size(), size_t(4));
        // A 600 ms wait lets the delayed, older answer arrive. The list must stay at four rows,
        // with BEM ASSADO still gone.
        QTest::qWait(600);
        QCOMPARE(page->state()->mostradas.size(), size_t(4));
        QCOMPARE(page->state()->mostradas.front()->observacao, QStringLiteral("POUCO ASSADO"));
    }

private:
    // Pushes the department's page and returns immediately, without waiting for its load; each
    // test waits for the state it needs.
    ObsPreDepat *open(UiFixture &ui, Depart d)
    {
        auto *page = new ObsPreDepat(std::move(d));
        ui.navigator->push({QStringLiteral("ObsPreDepat"), page, platform::ui::RouteKind::Page, false});
        return page;
    }

    static void adicionar(ObsPreDepat *page) { page->findChild<QPushButton *>(QStringLiteral("adicionar"))->click(); }

    // Clicks the centre of the cancel area of the card in `row`, using the same geometry the view
    // uses to draw it.
    static void cancel(ObsPreDepat *page, int row)
    {
        ObsCardView *view = page->list();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ObsCardView::cancelRect(view->cardRect(row)).center());
    }

    QTemporaryDir m_support;
    // One simulator is shared by every test. init and cleanup reset it and drain it around each
    // test.
    StoreSimFixture m_sim;
};

// The .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestObsPre)
#include "tst_obs_pre.moc"

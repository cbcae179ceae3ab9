// The authorisation of a removal, as its flow decides it without any widget, against the store
// simulator: who may authorise by password and by badge, what the removal sends (the line id or
// the whole document), one attempt at a time, what closing the dialog ends, and a removal that is
// answered after its dialog or its screen went.

#include "flow_test_support.h"
#include "isolated_store.h"
#include "order_state_support.h"

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "cmd_seed.h"
#include "core/flows/cmd_removal_flow.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/func_login_remote.h"
#include "platform/http_client.h"
#include "platform/preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using flowtest::FakeTela;

class TestCmdRemovalFlow : public QObject
{
    Q_OBJECT

public:
    TestCmdRemovalFlow()
        : m_sim({QStringLiteral("--seed"), cmd_seed::writeRemovalSeed()})
    {
    }

private slots:
    void initTestCase();
    void init();
    void byPassword_data();
    void byPassword();
    void byBadge_data();
    void byBadge();
    void theOnlyItemTakesTheDocument();
    void oneAttemptAtATime();
    void closingForgetsTheFieldsAndEndsTheDialog();
    void failedRequestsShowNothing();
    void removalAnsweredAfterTheDialogWent();
    void removalOutlivesTheScreensTask();

private:
    // The flow of the item `autonum` of comanda `numero`, as the remove button of its row opens it.
    std::shared_ptr<CmdRemovalFlow> open(qint64 numero, const QString &autonum);
    QStringList cancelBodies() { return flowtest::bodiesOf(m_sim, QStringLiteral("func_CancelarComanda")); }
    int logins() { return int(flowtest::bodiesOf(m_sim, QStringLiteral("func_LoginFunc")).size()); }

    StoreSimFixture m_sim;
    QTemporaryDir m_support;
    platform::TextController m_codigo;
    platform::TextController m_senha;
    std::shared_ptr<FakeTela> m_tela;
    FreshOrder m_order;
};

void TestCmdRemovalFlow::initTestCase()
{
    QVERIFY(testsupport::startIsolated(m_support, m_sim));
}

void TestCmdRemovalFlow::init()
{
    QVERIFY(m_sim.reset());
    HostConfig::hostname = m_sim.address();
    HostConfig::banco = QStringLiteral("T");
    m_order.renew();
    m_codigo.clear();
    m_senha.clear();
    m_tela = std::make_shared<FakeTela>();
}

std::shared_ptr<CmdRemovalFlow> TestCmdRemovalFlow::open(qint64 numero, const QString &autonum)
{
    m_order.state().openComanda(numero, 0, 0, QString());
    CmdRepository repository;
    const RecordList<CmdProds> rows = platform::waitFor(repository.retornaJsonp(numero));
    for (const auto &row : rows) {
        if (row->autonum == autonum) {
            m_sim.reset();
            return std::make_shared<CmdRemovalFlow>(row, m_codigo, m_senha, m_tela, [tela = m_tela] { return tela->shown; });
        }
    }
    qWarning("no item %s", qPrintable(autonum));
    return nullptr;
}

void TestCmdRemovalFlow::byPassword_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("logins");
    QTest::addColumn<QString>("removal"); // the body sent, "" for none
    QTest::newRow("no code") << "" << "4321" << "Preencha usuario e senha!" << 0 << "";
    QTest::newRow("no password") << "1" << "" << "Preencha usuario e senha!" << 0 << "";
    QTest::newRow("wrong password") << "1" << "9999" << "Usuário ou senha incorretos! Tente novamente!" << 1 << "";
    QTest::newRow("may not authorise") << "2" << "1111" << "Processo não autorizado." << 1 << "";
    QTest::newRow("may authorise") << "1" << "4321" << "Item excluído com sucesso!" << 1 << R"([{"autonum":"9002","cod_fun_canc":"1"}])";
}

void TestCmdRemovalFlow::byPassword()
{
    QFETCH(QString, codigo);
    QFETCH(QString, senha);
    QFETCH(QString, message);
    QFETCH(int, logins);
    QFETCH(QString, removal);
    auto flow = open(60, QStringLiteral("9002"));
    QVERIFY(flow);
    QSignalSpy removed(flow.get(), &CmdRemovalFlow::itemRemovido);
    QSignalSpy closing(flow.get(), &CmdRemovalFlow::fecharPedido);
    m_codigo.setText(codigo);
    m_senha.setText(senha);
    platform::waitFor(flow->confirmar());
    QCOMPARE(m_tela->titles, QStringList{message});
    QCOMPARE(this->logins(), logins);
    QCOMPARE(cancelBodies(), removal.isEmpty() ? QStringList() : QStringList{removal});
    QCOMPARE(removed.size(), removal.isEmpty() ? 0 : 1);
    QCOMPARE(closing.size(), removed.size());
    if (!removal.isEmpty())
        QCOMPARE(removed.front().front().toLongLong(), qint64(60));
    QCOMPARE(flow->removido(), !removal.isEmpty());
    QVERIFY(!flow->ocupado());
}

void TestCmdRemovalFlow::byBadge_data()
{
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("removal");
    QTest::newRow("may authorise") << "V0001" << "Item excluído com sucesso!" << R"([{"autonum":"9003","cod_fun_canc":"1"}])";
    QTest::newRow("may not authorise") << "V0002" << "Processo não autorizado." << "";
    QTest::newRow("nobody's badge") << "V9999" << FuncLoginRemote::kNaoIdentificado << "";
}

void TestCmdRemovalFlow::byBadge()
{
    QFETCH(QString, badge);
    QFETCH(QString, message);
    QFETCH(QString, removal);
    auto flow = open(60, QStringLiteral("9003"));
    QVERIFY(flow);
    QSignalSpy removed(flow.get(), &CmdRemovalFlow::itemRemovido);
    platform::waitFor(flow->cracha(badge));
    QCOMPARE(m_tela->titles, QStringList{message});
    QCOMPARE(cancelBodies(), removal.isEmpty() ? QStringList() : QStringList{removal});
    QCOMPARE(removed.size(), removal.isEmpty() ? 0 : 1);
}

void TestCmdRemovalFlow::theOnlyItemTakesTheDocument()
{
    auto flow = open(61, QStringLiteral("9011"));
    QVERIFY(flow);
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("4321"));
    platform::waitFor(flow->confirmar());
    QCOMPARE(cancelBodies(), QStringList{R"([{"cod_fun_canc":"1","documento":"7061"}])"});
}

void TestCmdRemovalFlow::oneAttemptAtATime()
{
    auto flow = open(60, QStringLiteral("9001"));
    QVERIFY(flow);
    m_tela->holdDialogs = true;
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("9999"));
    auto first = flowtest::start(flow->confirmar());
    QTRY_COMPARE(m_tela->openDialogs(), 1);
    QVERIFY(flow->ocupado());
    // While the refusal is shown, neither another "Confirmar" nor a badge tries anything.
    m_senha.setText(QStringLiteral("4321"));
    QVERIFY(*flowtest::start(flow->confirmar()));
    QVERIFY(*flowtest::start(flow->cracha(QStringLiteral("V0001"))));
    QCOMPARE(logins(), 1);
    m_tela->closeDialogs();
    QTRY_VERIFY(*first);
    QVERIFY(!flow->ocupado());

    // The next attempt goes through; after the removal nothing more is tried from this dialog.
    auto second = flowtest::start(flow->confirmar());
    QTRY_COMPARE(m_tela->openDialogs(), 1);
    QCOMPARE(m_tela->titles.last(), QStringLiteral("Item excluído com sucesso!"));
    m_tela->closeDialogs();
    QTRY_VERIFY(*second);
    platform::waitFor(flow->cracha(QStringLiteral("V0001")));
    platform::waitFor(flow->confirmar());
    QCOMPARE(cancelBodies().size(), 1);
    QCOMPARE(logins(), 2);
}

void TestCmdRemovalFlow::closingForgetsTheFieldsAndEndsTheDialog()
{
    auto flow = open(60, QStringLiteral("9001"));
    QVERIFY(flow);
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("4321"));
    flow->fechar();
    QCOMPARE(m_codigo.text(), QString());
    QCOMPARE(m_senha.text(), QString());
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("4321"));
    platform::waitFor(flow->confirmar());
    platform::waitFor(flow->cracha(QStringLiteral("V0001")));
    QCOMPARE(logins(), 0);
    QCOMPARE(cancelBodies().size(), 0);
    QVERIFY(m_tela->titles.isEmpty());

    // A badge that reaches the flow of a dialog no longer shown, before its closing was told,
    // does nothing either.
    auto other = open(60, QStringLiteral("9002"));
    QVERIFY(other);
    m_tela->shown = false;
    platform::waitFor(other->cracha(QStringLiteral("V0001")));
    QCOMPARE(logins(), 0);
    QCOMPARE(cancelBodies().size(), 0);
}

void TestCmdRemovalFlow::failedRequestsShowNothing()
{
    auto flow = open(60, QStringLiteral("9001"));
    QVERIFY(flow);
    StoreSimFault drop;
    drop.drop = true;
    QVERIFY(m_sim.setFault(QStringLiteral("func_LoginFunc"), drop));
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("4321"));
    platform::waitFor(flow->confirmar());
    QVERIFY(m_tela->titles.isEmpty());
    QVERIFY(!flow->ocupado());
    // The dialog stays for another try, which goes through once the server answers.
    QVERIFY(m_sim.clearFaults());
    platform::waitFor(flow->confirmar());
    QCOMPARE(cancelBodies().size(), 1);
}

void TestCmdRemovalFlow::removalAnsweredAfterTheDialogWent()
{
    auto flow = open(60, QStringLiteral("9001"));
    QVERIFY(flow);
    StoreSimFault slow;
    slow.delayMs = 300;
    QVERIFY(m_sim.setFault(QStringLiteral("func_CancelarComanda"), slow));
    QSignalSpy removed(flow.get(), &CmdRemovalFlow::itemRemovido);
    QSignalSpy closing(flow.get(), &CmdRemovalFlow::fecharPedido);
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("4321"));
    auto attempt = flowtest::start(flow->confirmar());
    QTRY_COMPARE(cancelBodies().size(), 1);
    // The dialog is dismissed and the screen lets go of the flow: the attempt under way keeps it.
    m_tela->shown = false;
    flow->fechar();
    flow.reset();
    QTRY_VERIFY(*attempt);
    // The removal went out all the same: the list is stale and the message is asked for.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(closing.size(), 1);
    QCOMPARE(m_tela->titles, QStringList{QStringLiteral("Item excluído com sucesso!")});
}

void TestCmdRemovalFlow::removalOutlivesTheScreensTask()
{
    auto flow = open(60, QStringLiteral("9001"));
    QVERIFY(flow);
    StoreSimFault slow;
    slow.delayMs = 300;
    QVERIFY(m_sim.setFault(QStringLiteral("func_CancelarComanda"), slow));
    QSignalSpy removed(flow.get(), &CmdRemovalFlow::itemRemovido);
    m_codigo.setText(QStringLiteral("1"));
    m_senha.setText(QStringLiteral("4321"));
    auto screen = std::make_unique<QObject>();
    platform::spawnForScreen(screen.get(), [&] { return flow->confirmar(); });
    QTRY_COMPARE(cancelBodies().size(), 1);
    // The screen goes with its task; the attempt's flow goes with it.
    m_tela->shown = false;
    screen.reset();
    flow->fechar();
    flow.reset();
    // The removal is answered all the same, and the customer screen reads the comanda again, as
    // the screen would have done.
    auto readAfterTheRemoval = [&] {
        bool removal = false;
        for (const auto &entry : m_sim.requests()) {
            const QString path = QString::fromStdString(entry["path"].get<std::string>());
            removal = removal || path.contains(QStringLiteral("func_CancelarComanda"));
            if (removal && path.contains(QStringLiteral("func_MostrarComandasItens")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readAfterTheRemoval(), 5000);
    QTRY_COMPARE(platform::HttpClient::instance().inFlight(), 0);
    QCOMPARE(cancelBodies(), QStringList{R"([{"autonum":"9001","cod_fun_canc":"1"}])"});
    CmdRepository repository;
    QCOMPARE(platform::waitFor(repository.retornaJsonp(60)).size(), size_t(2));
    // Nothing of the answer reached the screen that went.
    QVERIFY(m_tela->titles.isEmpty());
    QCOMPARE(removed.size(), 0);
}

QTEST_GUILESS_MAIN(TestCmdRemovalFlow)
#include "tst_cmd_removal_flow.moc"

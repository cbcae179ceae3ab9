// The comanda-number check: which numbers this terminal accepts, what it tells the user, and what
// it leaves in the order state.

#include "BaseConfigs/local_cmd.h"
#include "../support/order_state_support.h"
#include "BaseConfigs/verify_cmd.h"
#include "core/services/config_service.h"

#include <QtTest>

namespace {

// Reports itself mounted and records each title dialog and message box instead of showing it, so
// the test can compare the exact texts.
class RecordingContext : public platform::ModalContext
{
public:
    bool mounted() const override { return true; }
    void showTitleDialog(const QString &title) override { titles << title; }
    void showMessageBox(const QString &text) override { boxes << text; }

    QStringList titles;
    QStringList boxes;
};

} // namespace

class TestVerifyCmd : public QObject
{
    Q_OBJECT

private slots:
    void checksTheNumberAgainstTheRange_data();
    void checksTheNumberAgainstTheRange();
    void cleanup();
};

void TestVerifyCmd::checksTheNumberAgainstTheRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("Comanda inválida.");
    const QString outside1 = QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: 1 a 100000");
    const QString outside100 = QStringLiteral("Comanda fora de intervalo.\nSeu intervalo de comanda atual é: 100 a 199");
    // Zero or a negative number gives "invalid" whatever the range, even 0 against 100..199. A
    // positive number outside the range gets the message naming both bounds, and both bounds
    // themselves are accepted.
    QTest::newRow("0") << 1 << 100000 << 0 << invalid;
    QTest::newRow("-1") << 1 << 100000 << -1 << invalid;
    QTest::newRow("1") << 1 << 100000 << 1 << QString();
    QTest::newRow("100000") << 1 << 100000 << 100000 << QString();
    QTest::newRow("100001") << 1 << 100000 << 100001 << outside1;
    QTest::newRow("99 of 100..199") << 100 << 199 << 99 << outside100;
    QTest::newRow("100 of 100..199") << 100 << 199 << 100 << QString();
    QTest::newRow("199 of 100..199") << 100 << 199 << 199 << QString();
    QTest::newRow("200 of 100..199") << 100 << 199 << 200 << outside100;
    QTest::newRow("0 of 100..199") << 100 << 199 << 0 << invalid;
}

void TestVerifyCmd::checksTheNumberAgainstTheRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, numero);
    QFETCH(QString, message);
    // The range lives in statics, so cleanup restores 1..100000 after every row.
    ConfigService::faixaInicial = first;
    ConfigService::faixaFinal = last;
    OrderState::Scope order;
    // The comanda number goes into the order state that verifyCmd checks.
    order.state().openComanda(numero, 0, 0, QString());
    RecordingContext context;

    auto task = VerifyCmd::verifyCmd(context);
    // The answer is there at once: nobody waits for the message box to be closed.
    QVERIFY(task.isReady());
    const bool refused = QCoro::waitFor(task);

    // true means refused. A refusal shows exactly one box with the row's text and never a title
    // dialog; an accepted number ends up in LocalCmd::numComanda, and a refused one leaves it at
    // 0.
    QCOMPARE(refused, !message.isEmpty());
    QCOMPARE(context.boxes, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(context.titles.isEmpty());
    QCOMPARE(LocalCmd::numComanda, refused ? 0 : numero);
}

void TestVerifyCmd::cleanup()
{
    // cleanup runs after each row, so later rows and tests start from the default range.
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
}

QTEST_GUILESS_MAIN(TestVerifyCmd)
#include "tst_verify_cmd.moc"

// Creating the default print list from a real screen: the notice opens over it and the call
// completes only when the user closes it.

#include "ui_test_support.h"

#include "core/services/imp_service.h"
#include "data_test_support.h"
#include "platform/ui/widget_context.h"
#include "storesimfixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs ImpService::inserirList with a real widget screen against the simulated store, which is
// started once. The wrapper takes a pointer so a test can own the context separately and destroy
// it while the call is still running.
QCoro::Task<bool> inserir(platform::ScreenContext *context)
{
    co_return co_await ImpService().inserirList(*context);
}

} // namespace

class TestInserirListDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(datatest::startStore(m_support, m_sim));
    }

    // Depth 2 means the notice was pushed over home. After 20 ms the call is still pending, and it
    // completes with true only once the notice is popped.
    void completesWhenTheNoticeIsClosed()
    {
        UiFixture ui;
        platform::ui::WidgetContext context(ui.home);
        auto made = watch(inserir(&context));
        QTRY_COMPARE(ui.navigator->depth(), 2);
        auto *title = ui.navigator->topRoute()->page->findChild<QLabel *>(QStringLiteral("titleDialogText"));
        QVERIFY(title);
        QCOMPARE(title->text(), ImpService::kListaCriada);
        QTest::qWait(20);
        QVERIFY(!made->done);

        ui.navigator->pop();
        QTRY_VERIFY(made->done);
        QVERIFY(made->value);
    }

    // The POST is delayed 200 ms and the context is destroyed at once. The call still succeeds,
    // and no notice is pushed.
    void screenGoneBeforeTheAnswer()
    {
        StoreSimFault late;
        late.delayMs = 200;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressao"), late));
        UiFixture ui;
        auto context = std::make_unique<platform::ui::WidgetContext>(ui.home);
        auto made = watch(inserir(context.get()));
        context.reset();
        QTRY_VERIFY_WITH_TIMEOUT(made->done, 5000);
        QVERIFY(made->value);
        QCOMPARE(ui.navigator->depth(), 1);
    }

private:
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
};

// Widgets need a full application, not the GUI-less one.
QTEST_MAIN(TestInserirListDialog)
#include "tst_inserir_list_dialog.moc"

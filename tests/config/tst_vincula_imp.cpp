// The print-routing screens over the simulated store: choosing a list and a printer, the
// department counters, the subdepartment switches and what "Salvar" posts, and the faults a
// careless save or a strange server code would cause.

#include "config_test_support.h"

#include "Screens/Config/new_subdept.h"
#include "Screens/Config/vincula_imp.h"
#include "core/services/bizerba_prefs.h"
#include "core/services/print_routing.h"
#include "core/services/server_codes.h"
#include "data_test_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

using configtest::answering;
using configtest::requestsOf;
using configtest::tap;
using configtest::text;
using configtest::topDialog;

// Each test drives VinculaImp through the helpers below: open waits for printers (and lists),
// printer picks a card and waits for departments, and department opens a subdept page and waits
// for both of its reads.
class TestVinculaImp : public QObject
{
    Q_OBJECT

private slots:
    // Source assets are set up before the store starts, so screens built later find them.
    void initTestCase()
    {
        configtest::useSourceAssets();
        QVERIFY(datatest::startStore(m_support, m_sim));
    }

    // Besides the store, this resets the globals that screens read and write (selected list,
    // selected printer, isBizerba). A value left by one test would otherwise steer the next test's
    // addresses and layout.
    void init()
    {
        QVERIFY(m_sim.reset());
        codImpSelecionada.clear();
        codListaSelecionada.clear();
        isBizerba = false;
    }

    // configtest::settle runs after every test so outstanding work from that test does not reach
    // the next one.
    void cleanup() { configtest::settle(m_sim); }

    // GERAL, code 1, is preselected, and printer card 0 has code 1. Counters read 2/3 for
    // department 1 and 0/1 for department 7. On the subdept page, 11 and 12 start linked. Tapping
    // card 2 on its switch adds 13, while tapping card 0 away from the switch changes nothing.
    // Saving posts all three rows as "T", pops back, and the counter reads 3/3.
    void routesASubdepartment()
    {
        UiFixture ui;
        VinculaImp *screen = open(ui);
        QCOMPARE(screen->findChild<QComboBox *>(QStringLiteral("listaDropdown"))->currentText(), QStringLiteral("GERAL"));
        printer(screen, 0);
        QCOMPARE(codListaSelecionada, QStringLiteral("1"));
        QCOMPARE(codImpSelecionada, QStringLiteral("1"));
        QCOMPARE(counters(screen).first(), QStringLiteral("2/3"));
        QCOMPARE(counters(screen).last(), QStringLiteral("0/1"));
        configtest::shot(ui.window.get(), QStringLiteral("vincula_imp"));

        subdept *page = department(ui, screen, 0);
        QCOMPARE(page->state()->vinculados, (QStringList{"11", "12"}));
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("marcarTodos"))->text(), QStringLiteral("Desmarcar todos"));
        tap(list(page), 2, true);
        tap(list(page), 0, false); // beside the switch: nothing
        QCOMPARE(page->state()->vinculados, (QStringList{"11", "12", "13"}));
        configtest::shot(ui.window.get(), QStringLiteral("subdept"));
        salvar(page);
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("VinculaImp"));
        QTRY_COMPARE(counters(screen).value(0), QStringLiteral("3/3"));
        const auto posts = requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem"));
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(text(posts[0], "body"),
                 QStringLiteral(R"([{"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"11","COD_IMP":"1","CHK_ATIVO":"T"},)"
                                R"({"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"12","COD_IMP":"1","CHK_ATIVO":"T"},)"
                                R"({"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"13","COD_IMP":"1","CHK_ATIVO":"T"}])"));
    }

    // Printer card 1 is code 2. Department 7 (row 6) shows a single card for the department's own
    // row. Turning it off and saving posts one row without COD_SUBDEPART and with CHK_ATIVO "F",
    // so the counter goes from 1/1 to 0/1.
    void departmentOwnRow()
    {
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 1);
        QCOMPARE(counters(screen).last(), QStringLiteral("1/1"));
        subdept *page = department(ui, screen, 6);
        QVERIFY(page->state()->departamento);
        QCOMPARE(page->findChild<CardModel *>()->cards().size(), size_t(1));
        tap(list(page), 0, true);
        QVERIFY(!page->state()->departamento);
        salvar(page);
        QTRY_COMPARE(counters(screen).value(6), QStringLiteral("0/1"));
        const auto posts = requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem"));
        QCOMPARE(text(posts[0], "body"), QStringLiteral(R"([{"COD_LISTA":"1","COD_DEPART":"7","COD_IMP":"2","CHK_ATIVO":"F"}])"));
    }

    // With no subdepartments returned, department row 1 still shows one card, titled "2", and
    // saving posts an empty array instead of refusing.
    void noSubdepartmentArrivedPostsEmptyArray()
    {
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetSubDepartamentos"), answering("[]")));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0);
        subdept *page = department(ui, screen, 1);
        QCOMPARE(page->findChild<CardModel *>()->cards().at(0).title, QStringLiteral("2"));
        salvar(page);
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("VinculaImp"));
        QCOMPARE(text(requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem"))[0], "body"), QStringLiteral("[]"));
    }

    void duplicatesAndForeignLinkedCodes()
    {
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressaoItem"), answering(R"([
            {"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"11","COD_IMP":"1"},
            {"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"11","COD_IMP":"1"},
            {"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":"99","COD_IMP":"1"}])")));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0);
        subdept *page = department(ui, screen, 0);
        tap(list(page), 0, true);
        QVERIFY(page->state()->vinculados.contains(QStringLiteral("11")));
        auto *action = page->findChild<QPushButton *>(QStringLiteral("marcarTodos"));
        action->click();
        QCOMPARE(page->state()->vinculados, QStringList{"99"});
        QCOMPARE(action->text(), QStringLiteral("Desmarcar todos"));
        salvar(page);
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem")).size(), size_t(1));
        QVERIFY(!text(requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem"))[0], "body").contains(QStringLiteral("\"T\"")));
    }

    // Department 8 has subdepartments 81 to 85, and 82 and 84 are routed (counter 2/5). Saving
    // without a change still posts all five rows: two "T" and three "F", with 81 before 85.
    void unchangedSaveRestatesEveryRow()
    {
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressaoDepartamentos"), answering(
            R"([{"COD_DEPART":"8","DESCRICAO":"COZINHA QUENTE","COUNT_SUBDEPART":"5","COUNT_SUBDEPART_IMPRESSAO":"2","COUNT_DEPART_IMPRESSAO":"0"}])")));
        // Builds five subdepartments 81 through 85 for department 8.
        QByteArray subs = "[";
        for (int i = 1; i <= 5; ++i)
            subs += QByteArray(i > 1 ? "," : "") + "{\"cod_depart\":\"8\",\"cod_subdepart\":\"8" + QByteArray::number(i)
                    + "\",\"dsc_subdepart\":\"S\",\"id_subdepartamento\":\"1\"}";
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetSubDepartamentos"), answering(subs + "]")));
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressaoItem"), answering(
            R"([{"COD_LISTA":"1","COD_DEPART":"8","COD_SUBDEPART":"82","COD_IMP":"1"},{"COD_LISTA":"1","COD_DEPART":"8","COD_SUBDEPART":"84","COD_IMP":"1"}])")));
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressaoItem"), answering(R"({"result":["777"]})")));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        // The last argument is the expected department count: one, from the replaced department
        // read.
        printer(screen, 0, 1);
        QCOMPARE(counters(screen), QStringList{"2/5"});
        subdept *page = department(ui, screen, 0);
        salvar(page);
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("VinculaImp"));
        const QString body = text(requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem"))[0], "body");
        QCOMPARE(body.count(QStringLiteral("\"CHK_ATIVO\":\"T\"")), 2);
        QCOMPARE(body.count(QStringLiteral("\"CHK_ATIVO\":\"F\"")), 3);
        QVERIFY(body.indexOf(QStringLiteral("\"81\"")) < body.indexOf(QStringLiteral("\"85\"")));
    }

    // Gone back before the answer: the post still counts, and its late answer pops nothing.
    void postOutlivesItsScreen()
    {
        // A 300 ms delay lets the page be popped while the post is still unanswered.
        StoreSimFault late;
        late.delayMs = 300;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressaoItem"), late));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0);
        subdept *page = department(ui, screen, 0);
        tap(list(page), 2, true);
        salvar(page);
        ui.navigator->pop();
        QCOMPARE(ui.navigator->topRoute()->name, QStringLiteral("VinculaImp"));
        // The post's own entry, not whatever request came last: the page below reloads meanwhile.
        const auto postOutcome = [this] {
            const auto posts = configtest::requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem"));
            return posts.empty() ? QString() : configtest::text(posts.back(), "outcome");
        };
        QTRY_COMPARE(postOutcome(), QStringLiteral("answered"));
        // Three demo rows plus the newly routed 13 make four.
        QTRY_COMPARE(m_sim.printRouting().size(), size_t(4));
        // Gives a late pop time to happen. Depth 2 (home and VinculaImp) shows the answer popped
        // nothing.
        QTest::qWait(100);
        QCOMPARE(ui.navigator->depth(), 2);
    }

    // A save without the routed rows read would post "F" for every subdepartment.
    void saveNeedsBothReads_data()
    {
        // Dropped, HTML and null-code answers leave the item read Failed and show the read-failed
        // dialog. A 3000 ms delay keeps it pending, so save shows the wait dialog instead.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("html") << "html" << subdeptState::kLeituraFalhou;
        QTest::newRow("null subdepartment") << "null" << subdeptState::kLeituraFalhou;
        QTest::newRow("dropped") << "drop" << subdeptState::kLeituraFalhou;
        QTest::newRow("pending") << "hang" << subdeptState::kAguarde;
    }

    // pushDepartment is used because department would wait for an item read that fails or hangs.
    // Only the subdepartment read is awaited before saving.
    void saveNeedsBothReads()
    {
        QFETCH(QString, kind);
        QFETCH(QString, dialog);
        StoreSimFault fault;
        if (kind == u"html")
            fault = answering("<html>erro</html>");
        else if (kind == u"null")
            fault = answering(R"([{"COD_LISTA":"1","COD_DEPART":"1","COD_SUBDEPART":null,"COD_IMP":"1"}])");
        else if (kind == u"drop")
            fault.drop = true;
        else
            fault.delayMs = 3000;
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressaoItem"), fault));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0);
        QVERIFY(ui.navigator->topRoute());
        subdept *page = pushDepartment(ui, screen, 0);
        QTRY_COMPARE(page->state()->subRead, subdeptState::Read::Done);
        if (kind != u"hang")
            QTRY_COMPARE(page->state()->itemRead, subdeptState::Read::Failed);
        salvar(page);
        QCOMPARE(topDialog(ui.navigator), dialog);
        QTest::qWait(50);
        // 50 ms lets any post that had been started show up in the log.
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem")).empty());
    }

    // A second list, DELIVERY, is added straight to the store. Choosing it through the state
    // changes the dropdown text but leaves codListaSelecionada at "1". The reload after the
    // subdept page is popped still asks for list 1 and printer 1.
    void reloadUsesTheEditedList()
    {
        QCOMPARE(m_sim.post(QStringLiteral("/datasnap/rest/tvesmar/func_PostListaImpressao/T"),
                            R"([{"DESCRICAO":"DELIVERY","CHK_ATIVO":"T"}])").status, 200);
        UiFixture ui;
        VinculaImp *screen = open(ui);
        QTRY_COMPARE(screen->state()->listas.size(), size_t(2));
        printer(screen, 0);
        auto *dropdown = screen->findChild<QComboBox *>(QStringLiteral("listaDropdown"));
        screen->state()->selecionarLista(1);
        QCOMPARE(dropdown->currentText(), QStringLiteral("DELIVERY"));
        QCOMPARE(codListaSelecionada, QStringLiteral("1"));
        department(ui, screen, 0);
        ui.navigator->pop();
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetListaImpressaoDepartamentos")).size(), size_t(2));
        const auto reads = requestsOf(m_sim, QStringLiteral("func_GetListaImpressaoDepartamentos"));
        QVERIFY(text(reads[1], "path").endsWith(QStringLiteral("/T/1/1")));
    }

    // The 300 ms delay keeps the first post pending while the second click lands. Exactly one post
    // is sent and exactly one pop happens, so depth is still 2 after 400 ms.
    void doublePressPostsOnce()
    {
        StoreSimFault late;
        late.delayMs = 300;
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressaoItem"), late));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0);
        subdept *page = department(ui, screen, 0);
        salvar(page);
        salvar(page);
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("VinculaImp"));
        QTest::qWait(400);
        QCOMPARE(ui.navigator->depth(), 2);
        QCOMPARE(requestsOf(m_sim, QStringLiteral("func_PostListaImpressaoItem")).size(), size_t(1));
    }

    void failedPostKeepsTheScreen_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("message") << QByteArray(R"({"result":["Cadastro não encontrado"]})") << true;
        QTest::newRow("html") << QByteArray("<html/>") << true;
        QTest::newRow("dropped") << QByteArray() << false;
    }

    // An empty body stands for the dropped case. A message or HTML answer shows the save-failure
    // dialog, and a dropped post shows none. In every case, once salvando clears, the subdept page
    // stays on top.
    void failedPostKeepsTheScreen()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, dialog);
        StoreSimFault fault = answering(body);
        if (body.isEmpty()) {
            fault = StoreSimFault();
            fault.drop = true;
        }
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostListaImpressaoItem"), fault));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0);
        subdept *page = department(ui, screen, 0);
        salvar(page);
        QTRY_VERIFY(!page->state()->salvando);
        QTest::qWait(20);
        QCOMPARE(topDialog(ui.navigator), dialog ? subdeptState::kFalhaSub : QString());
        if (dialog)
            ui.navigator->pop();
        QCOMPARE(ui.navigator->topRoute()->name, QStringLiteral("subdept"));
    }

    // Server codes go into addresses: only plain digits do.
    void strangeListCodesSendNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("no list") << "" << QString::fromUtf8("Selecione uma lista de impressão.");
        QTest::newRow("filter") << "1 or 1=1" << ServerCodes::kCodigoInvalido;
        QTest::newRow("parenthesis") << "1)" << ServerCodes::kCodigoInvalido;
        QTest::newRow("arabic digit") << QString::fromUtf8("٣") << ServerCodes::kCodigoInvalido;
        QTest::newRow("blank") << " 1" << ServerCodes::kCodigoInvalido;
    }

    // The list read is replaced with one list carrying the code, or with no list at all. open
    // waits for lists only when one exists. Tapping a printer must show the dialog and leave no
    // list or printer chosen, and no department read may go out.
    void strangeListCodesSendNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, dialog);
        const QByteArray lists = code.isEmpty() ? QByteArray("[]")
                                                : (R"([{"COD_LISTA":")" + code.toUtf8() + R"(","DESCRICAO":"X","CHK_ATIVO":"T"}])");
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressao"), answering(lists)));
        UiFixture ui;
        VinculaImp *screen = open(ui, !code.isEmpty());
        QTRY_COMPARE(screen->state()->impressoras.size(), size_t(2));
        tap(screen->findChild<CardView *>(QStringLiteral("printerStrip")), 0);
        QCOMPARE(topDialog(ui.navigator), dialog);
        QVERIFY(codListaSelecionada.isEmpty());
        QVERIFY(!screen->state()->escolhida);
        QTest::qWait(50);
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_GetListaImpressaoDepartamentos")).empty());
    }

    // A department code containing a parenthesis shows the invalid-code dialog. The dialog is the
    // third route, so no subdept page was pushed and no subdepartment read was sent.
    void strangeDepartmentCodeOpensNothing()
    {
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetListaImpressaoDepartamentos"), answering(
            R"([{"COD_DEPART":"1) or (1=1","DESCRICAO":"X","COUNT_SUBDEPART":"1","COUNT_SUBDEPART_IMPRESSAO":"0","COUNT_DEPART_IMPRESSAO":"0"}])")));
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 0, 1);
        tap(screen->findChild<CardView *>(QStringLiteral("departmentList")), 0);
        QCOMPARE(topDialog(ui.navigator), ServerCodes::kCodigoInvalido);
        QCOMPARE(ui.navigator->depth(), 3);
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_GetSubDepartamentos")).empty());
    }

    // Every function is delayed 200 ms and the screen is popped at once. After it is deleted and
    // the answers have had 400 ms to arrive, depth is still 1.
    void answersAfterCloseAreDropped()
    {
        StoreSimFault late;
        late.delayMs = 200;
        QVERIFY(m_sim.setFault(QStringLiteral("*"), late));
        UiFixture ui;
        auto *screen = new VinculaImp;
        QPointer<VinculaImp> guard = screen;
        ui.navigator->push({QStringLiteral("VinculaImp"), screen, platform::ui::RouteKind::Page, false});
        ui.navigator->pop();
        QTRY_VERIFY(!guard);
        QTest::qWait(400);
        QCOMPARE(ui.navigator->depth(), 1);
    }

    // Closing a screen aborts the reads it still waits for: the simulator sees the connection of a
    // hung read closed, so no connection stays held after the screen is gone.
    void readsAbortedOnClose_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("function");
        QTest::newRow("VinculaImp, printers") << "VinculaImp" << "func_GetImpressoras";
        QTest::newRow("VinculaImp, departments") << "VinculaImp" << "func_GetListaImpressaoDepartamentos";
        QTest::newRow("subdept, subdepartments") << "subdept" << "func_GetSubDepartamentos";
        QTest::newRow("subdept, routed items") << "subdept" << "func_GetListaImpressaoItem";
    }

    // For the department read, a printer must be tapped before that read starts. The printers read
    // hangs on its own as soon as the screen opens. The simulator then reports the hung request as
    // abandoned once the closed screen is deleted.
    void readsAbortedOnClose()
    {
        QFETCH(QString, screen);
        QFETCH(QString, function);
        StoreSimFault hang;
        hang.hang = true;
        QVERIFY(m_sim.setFault(function, hang));
        UiFixture ui;
        QPointer<QWidget> closing;
        if (screen == QLatin1String("VinculaImp")) {
            auto *page = new VinculaImp;
            closing = page;
            ui.navigator->push({QStringLiteral("VinculaImp"), page, platform::ui::RouteKind::Page, false});
            if (function != QLatin1String("func_GetImpressoras")) {
                QTRY_COMPARE(page->state()->impressoras.size(), size_t(2));
                QTRY_VERIFY(!page->state()->listas.empty());
                tap(page->findChild<CardView *>(QStringLiteral("printerStrip")), 0);
            }
        } else {
            VinculaImp *page = open(ui);
            printer(page, 0);
            subdept *sub = pushDepartment(ui, page, 0);
            closing = sub;
        }
        const auto outcome = [&] {
            const auto entries = requestsOf(m_sim, function);
            return entries.empty() ? QString() : text(entries.back(), "outcome");
        };
        QTRY_COMPARE(outcome(), QStringLiteral("hung"));
        ui.navigator->pop();
        QTRY_VERIFY(!closing);
        QTRY_COMPARE(outcome(), QStringLiteral("abandoned"));
        // Faults are cleared so the hang does not outlive the test.
        QVERIFY(m_sim.clearFaults());
    }

    // With isBizerba set, the screen adds the tara inset and moves its content below it. The flag
    // is cleared again so later tests lay out normally.
    void bizerbaBand()
    {
        isBizerba = true;
        UiFixture ui;
        VinculaImp *screen = open(ui);
        printer(screen, 1);
        configtest::shot(ui.window.get(), QStringLiteral("vincula_imp_bizerba"));
        auto *inset = screen->findChild<QWidget *>(QStringLiteral("BizerbaTaraInset"));
        QVERIFY(inset);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("vinculaImpContent"))->y() > 0);
        isBizerba = false;
    }

private:
    // The QTRY_ macros return from the enclosing function on failure, which needs a void function.
    // The lambda lets this pointer-returning helper use them. Two printers are expected from the
    // demo store.
    VinculaImp *open(UiFixture &ui, bool waitForLists = true)
    {
        auto *screen = new VinculaImp;
        ui.navigator->push({QStringLiteral("VinculaImp"), screen, platform::ui::RouteKind::Page, false});
        [&] {
            QTRY_COMPARE(screen->state()->impressoras.size(), size_t(2));
            if (waitForLists)
                QTRY_VERIFY(!screen->state()->listas.empty());
        }();
        return screen;
    }

    // Departments default to seven, the demo store's count for list 1.
    void printer(VinculaImp *screen, int row, size_t departments = 7)
    {
        tap(screen->findChild<CardView *>(QStringLiteral("printerStrip")), row);
        QTRY_COMPARE(screen->state()->departamentos.size(), departments);
    }

    // Reads the trailing text of each card, which is what the user sees, not the state's numbers.
    QStringList counters(VinculaImp *screen)
    {
        QStringList out;
        // What the cards show.
        auto *model = qobject_cast<CardModel *>(screen->findChild<CardView *>(QStringLiteral("departmentList"))->model());
        for (const Card &card : model->cards())
            out << card.trailing;
        return out;
    }

    // Returns the subdept page without waiting for its reads, so tests can inspect it while a read
    // fails or hangs.
    subdept *pushDepartment(UiFixture &ui, VinculaImp *screen, int row)
    {
        ui.clock.advance(700);
        tap(screen->findChild<CardView *>(QStringLiteral("departmentList")), row);
        [&] { QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("subdept")); }();
        return qobject_cast<subdept *>(ui.navigator->topRoute()->page);
    }

    // Waits for both the subdepartment read and the routed-item read, which a save needs.
    subdept *department(UiFixture &ui, VinculaImp *screen, int row)
    {
        subdept *page = pushDepartment(ui, screen, row);
        [&] {
            QTRY_COMPARE(page->state()->subRead, subdeptState::Read::Done);
            QTRY_COMPARE(page->state()->itemRead, subdeptState::Read::Done);
        }();
        return page;
    }

    // The subdept page's card list, located by object name.
    static CardView *list(subdept *page) { return page->findChild<CardView *>(QStringLiteral("subdeptList")); }
    // Clicks the subdept page's "salvar" button.
    static void salvar(subdept *page) { page->findChild<QPushButton *>(QStringLiteral("salvar"))->click(); }

    // Holds the simulated store's support files for the lifetime of the test object.
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
};

QTEST_MAIN(TestVinculaImp)
#include "tst_vincula_imp.moc"

// The printer registry screens over the simulated store: registering a Windows printer under a
// name, the registered-printers section and its one status request, and editing a printer
// without losing what the server has stored.

#include "config_test_support.h"

#include "Screens/Config/alte_imp.h"
#include "Screens/Config/imp_config.h"
#include "data_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

using configtest::answering;
using configtest::requestsOf;
using configtest::tap;
using configtest::text;
using configtest::topDialog;

namespace {

// Builds a stored printer whose code, description and port are fixed, so the rows of
// startingValues differ only in the five settings under test.
ImpCad stored(QString colunas, QString esp, QString fonte, QString tamanho, QString estilo)
{
    return ImpCad{.codImp = QStringLiteral("5"), .descricao = QStringLiteral("X"), .portaImpressao = QStringLiteral("P"),
                  .colunas = colunas, .espRodape = esp, .fonteNome = fonte, .fonteTamanho = tamanho, .fonteEstilo = estilo};
}

} // namespace

// Lets ImpCad travel through the QTest data columns of startingValues.
Q_DECLARE_METATYPE(ImpCad)

class TestImpConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the fallback asset path at the source tree's assets before any screen is built;
        // pictureIsThePrinters reads its image from there.
        configtest::useSourceAssets();
        QVERIFY(datatest::startStore(m_support, m_sim));
    }

    void init() { QVERIFY(m_sim.reset()); }

    // Drains pending requests. readsAbortedOnClose depends on this, since its hung requests would
    // otherwise still be open here.
    void cleanup() { configtest::settle(m_sim); }

    void showsBothLists()
    {
        UiFixture ui;
        imp_config *screen = open(ui);
        // open has already waited for three Windows printers and two registered ones; the third
        // Windows printer is BALCAO-01.
        QCOMPARE(screen->state()->windows[2]->nome, QStringLiteral("BALCAO-01"));
        QTRY_COMPARE(screen->state()->section, imp_configState::Section::Done);
        // Page 2 of the registered section is the loaded list. sectionStates checks page 0 while
        // the request is pending and page 1 when it fails.
        QCOMPARE(screen->findChild<QStackedWidget *>(QStringLiteral("registeredSection"))->currentIndex(), 2);
        tap(windowsStrip(screen), 2);
        QCOMPARE(screen->state()->escolhida, QStringLiteral("BALCAO-01"));
        configtest::shot(ui.window.get(), QStringLiteral("imp_config"));
        // The Windows printer read goes under /tvesmar/ and ends without a trailing slash.
        QVERIFY(text(requestsOf(m_sim, QStringLiteral("func_GetImpressorasWindows"))[0], "path")
                    .endsWith(QStringLiteral("/tvesmar/func_GetImpressorasWindows")));
    }

    void vincularChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("dialog");
        // A chosen printer with no name gives kInformeNome. A name with no card tapped gives
        // kSelecioneWindows; -1 means no tap.
        QTest::newRow("no name") << "" << 2 << imp_configState::kInformeNome;
        QTest::newRow("no printer") << "BALCÃO" << -1 << imp_configState::kSelecioneWindows;
    }

    void vincularChecks()
    {
        QFETCH(QString, name);
        QFETCH(int, card);
        QFETCH(QString, dialog);
        UiFixture ui;
        imp_config *screen = open(ui);
        if (card >= 0)
            tap(windowsStrip(screen), card);
        screen->state()->nome.setText(name);
        vincular(screen);
        // Checked without QTRY: both refusals must be on top as soon as the click returns. The 50
        // ms wait then shows that no post went out.
        QCOMPARE(topDialog(ui.navigator), dialog);
        QTest::qWait(50);
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_PostImpressoras")).empty());
    }

    void registers()
    {
        StoreSimFault late;
        late.delayMs = 300;
        // Delaying the post by 300 ms keeps its answer away long enough to check the screen's
        // state right after the click.
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostImpressoras"), late));
        UiFixture ui;
        imp_config *screen = open(ui);
        tap(windowsStrip(screen), 2);
        auto *field = screen->findChild<QLineEdit *>(QStringLiteral("nomeField"));
        QTest::keyClicks(field, QStringLiteral("BALCAO"));
        QCOMPARE(screen->state()->nome.text(), QStringLiteral("BALCAO"));
        vincular(screen);
        // Before the answer: field cleared, lists emptied and asked again.
        QVERIFY(field->text().isEmpty());
        QVERIFY(screen->state()->registradas.empty());
        QTRY_COMPARE(topDialog(ui.navigator), imp_configState::kVinculada);
        // After the answer the registered list grows from two to three. The Windows printers are
        // read three times in all, counting the read made on opening.
        QTRY_COMPARE(screen->state()->registradas.size(), size_t(3));
        QCOMPARE(screen->state()->windows.size(), size_t(3));
        const auto posts = requestsOf(m_sim, QStringLiteral("func_PostImpressoras"));
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(text(posts[0], "body"), QStringLiteral(R"([{"DESCRICAO":"BALCAO","PORTA_IMPRESSAO":"BALCAO-01"}])"));
        QCOMPARE(requestsOf(m_sim, QStringLiteral("func_GetImpressorasWindows")).size(), size_t(3));
    }

    void refusedRegistration()
    {
        // Even with a server message in "result", the registration refusal shows the generic
        // kFalha title.
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostImpressoras"), answering(R"({"result":["erro"]})")));
        UiFixture ui;
        imp_config *screen = open(ui);
        tap(windowsStrip(screen), 0);
        screen->state()->nome.setText(QStringLiteral("X"));
        vincular(screen);
        QTRY_COMPARE(topDialog(ui.navigator), imp_configState::kFalha);
    }

    void sectionStates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("page");
        QTest::newRow("pending") << "hang" << 0;
        QTest::newRow("failed") << "html" << 1;
    }

    void sectionStates()
    {
        QFETCH(QString, kind);
        QFETCH(int, page);
        // The default fault answers HTML, which puts the section on its failure page. The pending
        // row swaps it for a plain 2 s delay so the section is still on page 0 when checked.
        StoreSimFault fault = answering("<html>erro</html>");
        if (kind == u"hang") {
            fault = StoreSimFault();
            fault.delayMs = 2000;
        }
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetImpressoras"), fault));
        UiFixture ui;
        // Pushed by hand because open() waits for two registered printers, which these faults hold
        // back. The Windows list is read separately and still reaches three.
        auto *screen = new imp_config;
        ui.navigator->push({QStringLiteral("imp_config"), screen, platform::ui::RouteKind::Page, false});
        QTRY_COMPARE(screen->state()->windows.size(), size_t(3));
        auto *section = screen->findChild<QStackedWidget *>(QStringLiteral("registeredSection"));
        QTRY_COMPARE(section->currentIndex(), page);
        if (page == 1)
            configtest::shot(ui.window.get(), QStringLiteral("imp_config_erro"));
    }

    // Closing the screen aborts its reads; the simulator sees their connections closed.
    void readsAbortedOnClose_data()
    {
        QTest::addColumn<QString>("function");
        QTest::newRow("Windows printers") << "func_GetImpressorasWindows";
        QTest::newRow("registered printers") << "func_GetImpressoras";
    }

    void readsAbortedOnClose()
    {
        QFETCH(QString, function);
        StoreSimFault hang;
        // With hang set, the simulator keeps the connection open and logs the request as "hung".
        hang.hang = true;
        QVERIFY(m_sim.setFault(function, hang));
        UiFixture ui;
        auto *screen = new imp_config;
        // The QPointer becomes null once the popped screen is deleted, which is what the wait
        // after pop() checks.
        QPointer<imp_config> guard = screen;
        ui.navigator->push({QStringLiteral("imp_config"), screen, platform::ui::RouteKind::Page, false});
        const auto outcomes = [&] {
            QStringList out;
            for (const auto &entry : requestsOf(m_sim, function))
                out << configtest::text(entry, "outcome");
            return out;
        };
        QTRY_VERIFY(outcomes().contains(QStringLiteral("hung")));
        ui.navigator->pop();
        QTRY_VERIFY(!guard);
        // After the close, no request remains hung and at least one was logged as abandoned.
        QTRY_VERIFY(!outcomes().contains(QStringLiteral("hung")));
        QVERIFY(outcomes().contains(QStringLiteral("abandoned")));
        // Clears the hang before cleanup's settle waits on the simulator.
        QVERIFY(m_sim.clearFaults());
    }

    // The status request starts on a redraw only: once everything answered, nothing more goes out.
    void idleScreenAsksNothing()
    {
        UiFixture ui;
        imp_config *screen = open(ui);
        QTRY_COMPARE(screen->state()->section, imp_configState::Section::Done);
        QTRY_VERIFY(!screen->state()->sectionInFlight);
        const size_t before = requestsOf(m_sim, QStringLiteral("func_GetImpressoras")).size();
        // The number of status reads before the screen goes idle depends on redraws, so only the
        // range two to four is required.
        QVERIFY(before >= 2 && before <= 4);
        QTest::qWait(300);
        QCOMPARE(requestsOf(m_sim, QStringLiteral("func_GetImpressoras")).size(), before);
    }

    void editKeepsWhatIsStored()
    {
        UiFixture ui;
        imp_config *screen = open(ui);
        // Row 1 of the registered grid is the printer BAR, code 2, whose stored settings the
        // combos must show.
        AltImp *page = openEdit(ui, screen, 1);
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("colunas"))->currentText(), QStringLiteral("80"));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("espRodape"))->currentText(), QStringLiteral("4"));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("fonteNome"))->currentText(), QStringLiteral("Arial"));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("fonteEstilo"))->currentText(), QStringLiteral("Negrito"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("fonteTamanho"))->text(), QStringLiteral("10"));
        configtest::shot(ui.window.get(), QStringLiteral("alt_imp_bar"));
        const size_t reads = requestsOf(m_sim, QStringLiteral("func_GetImpressorasWindows")).size();
        auto *alterar = page->findChild<QPushButton *>(QStringLiteral("alterar"));
        // The double click must post once and pop once. Depth staying at 2 shows the second click
        // did not also close imp_config.
        alterar->click();
        alterar->click();
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("imp_config"));
        QTest::qWait(100);
        QCOMPARE(ui.navigator->depth(), 2);
        const auto posts = requestsOf(m_sim, QStringLiteral("func_PostImpressoras"));
        QCOMPARE(posts.size(), size_t(1));
        // The body carries every stored field, not only those the page shows, and after the return
        // the Windows printers are read once more.
        QCOMPARE(text(posts[0], "body"),
                 QStringLiteral(R"([{"COD_IMP":"2","DESCRICAO":"BAR","PORTA_IMPRESSAO":"BAR-01","COLUNAS":"80",)"
                                R"("ESP_RODAPE":"4","FONTE_NOME":"Arial","FONTE_TAMANHO":"10","FONTE_ESTILO":"Negrito"}])"));
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetImpressorasWindows")).size(), reads + 1);
    }

    void startingValues_data()
    {
        QTest::addColumn<ImpCad>("imp");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("columns");
        // The values list is in the order colunas, espRodape, fonteNome, fonteEstilo,
        // fonteTamanho, while stored takes the size before the style. Empty fields fall back to
        // 40, 2, Courier New, Comum and 12. A stored 48 is added as a third column choice, and a
        // size of "-3" falls back to 12.
        QTest::newRow("nothing stored") << stored("", "", "", "", "") << QStringList{"40", "2", "Courier New", "Comum", "12"}
                                        << QStringList{"40", "80"};
        QTest::newRow("48 columns") << stored("48", "5", "Courier New", "10", "N") << QStringList{"48", "5", "Courier New", "N", "10"}
                                    << QStringList{"40", "80", "48"};
        QTest::newRow("size not a number") << stored("40", "2", "Arial", "-3", "Comum")
                                           << QStringList{"40", "2", "Arial", "Comum", "12"} << QStringList{"40", "80"};
    }

    void startingValues()
    {
        QFETCH(ImpCad, imp);
        QFETCH(QStringList, values);
        QFETCH(QStringList, columns);
        UiFixture ui;
        auto *page = new AltImp(imp);
        ui.navigator->push({QStringLiteral("AltImp"), page, platform::ui::RouteKind::Page, false});
        AltImpState *state = page->state();
        QCOMPARE((QStringList{state->colunas, state->espRodape, state->fonteNome, state->fonteEstilo,
                              QString::number(state->fonteTamanho)}),
                 values);
        QCOMPARE(state->colunasChoices, columns);
        // editado returns the row with the chosen values, including the font size turned back into
        // text.
        const ImpCad row = state->editado();
        QCOMPARE(row.colunas, values[0]);
        QCOMPARE(row.fonteTamanho, values[4]);
    }

    // The band's picture is the printer of the bundled images, blue on its white circle.
    void pictureIsThePrinters()
    {
        UiFixture ui;
        auto *page = new AltImp(stored("40", "2", "Arial", "12", "Comum"));
        ui.navigator->push({QStringLiteral("AltImp"), page, platform::ui::RouteKind::Page, false});
        auto *picture = page->findChild<QLabel *>(QStringLiteral("impPicture"));
        QVERIFY(picture);
        const QImage circle = picture->pixmap().toImage();
        // The picture is 120x120 and pixel (60, 4), near the top centre, is white.
        QCOMPARE(circle.size(), QSize(120, 120));
        QCOMPARE(circle.pixelColor(60, 4), QColor(Qt::white));
        // Counts the pixels in the central 72x72 square with blue above 150 and red below 100,
        // requiring more than 500; on failure the message shows the count.
        int blue = 0;
        for (int y = 24; y < 96; ++y)
            for (int x = 24; x < 96; ++x)
                blue += circle.pixelColor(x, y).blue() > 150 && circle.pixelColor(x, y).red() < 100;
        QVERIFY2(blue > 500, qPrintable(QString::number(blue)));
    }

    void fontSizeBounds()
    {
        UiFixture ui;
        auto *page = new AltImp(stored("40", "2", "Arial", "7", "Comum"));
        ui.navigator->push({QStringLiteral("AltImp"), page, platform::ui::RouteKind::Page, false});
        auto *menos = page->findChild<QPushButton *>(QStringLiteral("menos"));
        auto *mais = page->findChild<QPushButton *>(QStringLiteral("mais"));
        // Starting from 7, two decrements stop at 6. Seventy increments from 6 would pass 72, but
        // the size stops there and the label shows the same value.
        menos->click();
        menos->click();
        QCOMPARE(page->state()->fonteTamanho, 6);
        for (int i = 0; i < 70; ++i)
            mais->click();
        QCOMPARE(page->state()->fonteTamanho, 72);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("fonteTamanho"))->text(), QStringLiteral("72"));
    }

    void cancelReloadsAndFailedEditStays()
    {
        // Saving the edit fails with HTML. Popping the dialog must leave AltImp open, and
        // cancelling must return to imp_config with one reload.
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostImpressoras"), answering("<html/>")));
        UiFixture ui;
        imp_config *screen = open(ui);
        AltImp *page = openEdit(ui, screen, 0);
        page->findChild<QPushButton *>(QStringLiteral("alterar"))->click();
        QTRY_COMPARE(topDialog(ui.navigator), AltImpState::kFalha);
        ui.navigator->pop();
        QCOMPARE(ui.navigator->topRoute()->name, QStringLiteral("AltImp"));
        const size_t reads = requestsOf(m_sim, QStringLiteral("func_GetImpressorasWindows")).size();
        page->findChild<QPushButton *>(QStringLiteral("cancelar"))->click();
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("imp_config"));
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetImpressorasWindows")).size(), reads + 1);
        QTRY_COMPARE(screen->state()->registradas.size(), size_t(2));
    }

private:
    imp_config *open(UiFixture &ui)
    {
        auto *screen = new imp_config;
        ui.navigator->push({QStringLiteral("imp_config"), screen, platform::ui::RouteKind::Page, false});
        // QTRY_COMPARE returns void on failure, so the waits run inside a void lambda; a failure
        // leaves only the lambda, and open can still return the screen.
        [&] {
            QTRY_COMPARE(screen->state()->windows.size(), size_t(3));
            QTRY_COMPARE(screen->state()->registradas.size(), size_t(2));
        }();
        return screen;
    }

    AltImp *openEdit(UiFixture &ui, imp_config *screen, int row)
    {
        // Moves the fixture clock 700 ms forward before tapping the registered card in `row`, then
        // waits for AltImp to be on top.
        ui.clock.advance(700);
        tap(screen->findChild<CardView *>(QStringLiteral("registeredGrid")), row);
        [&] { QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("AltImp")); }();
        return qobject_cast<AltImp *>(ui.navigator->topRoute()->page);
    }

    static CardView *windowsStrip(imp_config *screen) { return screen->findChild<CardView *>(QStringLiteral("windowsStrip")); }
    static void vincular(imp_config *screen) { screen->findChild<QPushButton *>(QStringLiteral("vincular"))->click(); }

    QTemporaryDir m_support;
    StoreSimFixture m_sim;
};

// QTEST_MAIN supplies main, and the .moc include covers the Q_OBJECT class defined in this file.
QTEST_MAIN(TestImpConfig)
#include "tst_imp_config.moc"

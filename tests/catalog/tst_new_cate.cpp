// The categories screens over the simulated store: the exact rows posted (the built-in picture,
// a picked one, a stored null), the outcome dialogs and the one reload after each, AltCate closing
// itself on success and keeping its picked picture after a refusal, and reloads that fail
// without taking the categories from the order screens.

#include "catalog_test_support.h"
#include "../support/touchscreen.h"

#include "Screens/Config/alte_categoria.h"
#include "Screens/Config/config_layout.h"
#include "Screens/Config/new_cate.h"
#include "Widgets/category_picture.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

// Lets the data-driven tests keep a StoreSimFault in a QTest column and QFETCH it.
Q_DECLARE_METATYPE(StoreSimFault)

using catalogtest::bodies;
using configtest::requestsOf;
using configtest::topDialog;

namespace {

// The exact body of one new category: a one-row array with CHK_ATIVO "T" and ORDEM "1". It is
// compared as a whole string.
QString row(const QString &descricao, const QString &imagem)
{
    return QStringLiteral("[{\"DESCRICAO\":\"%1\",\"IMAGEM_BASE64\":\"%2\",\"CHK_ATIVO\":\"T\",\"ORDEM\":\"1\"}]").arg(descricao, imagem);
}

} // namespace

class TestNewCate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A touch screen, as on the terminal: the taps of these tests reach the lists directly.
        touchscreen::device();
        QVERIFY(catalogtest::startStore(m_support, m_sim));
        // A small picture on disk to pick.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor(200, 60, 20, 200));
        m_picked = m_files.filePath(QStringLiteral("bolo.png"));
        QVERIFY(image.save(m_picked, "PNG"));
        QFile file(m_picked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_pickedBase64 = QString::fromLatin1(file.readAll().toBase64());
        // A file with a .png name that holds text, for the pick that cannot be opened.
        m_text = m_files.filePath(QStringLiteral("texto.png"));
        QFile text(m_text);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("nada");
    }

    void init()
    {
        QVERIFY(m_sim.reset());
        catalogtest::loadCats();
        catalogtest::clearLog(m_sim);
        // By default the picker answers "cancelled", so a test that does not set it picks nothing.
        catalogtest::pickerAnswers(std::nullopt);
    }

    void cleanup()
    {
        configtest::settle(m_sim);
        // Installs an empty picker so the answer set by this test does not leak into the next.
        ImagePicker::install({});
    }

    void addsWithTheBuiltInPictureThenThePickedOne()
    {
        UiFixture ui;
        new_cate *screen = open(ui);
        // The store starts with 10 categories. Each successful add adds one row after the reload:
        // 11 after the first, 13 after three.
        QCOMPARE(screen->gridModel()->rowCount(), 10);
        configtest::shot(ui.window.get(), QStringLiteral("new_cate"));

        screen->state()->nome.setText(QStringLiteral("FESTAS"));
        adicionar(screen);
        // The form is reset before the answer.
        QVERIFY(screen->findChild<QLineEdit *>(QStringLiteral("nomeField"))->text().isEmpty());
        QTRY_COMPARE(topDialog(ui.navigator), new_cateState::kCriada);
        QTRY_COMPARE(screen->gridModel()->rowCount(), 11);
        // Exactly one category reload follows each add.
        QCOMPARE(requestsOf(m_sim, QStringLiteral("func_GetCategorias")).size(), size_t(1));
        ui.navigator->pop();

        catalogtest::pickerAnswers(m_picked);
        screen->findChild<QLabel *>(QStringLiteral("pictureButton"))->setFocus();
        QTest::mouseClick(screen->findChild<QLabel *>(QStringLiteral("pictureButton")), Qt::LeftButton);
        // Picking sets both the base64 sent and the file path, arquivo.
        QTRY_COMPARE(screen->state()->imagem, m_pickedBase64);
        QCOMPARE(screen->state()->arquivo, std::optional<QString>(m_picked));
        screen->state()->nome.setText(QStringLiteral("BOLOS"));
        configtest::shot(ui.window.get(), QStringLiteral("new_cate_picked"));
        adicionar(screen);
        // Adding resets the picture to the built-in one, so the third add, with nothing picked,
        // posts the placeholder again.
        QCOMPARE(screen->state()->imagem, CategoryPicture::placeholderBase64());
        QTRY_COMPARE(topDialog(ui.navigator), new_cateState::kCriada);
        ui.navigator->pop();
        screen->state()->nome.setText(QStringLiteral("SALGADOS"));
        adicionar(screen);
        QTRY_COMPARE(bodies(m_sim, QStringLiteral("func_PostCategorias")).size(), 3);
        QTRY_COMPARE(screen->gridModel()->rowCount(), 13);
        const QStringList posted = bodies(m_sim, QStringLiteral("func_PostCategorias"));
        QCOMPARE(posted[0], row(QStringLiteral("FESTAS"), CategoryPicture::placeholderBase64()));
        QCOMPARE(posted[1], row(QStringLiteral("BOLOS"), m_pickedBase64));
        QCOMPARE(posted[2], row(QStringLiteral("SALGADOS"), CategoryPicture::placeholderBase64()));
    }

    void emptyNameSendsNothing()
    {
        UiFixture ui;
        new_cate *screen = open(ui);
        adicionar(screen);
        QCOMPARE(topDialog(ui.navigator), new_cateState::kInformeNome);
        // Waits a little so a late post would show; the empty name must have sent nothing.
        QTest::qWait(50);
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_PostCategorias")).empty());
    }

    void pickerCancelAndUnreadableFileChangeNothing()
    {
        UiFixture ui;
        new_cate *screen = open(ui);
        catalogtest::pickerAnswers(m_picked);
        // A good pick, then a cancel that leaves it in place, then an unreadable file that raises
        // kNaoAbriu. Neither of the last two changes imagem or arquivo.
        screen->state()->getImageGallery();
        QTRY_COMPARE(screen->state()->imagem, m_pickedBase64);
        catalogtest::pickerAnswers(std::nullopt);
        screen->state()->getImageGallery();
        QTest::qWait(20);
        QCOMPARE(screen->state()->imagem, m_pickedBase64);
        catalogtest::pickerAnswers(m_text);
        screen->state()->getImageGallery();
        QTRY_COMPARE(topDialog(ui.navigator), CategoryPicture::kNaoAbriu);
        QCOMPARE(screen->state()->imagem, m_pickedBase64);
        QCOMPARE(screen->state()->arquivo, std::optional<QString>(m_picked));
    }

    // A refused or failed add says so, and the grid still reloads: the add may have landed.
    void failedAddShowsFailure_data()
    {
        QTest::addColumn<StoreSimFault>("fault");
        // A refusal message, an HTML page, an empty result array and a dropped connection all
        // count as a failed add, and each still triggers one reload.
        QTest::newRow("refused") << catalogtest::answering(R"({"result":["Nome repetido"]})");
        QTest::newRow("html") << catalogtest::answering("<html>erro</html>");
        QTest::newRow("empty result") << catalogtest::answering(R"({"result":[]})");
        QTest::newRow("dropped") << catalogtest::dropping();
    }

    void failedAddShowsFailure()
    {
        QFETCH(StoreSimFault, fault);
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostCategorias"), fault));
        UiFixture ui;
        new_cate *screen = open(ui);
        screen->state()->nome.setText(QStringLiteral("X"));
        adicionar(screen);
        QTRY_COMPARE(topDialog(ui.navigator), new_cateState::kFalhaCriar);
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetCategorias")).size(), size_t(1));
    }

    void renameWithoutPicturePostsNull()
    {
        UiFixture ui;
        new_cate *screen = open(ui);
        // Row 8 is SAZONAIS, which has no picture.
        AltCate *page = openEdit(ui, screen, 8);
        QCOMPARE(page->state()->categoria.descricao, QStringLiteral("SAZONAIS"));
        configtest::shot(ui.window.get(), QStringLiteral("alt_cate_sem_foto"));
        page->state()->nome.setText(QStringLiteral("VERÃO"));
        page->findChild<QPushButton *>(QStringLiteral("alterar"))->click();
        // Waits for a dialog route on top; the conditional covers a moment with no route on top at
        // all.
        QTRY_COMPARE(ui.navigator->topRoute() ? ui.navigator->topRoute()->kind : platform::ui::RouteKind::Page,
                     platform::ui::RouteKind::Dialog);
        QCOMPARE(topDialog(ui.navigator), new_cateState::kAlterada);
        // With no picture, IMAGEM_BASE64 is posted as null, alongside the category's own code and
        // ORDEM, "9".
        QCOMPARE(bodies(m_sim, QStringLiteral("func_PostCategorias")),
                 QStringList{QString::fromUtf8("[{\"COD_CATEGORIA\":\"9\",\"DESCRICAO\":\"VERÃO\",\"IMAGEM_BASE64\":null,"
                                               "\"CHK_ATIVO\":\"T\",\"ORDEM\":\"9\"}]")});
        // The reload brings the new name into the shared category list.
        QTRY_COMPARE((*CategoryRepository::cats)[8]->descricao, QString::fromUtf8("VERÃO"));
        QCOMPARE(requestsOf(m_sim, QStringLiteral("func_GetCategorias")).size(), size_t(1));
    }

    void inactiveCategoryOpensSwitchedOff()
    {
        UiFixture ui;
        new_cate *screen = open(ui);
        // Row 9 is inactive, so its switch opens unchecked.
        AltCate *page = openEdit(ui, screen, 9);
        auto *toggle = page->findChild<config_layout::SettingsSwitch *>(QStringLiteral("ativoSwitch"));
        QVERIFY(!toggle->isChecked());
        configtest::shot(ui.window.get(), QStringLiteral("alt_cate_com_foto"));
        toggle->click();
        QVERIFY(page->state()->ativo);
        // Switching it on makes the row built for the post carry CHK_ATIVO "T".
        QCOMPARE(QString::fromStdString(page->state()->linha()["CHK_ATIVO"].get<std::string>()), QStringLiteral("T"));
        // Cancel sends nothing and reloads.
        page->findChild<QPushButton *>(QStringLiteral("cancelar"))->click();
        QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("new_cate"));
        QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetCategorias")).size(), size_t(1));
        QVERIFY(requestsOf(m_sim, QStringLiteral("func_PostCategorias")).empty());
    }

    // Refusal, HTML and dropped connection, each applied to the change's post.
    void refusedChangeKeepsScreenAndPicture_data()
    {
        QTest::addColumn<StoreSimFault>("fault");
        QTest::newRow("refused") << catalogtest::answering(R"({"result":["Erro"]})");
        QTest::newRow("html") << catalogtest::answering("<html/>");
        QTest::newRow("dropped") << catalogtest::dropping();
    }

    void refusedChangeKeepsScreenAndPicture()
    {
        QFETCH(StoreSimFault, fault);
        QVERIFY(m_sim.setFault(QStringLiteral("func_PostCategorias"), fault));
        UiFixture ui;
        new_cate *screen = open(ui);
        AltCate *page = openEdit(ui, screen, 0);
        catalogtest::pickerAnswers(m_picked);
        // Picks the file through the edit screen's own picker.
        page->state()->getAlterImage();
        QTRY_VERIFY(page->state()->arquivo.has_value());
        page->findChild<QPushButton *>(QStringLiteral("alterar"))->click();
        QTRY_COMPARE(topDialog(ui.navigator), AltCateState::kFalha);
        ui.navigator->pop();
        // After a failed change the edit screen stays open, and the picked picture is still set
        // for the retry.
        QCOMPARE(ui.navigator->topRoute()->name, QStringLiteral("AltCate"));
        QVERIFY(m_sim.clearFaults());
        page->findChild<QPushButton *>(QStringLiteral("alterar"))->click();
        QTRY_COMPARE(topDialog(ui.navigator), new_cateState::kAlterada);
        const QStringList posted = bodies(m_sim, QStringLiteral("func_PostCategorias"));
        // (A dropped connection may have the network layer send the first post twice.)
        QVERIFY(posted.size() >= 2);
        QVERIFY(posted.back().contains(m_pickedBase64));
        // After the successful retry, the reload stores the picked picture on category 0.
        QTRY_VERIFY((*CategoryRepository::cats)[0]->imagemBase64 == std::optional<QString>(m_pickedBase64));
    }

    // A reload that fails leaves the categories the order screens show.
    void failedReloadKeepsCategories()
    {
        // Every category reload is dropped in this test.
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), catalogtest::dropping()));
        UiFixture ui;
        new_cate *screen = open(ui);
        const auto before = CategoryRepository::cats.snapshot();
        // The product screen's strip redraws on this signal: it must not hear of the failure.
        QSignalSpy swaps(&CategoryRepository::cats, &SnapshotSignals::changed);
        screen->state()->attPg();
        // The reloading flag is set at once when attPg starts, and cleared once the dropped
        // request ends.
        QVERIFY(screen->state()->recarregando);
        QTRY_VERIFY(!screen->state()->recarregando);
        QCOMPARE(CategoryRepository::cats.snapshot(), before);
        QCOMPARE(swaps.size(), 0);
        // The grid keeps the 10 categories it already had.
        QCOMPARE(screen->gridModel()->rowCount(), 10);
    }

    // A closed screen's reload is aborted, not left holding a connection.
    void closedScreenAbortsItsReload()
    {
        StoreSimFault hang;
        // The simulator accepts the category request but never answers it.
        hang.hang = true;
        QVERIFY(m_sim.setFault(QStringLiteral("func_GetCategorias"), hang));
        {
            // The fixture and screen are destroyed at the end of this block, once the hung request
            // has reached the simulator.
            UiFixture ui;
            new_cate *screen = open(ui);
            screen->state()->attPg();
            QTRY_COMPARE(requestsOf(m_sim, QStringLiteral("func_GetCategorias")).size(), size_t(1));
        }
        QVERIFY(m_sim.clearFaults());
        // Six hung connections would block the seventh read; all of these go through.
        for (int i = 0; i < 7; ++i)
            catalogtest::loadCats();
        // All seven loads complete and the list holds the 10 categories again.
        QCOMPARE(CategoryRepository::cats->size(), size_t(10));
    }

private:
    new_cate *open(UiFixture &ui)
    {
        auto *screen = new new_cate;
        // Unlike connect_prod's open, nothing waits here; the tests use QTRY where they need the
        // load.
        ui.navigator->push({QStringLiteral("new_cate"), screen, platform::ui::RouteKind::Page, false});
        return screen;
    }

    AltCate *openEdit(UiFixture &ui, new_cate *screen, int row)
    {
        // Moves the fixture's clock forward before the tap.
        ui.clock.advance(700);
        catalogtest::tapTile(screen->grid(), row);
        // QTRY_COMPARE leaves its enclosing function with a plain return on failure, so it is
        // wrapped in a void lambda. On failure the cast below may yield null while the failure
        // stays recorded.
        [&] { QTRY_COMPARE(ui.navigator->topRoute()->name, QStringLiteral("AltCate")); }();
        return qobject_cast<AltCate *>(ui.navigator->topRoute()->page);
    }

    static void adicionar(new_cate *screen) { screen->findChild<QPushButton *>(QStringLiteral("adicionar"))->click(); }

    QTemporaryDir m_support;
    // Holds the picture and text files made in initTestCase, for the whole test case.
    QTemporaryDir m_files;
    // Path of the picture to pick; m_pickedBase64 is its expected base64.
    QString m_picked;
    QString m_pickedBase64;
    QString m_text;
    StoreSimFixture m_sim;
};

QTEST_MAIN(TestNewCate)
#include "tst_new_cate.moc"

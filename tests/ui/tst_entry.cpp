// The two entry points of the application library, called the way the host's engine calls them.

#include <engine/entry.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

extern "C" int quillo_entry_main(const engine::EntryContext *context);
extern "C" int quillo_entry_secondScreenMain(const engine::EntryContext *context);

class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusesAContextWithoutView();
    void mainShowsTheStartupScreenFirst();
    void picturesComeFromTheEnginesAssetsFolder_data();
    void picturesComeFromTheEnginesAssetsFolder();
    void secondScreenMainShowsOnlyTheCustomerPage();

private:
    QTemporaryDir m_documents;
};

void TestEntry::initTestCase()
{
    QVERIFY(m_documents.isValid());
    qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
    qputenv("QUILLO_APP_SUPPORT_DIR", m_documents.path().toUtf8());
}

void TestEntry::cleanup()
{
    // A navigator that goes with its view tells its routes' waiters from the event loop: let them
    // end with the test that made them, instead of being dropped, unfinished, at exit.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void TestEntry::refusesAContextWithoutView()
{
    engine::EntryContext context;
    QCOMPARE(quillo_entry_main(&context), 1);
    QCOMPARE(quillo_entry_secondScreenMain(&context), 1);
    QCOMPARE(quillo_entry_main(nullptr), 1);
}

void TestEntry::mainShowsTheStartupScreenFirst()
{
    QWidget view;
    view.resize(1280, 799);
    engine::EntryContext context;
    context.view = &view;
    QCOMPARE(quillo_entry_main(&context), 0);
    view.show();

    auto *root = view.findChild<QWidget *>(QStringLiteral("MyApp"));
    QVERIFY(root);
    QCOMPARE(root->windowTitle(), QStringLiteral("Quillo"));
    auto *navigator = root->findChild<QWidget *>(QStringLiteral("rootNavigator"));
    QVERIFY(navigator);
    // The navigator's only page is the start-up screen.
    QWidgetList pages;
    for (QObject *child : navigator->children()) {
        if (auto *w = qobject_cast<QWidget *>(child))
            pages << w;
    }
    QCOMPARE(pages.size(), 1);
    QCOMPARE(QByteArray(pages[0]->metaObject()->className()), QByteArray("SplashScreen"));
    QVERIFY(root->findChild<QWidget *>(QStringLiteral("messageBar")));
}

void TestEntry::picturesComeFromTheEnginesAssetsFolder_data()
{
    QTest::addColumn<bool>("withPictures");
    QTest::newRow("the bundled folder") << true;
    QTest::newRow("a folder without them") << false;
}

void TestEntry::picturesComeFromTheEnginesAssetsFolder()
{
    // Only the folder the engine names counts: no environment variable, no source tree.
    QFETCH(bool, withPictures);
    QTemporaryDir empty;
    QWidget view;
    view.resize(1280, 799);
    engine::EntryContext context;
    context.view = &view;
    context.assetsPath = withPictures ? QStringLiteral(QUILLO_SOURCE_ASSETS_DIR) : empty.path();
    QCOMPARE(quillo_entry_main(&context), 0);
    // The logo comes with the card, once the start-up's first request is out (or it stopped).
    QLabel *logo = nullptr;
    QTRY_VERIFY((logo = view.findChild<QLabel *>(QStringLiteral("logoQuillo"))));
    QCOMPARE(!logo->pixmap().isNull(), withPictures);
}

void TestEntry::secondScreenMainShowsOnlyTheCustomerPage()
{
    QWidget view;
    engine::EntryContext context;
    context.view = &view;
    QCOMPARE(quillo_entry_secondScreenMain(&context), 0);
    QVERIFY(view.findChild<QWidget *>(QStringLiteral("SecondScreenApp")));
    QVERIFY(!view.findChild<QWidget *>(QStringLiteral("MyApp")));
}

QTEST_MAIN(TestEntry)
#include "tst_entry.moc"

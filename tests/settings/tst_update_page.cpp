// The update page against the simulator's stand-in of the maker's version service: the demo's
// newer version with the way to the store page, the answers that are errors, the 10-second
// time-out on the manual clock, and the store page handed to the browser.

#include "ui_test_support.h"

#include "Screens/update_app_page.h"
#include "data_test_support.h"
#include "platform/errors.h"
#include "platform/ui/message_bar_host.h"
#include "platform/ui/url_opener.h"
#include "storesimfixture.h"
#include "utils/app_version_info.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads what a named label presents through its accessible name rather than its visible text; a
// label that is not found gives an empty string, so a comparison fails plainly instead of
// dereferencing null.
QString shown(UpdateAppPage *page, const char *name)
{
    auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->accessibleName() : QString();
}

// Finds the portal button still in use: a button whose "dying" property is true is skipped, so one
// on its way out that still waits for its deferred delete is never the one clicked.
QPushButton *portalButton(UpdateAppPage *page)
{
    for (QPushButton *button : page->findChildren<QPushButton *>(QStringLiteral("portalButton"))) {
        if (!button->property("dying").toBool())
            return button;
    }
    // Null when no live button exists; the tests that click the result directly expect the page to
    // be offering an update.
    return nullptr;
}

} // namespace

// Drives the update page against the store simulator, with the own version, the URL opener and the
// portal host swapped per test, so each check sees only its own requests and opened links.
class TestUpdatePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The simulator must be running before its address goes into the environment, and both
        // variables are set here before any page is built.
        QVERIFY(testsupport::startIsolated(m_support, m_sim));
        qputenv("QUILLO_VERSION_SERVICE_HOST", m_sim.address().toUtf8());
        qputenv("QUILLO_UPDATE_PORTAL_HOST", "loja.example");
    }

    void init()
    {
        // Resets the simulator before every test, so faults and the request log from the previous
        // test do not leak; the own version 1.0.0 with build 1 is what the page shows as 1.0.0.1.
        QVERIFY(m_sim.reset());
        AppVersionInfo::setSource([] { return AppVersion{QStringLiteral("1.0.0"), QStringLiteral("1")}; });
        m_opened.clear();
        m_openerAnswer = true;
        // The opener records each URL and answers with m_openerAnswer, so a test makes the browser
        // refuse by setting that flag to false before the click.
        platform::ui::UrlOpener::setOpener([this](const QUrl &url) {
            m_opened << url;
            return m_openerAnswer;
        });
    }

    void cleanupTestCase()
    {
        // Requests given up after their time-out still wait on the simulator's open sockets:
        // stopping it ends them, so nothing is left pending when the test exits.
        m_sim.stop();
        QTest::qWait(200);
    }

    void cleanup()
    {
        // Empty functions take both hooks out again, so nothing that captures this object outlives
        // the test that set it.
        AppVersionInfo::setSource({});
        platform::ui::UrlOpener::setOpener({});
    }

    void demoOffersTheNewerVersion()
    {
        UiFixture ui;
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        QVERIFY(page->checking());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("checkingIndicator")));
        QTRY_VERIFY(!page->checking());
        QCOMPARE(page->currentVersion(), QStringLiteral("1.0.0.1"));
        QCOMPARE(page->availableVersion(), QStringLiteral("1.0.1.0"));
        QVERIFY(page->updateAvailable());
        // Runs pending deferred deletes so labels replaced when the answer came are gone and
        // findChild sees only the current ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(shown(page, "availableVersion"), QStringLiteral("1.0.1.0"));

        // Exactly one GET to the version path; no header may be Authorization in any letter case,
        // as the compare ignores case.
        const auto log = m_sim.requests();
        QCOMPARE(int(log.size()), 1);
        QCOMPARE(QString::fromStdString(log[0]["method"].get<std::string>()), QStringLiteral("GET"));
        QCOMPARE(QString::fromStdString(log[0]["path"].get<std::string>()), QStringLiteral("/getdadosfuncao/torvaversaoapp/ZKN"));
        for (const auto &header : log[0]["headers"])
            QVERIFY(QString::fromStdString(header[0].get<std::string>()).compare(QLatin1String("authorization"), Qt::CaseInsensitive) != 0);

        portalButton(page)->click();
        // The link is https on the host from QUILLO_UPDATE_PORTAL_HOST, with a fixed path and
        // query, and it is handed to the opener exactly once.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://loja.example/AppDetail?slug=quillo"))}));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("update");
        QTest::newRow("ZKN only") << 200 << QByteArray("application/json") << QByteArray(R"([{"VERSAO":"ZKN"}])") << "ZKN" << false;
        QTest::newRow("text with line break") << 200 << QByteArray("text/plain") << QByteArray("1.1.0\n") << "1.1.0" << true;
        QTest::newRow("empty array") << 200 << QByteArray("application/json") << QByteArray("[]") << "[]" << false;
        QTest::newRow("same version") << 200 << QByteArray("application/json") << QByteArray(R"([{"APP":"ZKN","VERSAO":"1.0.0.1"}])") << "1.0.0.1" << false;
        QTest::newRow("server error") << 500 << QByteArray("text/html") << QByteArray("<html>erro</html>") << "Erro ao buscar" << false;
        QTest::newRow("broken json") << 200 << QByteArray("application/json") << QByteArray("[{") << "Erro ao buscar" << false;
        QTest::newRow("accepted, no version") << 202 << QByteArray("text/plain") << QByteArray("") << "0.0.0.0" << false;
        QTest::newRow("a page in place of the version") << 200 << QByteArray("text/html") << QByteArray("<b>x</b>") << "<b>x</b>" << false;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, available);
        QFETCH(bool, update);
        StoreSimFault fault;
        fault.status = status;
        fault.body = body;
        fault.contentType = contentType;
        // The fault is tied to the torvaversaoapp function, the segment seen in the request path.
        QVERIFY(m_sim.setFault(QStringLiteral("torvaversaoapp"), fault));
        UiFixture ui;
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(!page->checking());
        QCOMPARE(page->availableVersion(), available);
        QCOMPARE(page->updateAvailable(), update);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The up-to-date label is there exactly when no update is offered.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("upToDate")) != nullptr, !update);
        // The service's text is shown as the characters it holds, never as markup.
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            // Every label that holds the available text must be plain text, so the "<b>x</b>" row
            // shows its tags as characters.
            if (label->text().contains(available))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    void hungServiceTimesOutAfterTenSeconds()
    {
        StoreSimFault hang;
        hang.hang = true;
        QVERIFY(m_sim.setFault(QStringLiteral("torvaversaoapp"), hang));
        UiFixture ui;
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        // Waiting for the request to reach the simulator first makes the clock advances below
        // count from a check that is really in flight.
        QTRY_COMPARE(int(m_sim.requests().size()), 1);
        ui.clock.advance(9999);
        // Lets anything due at 9999 ms run before the check, so a time-out that fires one
        // millisecond early would be caught.
        QCoreApplication::processEvents();
        QVERIFY(page->checking());
        ui.clock.advance(1);
        QTRY_VERIFY(!page->checking());
        QCOMPARE(page->availableVersion(), QStringLiteral("Erro ao buscar"));
    }

    void unreadableOwnVersion()
    {
        AppVersionInfo::setSource([]() -> AppVersion { throw platform::AppError(QStringLiteral("sem versão")); });
        UiFixture ui;
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(!page->checking());
        QCOMPARE(page->availableVersion(), QStringLiteral("Erro ao buscar"));
        QCOMPARE(page->currentVersion(), QStringLiteral("0.0.0.0"));
        QCOMPARE(int(m_sim.requests().size()), 0);
    }

    // An update found earlier survives a failed recheck: the available text becomes the error, yet
    // updateAvailable stays true and the portal button remains.
    void portalStaysAfterAFailedRecheck()
    {
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(!page->checking());
        QVERIFY(page->updateAvailable());

        StoreSimFault fault;
        fault.status = 500;
        fault.body = QByteArray("erro");
        // The fault is set only after the first answer, so it applies to the recheck alone.
        QVERIFY(m_sim.setFault(QStringLiteral("torvaversaoapp"), fault));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page->findChild<QPushButton *>(QStringLiteral("checkAgain"))->click();
        QVERIFY(page->checking());
        QTRY_VERIFY(!page->checking());
        QCOMPARE(page->availableVersion(), QStringLiteral("Erro ao buscar"));
        QVERIFY(page->updateAvailable());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(portalButton(page));

        // The browser refuses: the bar says so.
        m_openerAnswer = false;
        // The refused open still reaches the opener once, and the message bar reports the failure.
        portalButton(page)->click();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(messages->currentText(), QString::fromUtf8("Não foi possível abrir o link de atualização."));
    }

    void portalSettingThatIsNoHostOpensNothing()
    {
        // A host setting carrying a path and a query is refused: nothing reaches the opener and
        // the bar shows the same failure. The setting is put back at the end so later tests see
        // the normal host.
        qputenv("QUILLO_UPDATE_PORTAL_HOST", "loja.example/../x?");
        UiFixture ui;
        auto *messages = new platform::ui::MessageBarHost(ui.window.get());
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        QTRY_VERIFY(!page->checking());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        portalButton(page)->click();
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(messages->currentText(), QString::fromUtf8("Não foi possível abrir o link de atualização."));
        qputenv("QUILLO_UPDATE_PORTAL_HOST", "loja.example");
    }

    // Each state as the page draws it, checked on the picture itself: what is on the page, whole,
    // centred and in its colours, and nothing of the other states.
    void screenshots_data()
    {
        // Row tags double as the PNG file names; available is the expected available-version text,
        // empty while checking.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("available");
        QTest::newRow("update-checking-1280x799") << "checking" << QSize(1280, 799) << "";
        QTest::newRow("update-available-1280x799") << "update" << QSize(1280, 799) << "1.0.1.0";
        QTest::newRow("update-available-800x480") << "update" << QSize(800, 480) << "1.0.1.0";
        QTest::newRow("update-current-1280x799") << "current" << QSize(1280, 799) << "1.0.0.1";
        QTest::newRow("update-error-1280x799") << "error" << QSize(1280, 799) << "Erro ao buscar";
    }

    void screenshots()
    {
        QFETCH(QString, state);
        QFETCH(QSize, size);
        QFETCH(QString, available);
        StoreSimFault fault;
        // Checking hangs the request, current answers with the own version, error answers 500; the
        // update state keeps the simulator's default answer, so no fault is set for it.
        if (state == QLatin1String("checking"))
            fault.hang = true;
        if (state == QLatin1String("current"))
            fault.body = QByteArray(R"([{"APP":"ZKN","VERSAO":"1.0.0.1"}])");
        if (state == QLatin1String("error")) {
            fault.status = 500;
            fault.body = QByteArray("erro");
        }
        if (state != QLatin1String("update"))
            QVERIFY(m_sim.setFault(QStringLiteral("torvaversaoapp"), fault));
        UiFixture ui;
        ui.window->resize(size);
        auto *page = new UpdateAppPage;
        watch(Navigation::slidePush(ui.home, page));
        // In the checking state the test waits only for the request to arrive, since the page does
        // not finish on its own.
        if (state == QLatin1String("checking"))
            QTRY_COMPARE(int(m_sim.requests().size()), 1);
        else
            QTRY_VERIFY(!page->checking());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QImage picture = ui.window->grab().toImage();
        QDir().mkpath(QStringLiteral(QUILLO_SHOTS_DIR));
        QVERIFY(picture.save(QStringLiteral(QUILLO_SHOTS_DIR "/") + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));

        const QRect window(QPoint(0, 0), size);
        const auto placed = [&](const QWidget *widget) {
            // Maps the widget's corner into window coordinates and clips it to the picture in
            // logical pixels, dividing by the device pixel ratio, so a widget reaching past the
            // edge comes out smaller than its own size.
            return QRect(widget->mapTo(ui.window.get(), QPoint(0, 0)), widget->size()) & QRect(QPoint(), picture.size() / picture.devicePixelRatio());
        };
        // Returns the first visible, not dying widget with that object name, or null.
        const auto live = [&](const char *name) -> QWidget * {
            for (QWidget *widget : page->findChildren<QWidget *>(QString::fromLatin1(name)))
                if (widget->isVisible() && !widget->property("dying").toBool())
                    return widget;
            return nullptr;
        };
        // Whole on the page and centred across it.
        const auto centred = [&](const QWidget *widget) {
            const QRect at = placed(widget);
            // Whole means inside the window at full size; centred means the centre x is within 2
            // px of half the width, e.g. 398 to 402 at a width of 800.
            QVERIFY2(window.contains(at) && at.size() == widget->size(), qPrintable(QTest::currentDataTag()));
            QVERIFY2(qAbs(at.center().x() - size.width() / 2) <= 2, qPrintable(QString::number(at.center().x())));
        };
        // Scales a logical point to device pixels before reading the grabbed image.
        const auto colourAt = [&](const QPoint &point) { return picture.pixelColor(point * picture.devicePixelRatio()); };

        if (state == QLatin1String("checking")) {
            QWidget *busy = live("checkingIndicator");
            QVERIFY(busy);
            centred(busy);
            QVERIFY(!live("currentVersion") && !live("availableVersion") && !live("portalButton") && !live("checkAgain"));
            // Moves the clock past the ten-second time-out so the hung check ends before the test
            // returns.
            ui.clock.advance(10000);
            return;
        }
        QVERIFY(!live("checkingIndicator"));
        QCOMPARE(shown(page, "currentVersion"), QStringLiteral("1.0.0.1"));
        QCOMPARE(shown(page, "availableVersion"), available);
        // The refresh icon beside "Verificar novamente", not a glyph in its text.
        auto *again = qobject_cast<QPushButton *>(live("checkAgain"));
        QVERIFY(again);
        centred(again);
        QCOMPARE(again->text(), QString::fromUtf8("Verificar novamente"));
        QVERIFY(!again->icon().isNull());

        auto *portal = qobject_cast<QPushButton *>(live("portalButton"));
        auto *upToDate = qobject_cast<QLabel *>(live("upToDate"));
        if (state == QLatin1String("update")) {
            QVERIFY(portal && !upToDate);
            centred(portal);
            QCOMPARE(portal->text(), QStringLiteral("ACESSAR PORTAL"));
            QVERIFY(!portal->icon().isNull());
            QCOMPARE(portal->size(), QSize(250, 55));
            // Blue with white text and its white icon left of the text, above "Verificar novamente".
            const QRect at = placed(portal);
            // Samples 20 px right and 8 px down inside the button, away from the centred text, for
            // the fill colour.
            QCOMPARE(colourAt(at.topLeft() + QPoint(20, 8)), QColor(0x19, 0x76, 0xd2));
            // Left edge of the centred text: centre minus half its advance. The scan covers the
            // strip from 8 px inside the left edge up to there, inset 10 px top and bottom, where
            // only the icon can draw, and needs more than 20 pixels with lightness above 230.
            const int textLeft = at.center().x() - portal->fontMetrics().horizontalAdvance(portal->text()) / 2;
            int white = 0;
            for (int x = at.left() + 8; x < textLeft; ++x)
                for (int y = at.top() + 10; y < at.bottom() - 10; ++y)
                    white += colourAt(QPoint(x, y)).lightness() > 230;
            QVERIFY2(white > 20, qPrintable(QString::number(white)));
            // The portal button must end above the top of the recheck button.
            QVERIFY(at.bottom() < placed(again).top());
        } else {
            // No update known, found now or before: also after a failed check.
            QVERIFY(!portal && upToDate);
            centred(upToDate);
            QCOMPARE(upToDate->text(), QString::fromUtf8("Seu aplicativo já está atualizado!"));
            // In green.
            const QRect at = placed(upToDate);
            int green = 0;
            // Counts pixels whose green exceeds both red and blue by more than 40; more than 50 of
            // them mean the text is drawn in green.
            for (int x = at.left(); x <= at.right(); ++x)
                for (int y = at.top(); y <= at.bottom(); ++y) {
                    const QColor c = colourAt(QPoint(x, y));
                    green += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
                }
            QVERIFY2(green > 50, qPrintable(QString::number(green)));
        }
    }

private:
    QTemporaryDir m_support;
    StoreSimFixture m_sim;
    // Every URL handed to the opener during the current test; cleared in init.
    QList<QUrl> m_opened;
    // What the opener returns; init sets it back to true so each test starts with a browser that
    // accepts.
    bool m_openerAnswer = true;
};

QTEST_MAIN(TestUpdatePage)
#include "tst_update_page.moc"

// What an answer of the version service announces, how a version is shown, when it is newer,
// and where the service and the store page are.

#include "platform/preferences.h"
#include "utils/app_update.h"

#include <QTemporaryDir>
#include <QTest>

using app_update::Outcome;

// Needed so Outcome can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(app_update::Outcome)

class TestAppUpdate : public QObject
{
    Q_OBJECT

private slots:
    // The support folder must be set before reload, so Preferences reads and writes in the
    // temporary folder. addresses writes there.
    void initTestCase()
    {
        qputenv("QUILLO_APP_SUPPORT_DIR", m_support.path().toUtf8());
        platform::Preferences::instance().reload();
    }

    // The rows expect the text to come from the first row of an array, or from the object itself.
    // It is the first value with a digit in key order, else the first value, else the VERSAO
    // value. Plain text is trimmed, and other text is kept as is.
    void announcement_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text");
        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("row: first digit value not ZKN") << 200 << json << R"([{"APP":"ZKN","VERSAO":"1.0.9.2"}])" << Outcome::Announced << "1.0.9.2";
        QTest::newRow("row: values in key order") << 200 << json << R"([{"B":"x","A":"2.0","VERSAO":"1.0"}])" << Outcome::Announced << "2.0";
        QTest::newRow("row: only VERSAO ZKN") << 200 << json << R"([{"VERSAO":"ZKN"}])" << Outcome::Announced << "ZKN";
        QTest::newRow("row: no VERSAO, first value") << 200 << json << R"([{"APP":"ZKN","X":"abc"}])" << Outcome::Announced << "ZKN";
        QTest::newRow("row: number as written") << 200 << json << R"([{"APP":"ZKN","V":10010}])" << Outcome::Announced << "10010";
        QTest::newRow("object VERSAO") << 200 << json << R"({"APP":"ZKN","VERSAO":"3.1"})" << Outcome::Announced << "3.1";
        QTest::newRow("object first value") << 200 << json << R"({"V":"3.2","W":"1"})" << Outcome::Announced << "3.2";
        // An empty array still counts as Announced, with the raw body "[]" as its text.
        QTest::newRow("empty array") << 200 << json << "[]" << Outcome::Announced << "[]";
        QTest::newRow("json number") << 200 << json << " 105 " << Outcome::Announced << "105";
        QTest::newRow("plain text with line break") << 200 << QByteArray("text/plain") << "1.1.0\r\n" << Outcome::Announced << "1.1.0";
        QTest::newRow("html page is text") << 200 << QByteArray("text/html") << "<html>1.2</html>" << Outcome::Announced << "<html>1.2</html>";
        QTest::newRow("json media type variant") << 200 << QByteArray("application/vnd.api+json") << R"({"VERSAO":"4"})" << Outcome::Announced << "4";
        // Broken JSON and a first element that is not an object fail. Any 2xx other than 200 is
        // Unchanged, and other statuses fail whatever the body says.
        QTest::newRow("broken json") << 200 << json << "[{" << Outcome::Failed << "";
        QTest::newRow("first element not a map") << 200 << json << R"(["1.0"])" << Outcome::Failed << "";
        QTest::newRow("other 2xx") << 204 << json << "" << Outcome::Unchanged << "";
        QTest::newRow("server error") << 500 << json << R"([{"VERSAO":"9"}])" << Outcome::Failed << "";
        QTest::newRow("redirect") << 301 << QByteArray("text/html") << "moved" << Outcome::Failed << "";
    }

    void announcement()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, body);
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        // The function is pure: it takes the status, the content type and the body, with no
        // network involved.
        const auto announced = app_update::announcementFrom(status, contentType, body);
        QCOMPARE(announced.outcome, outcome);
        // The text is checked only for Announced, since the other outcomes carry none.
        if (outcome == Outcome::Announced)
            QCOMPARE(announced.text, text);
    }

    // A bare run of digits is spread one digit per part for the first three, with the rest as the
    // last part, so 12345 becomes 1.2.3.45. Fewer parts are padded with zeros, so "7" becomes
    // 7.0.0.0. Dotted text stays, and text without digits stays unchanged.
    void formatting_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1234") << "1234" << "1.2.3.4";
        QTest::newRow("12345") << "12345" << "1.2.3.45";
        QTest::newRow("ver 12") << "ver 12" << "1.2.0.0";
        QTest::newRow("7") << "7" << "7.0.0.0";
        QTest::newRow("dotted stays") << "1.0.7.23" << "1.0.7.23";
        QTest::newRow("short dotted stays") << "1.1.0" << "1.1.0";
        QTest::newRow("no digits") << "ZKN" << "ZKN";
        QTest::newRow("empty array text") << "[]" << "[]";
        QTest::newRow("v-prefixed dotted") << "v1.2" << "1.2.0.0";
    }

    void formatting()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(app_update::formatVersionWithDots(version), shown);
    }

    void comparison_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.0.8 over 1.0.7.23") << "1.0.7.23" << "1.0.8" << true;
        QTest::newRow("1.0.7.3 over 1.0.7.23, padded") << "1.0.7.23" << "1.0.7.3" << true;
        QTest::newRow("same") << "1.0.7.23" << "1.0.7.23" << false;
        QTest::newRow("demo") << "1.0.0.1" << "1.0.1.0" << true;
        QTest::newRow("1.10.0 over 1.9.0") << "1.9.0" << "1.10.0" << true;
        QTest::newRow("no downgrade to 1.9.0") << "1.10.0.5" << "1.9.0" << false;
        QTest::newRow("older") << "2.0.0.0" << "1.9.9.9" << false;
        QTest::newRow("missing parts count 0") << "1.2" << "1.2.0.1" << true;
        QTest::newRow("lone run splits") << "1.0.7.23" << "10724" << true;
        // With no digits to read, the announcement is never newer.
        QTest::newRow("no digits announced") << "1.0.0.1" << "ZKN" << false;
        QTest::newRow("empty array") << "1.0.0.1" << "[]" << false;
        // A 20-digit part does not fit a 64-bit integer, whose largest value has 19 digits, so the
        // announcement is not taken as newer. The 18-digit part below fits and counts.
        QTest::newRow("20-digit part") << "1.0.0.1" << "1.0.0.99999999999999999999" << false;
        QTest::newRow("20-digit major") << "1.0.0.1" << "99999999999999999999.0" << false;
        QTest::newRow("long but fits") << "1.0.0.1" << "1.0.0.999999999999999999" << true;
    }

    void comparison()
    {
        QFETCH(QString, current);
        QFETCH(QString, announced);
        QFETCH(bool, newer);
        QCOMPARE(app_update::compareAsIntegers(current, announced), newer);
    }

    // The defaults apply when nothing is set, a stored preference replaces a default host, and an
    // environment variable replaces the preference.
    void addresses()
    {
        qunsetenv("QUILLO_VERSION_SERVICE_HOST");
        qunsetenv("QUILLO_UPDATE_PORTAL_HOST");
        platform::Preferences::instance().remove(QStringLiteral("version_service_host"));
        platform::Preferences::instance().remove(QStringLiteral("update_portal_host"));
        QCOMPARE(app_update::versionServiceUrl().toString(), QStringLiteral("http://versoes.quillo.invalid/getdadosfuncao/torvaversaoapp/ZKN"));
        QCOMPARE(app_update::updatePortalUrl().toString(), QStringLiteral("https://loja.quillo.invalid/AppDetail?slug=quillo"));

        // The service keeps http and the portal keeps https, whichever host they are given.
        platform::Preferences::instance().setString(QStringLiteral("version_service_host"), QStringLiteral("versoes.example:8080"));
        platform::Preferences::instance().setString(QStringLiteral("update_portal_host"), QStringLiteral("loja.example"));
        QCOMPARE(app_update::versionServiceUrl().toString(), QStringLiteral("http://versoes.example:8080/getdadosfuncao/torvaversaoapp/ZKN"));
        QCOMPARE(app_update::updatePortalUrl().toString(), QStringLiteral("https://loja.example/AppDetail?slug=quillo"));

        qputenv("QUILLO_VERSION_SERVICE_HOST", "127.0.0.1:8081");
        QCOMPARE(app_update::versionServiceUrl().toString(), QStringLiteral("http://127.0.0.1:8081/getdadosfuncao/torvaversaoapp/ZKN"));

        // A setting that is not a host does not become some other address.
        qputenv("QUILLO_UPDATE_PORTAL_HOST", "evil.example/x?y=");
        QVERIFY(!app_update::isOpenablePortal(app_update::updatePortalUrl()));
        qputenv("QUILLO_UPDATE_PORTAL_HOST", "user@evil.example");
        QVERIFY(!app_update::isOpenablePortal(app_update::updatePortalUrl()));
        // With the variables gone, the portal falls back to the preference loja.example set above,
        // which is openable.
        qunsetenv("QUILLO_UPDATE_PORTAL_HOST");
        qunsetenv("QUILLO_VERSION_SERVICE_HOST");
        QVERIFY(app_update::isOpenablePortal(app_update::updatePortalUrl()));
        // Only the https portal address counts: plain http and a relative path are refused.
        QVERIFY(!app_update::isOpenablePortal(QUrl(QStringLiteral("http://loja.example/AppDetail"))));
        QVERIFY(!app_update::isOpenablePortal(QUrl(QStringLiteral("/AppDetail"))));
    }

private:
    QTemporaryDir m_support;
};

// No widgets are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestAppUpdate)
#include "tst_app_update.moc"

// The receipt-printer kind: its names, the stored preference, and the printers the device
// services list.

#include "core/services/impressora_disponivel.h"
#include "core/services/printer_prefs.h"
#include "data_test_support.h"
#include "platform/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// Lets ValueMap be a column type in listedPrinter_data.
Q_DECLARE_METATYPE(engine::ValueMap)

class TestPrinterPrefs : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets its own preferences folder, and the current kind starts at internaD2 whatever
    // an earlier test left.
    void init()
    {
        m_support = std::make_unique<QTemporaryDir>();
        datatest::isolatePreferences(*m_support);
        PrinterPrefs::_current = TipoImpressora::internaD2;
    }

    // The kinds keep these numbers, which load_data relies on to give the kind before and after as
    // plain ints.
    void kinds()
    {
        QCOMPARE(int(TipoImpressora::internaD2), 0);
        QCOMPARE(int(TipoImpressora::internaM10), 1);
        QCOMPARE(int(TipoImpressora::externaUSB), 2);
        QCOMPARE(PrinterPrefs::label(TipoImpressora::internaD2), QStringLiteral("Interna (D2)"));
        QCOMPARE(PrinterPrefs::label(TipoImpressora::internaM10), QStringLiteral("Interna (M10)"));
        QCOMPARE(PrinterPrefs::label(TipoImpressora::externaUSB), QStringLiteral("Massung Printer"));
    }

    // Only the bare name is accepted. An unknown name, the "TipoImpressora." form or a stored
    // number all set internaD2 (0). Only an absent key leaves the kind as it was.
    void load_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>", "<int>" for a number, else the text
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("usb") << "externaUSB" << 0 << 2;
        QTest::newRow("m10") << "internaM10" << 2 << 1;
        QTest::newRow("unknown name") << "impressoraX" << 2 << 0;
        QTest::newRow("text form is not a name") << "TipoImpressora.externaUSB" << 1 << 0;
        QTest::newRow("not a text") << "<int>" << 2 << 0;
        QTest::newRow("nothing stored keeps the kind") << "<none>" << 1 << 1;
    }
    void load()
    {
        QFETCH(QString, stored);
        QFETCH(int, before);
        QFETCH(int, after);
        // "<int>" stores the number 2 under the same key; a number is not read as a kind even
        // though 2 is externaUSB.
        auto &preferences = platform::Preferences::instance();
        if (stored == u"<int>")
            preferences.setInt(PrinterPrefs::key, 2);
        else if (stored != u"<none>")
            preferences.setString(PrinterPrefs::key, stored);
        PrinterPrefs::_current = TipoImpressora(before);
        PrinterPrefs::load();
        QCOMPARE(int(PrinterPrefs::_current), after);
    }

    void saveThenLoadInAnotherRun()
    {
        PrinterPrefs::save(TipoImpressora::externaUSB);
        QCOMPARE(PrinterPrefs::_current, TipoImpressora::externaUSB);
        QCOMPARE(PrinterPrefs::label(), QStringLiteral("Massung Printer"));
        PrinterPrefs::_current = TipoImpressora::internaD2;
        // reload() reads the preferences back from disk, so the kind that load finds comes from
        // what save wrote, not from memory.
        platform::Preferences::instance().reload();
        PrinterPrefs::load();
        QCOMPARE(PrinterPrefs::_current, TipoImpressora::externaUSB);
    }

    void saveFailureKeepsTheKindForThisRun()
    {
        // The preferences folder is a file: nothing can be written there.
        QFile blocker(m_support->filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The support-folder variable points at a plain file, so after reload the save cannot be
        // written, yet save still sets the current kind.
        qputenv("QUILLO_APP_SUPPORT_DIR", blocker.fileName().toUtf8());
        platform::Preferences::instance().reload();
        PrinterPrefs::save(TipoImpressora::internaM10);
        QCOMPARE(PrinterPrefs::_current, TipoImpressora::internaM10);
    }

    // The listed type is the text form of the map's type. Missing, null and empty give "", a
    // number or a boolean gives its text, and a list gives the placeholder "[...]".
    void listedPrinter_data()
    {
        QTest::addColumn<ValueMap>("map");
        QTest::addColumn<QString>("type");
        QTest::newRow("m10") << ValueMap{{"type", "internaM10"}, {"label", "M10"}, {"vendorId", 1}} << "internaM10";
        QTest::newRow("empty type") << ValueMap{{"type", ""}} << "";
        QTest::newRow("no type") << ValueMap{{"label", "x"}} << "";
        QTest::newRow("null type") << ValueMap{{"type", nullptr}} << "";
        QTest::newRow("number") << ValueMap{{"type", 7}} << "7";
        QTest::newRow("boolean") << ValueMap{{"type", true}} << "true";
        QTest::newRow("list") << ValueMap{{"type", ValueList{Value("externaUSB")}}} << "[...]";
    }
    void listedPrinter()
    {
        QFETCH(ValueMap, map);
        QFETCH(QString, type);
        QCOMPARE(ImpressoraDisponivel::fromMap(map).type, type);
    }

private:
    std::unique_ptr<QTemporaryDir> m_support;
};

QTEST_GUILESS_MAIN(TestPrinterPrefs)
#include "tst_printer_prefs.moc"

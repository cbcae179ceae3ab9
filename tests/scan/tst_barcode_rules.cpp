// The pure half of the scan routing: cleaning, kinds, comanda numbers, label layouts and the
// quantity a label pays for.

#include "BarcodeScan/barcode_rules.h"

#include <QtTest>

using BarcodeRules::ScanKind;
// Registers ScanKind as a metatype so that addColumn and QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(BarcodeRules::ScanKind)

class TestBarcodeRules : public QObject
{
    Q_OBJECT

private slots:
    // Cleaning removes blanks and line breaks anywhere in the text, and the kind is judged on the
    // upper-cased result. V0042 is a badge. A code of 7 characters is a comanda, and one of 8 is a
    // product. "123 4567 8" counts as 8 characters once its blanks are gone.
    void kinds_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<ScanKind>("kind");
        QTest::newRow("blanks and breaks only") << " \r\n\t " << "" << ScanKind::Empty;
        QTest::newRow("badge") << "v0042\r\n" << "V0042" << ScanKind::Badge;
        QTest::newRow("card") << "c00123" << "C00123" << ScanKind::Comanda;
        QTest::newRow("7 characters") << "1234567" << "1234567" << ScanKind::Comanda;
        QTest::newRow("8 characters") << "12345678" << "12345678" << ScanKind::Product;
        QTest::newRow("blanks inside count for nothing") << "123 4567 8" << "12345678" << ScanKind::Product;
        // "ß" upper-cases to "SS": the length is the upper-cased one.
        QTest::newRow("upper-casing lengthens") << QString::fromUtf8("12345ß") << "12345SS" << ScanKind::Comanda;
        QTest::newRow("upper-casing to 8") << QString::fromUtf8("123456ß") << "123456SS" << ScanKind::Product;
    }
    void kinds()
    {
        QFETCH(QString, raw);
        QFETCH(QString, upper);
        QFETCH(ScanKind, kind);
        const QString converted = BarcodeRules::normalize(raw).toUpper();
        QCOMPARE(converted, upper);
        QCOMPARE(BarcodeRules::classify(converted), kind);
    }

    // The number is the ASCII digits after any leading letters, up to the next non-digit: C12A34
    // gives 12, and so does AB12. Leading zeros drop away. None comes out for no digits,
    // full-width digits, 8 digits without a C, or a value above 2147483647.
    void comandaNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("number"); // -1 = none
        QTest::newRow("c00123") << "c00123" << qint64(123);
        QTest::newRow("123") << "123" << qint64(123);
        QTest::newRow("C12A34") << "C12A34" << qint64(12);
        QTest::newRow("CABC") << "CABC" << qint64(-1);
        QTest::newRow("C alone") << "C" << qint64(-1);
        QTest::newRow("1234567") << "1234567" << qint64(1234567);
        QTest::newRow("8 digits, no C") << "12345678" << qint64(-1);
        QTest::newRow("long card") << "C000000000000042" << qint64(42);
        QTest::newRow("full-width digits") << QString::fromUtf8("C１２３") << qint64(-1);
        QTest::newRow("too long for an int") << "C99999999999" << qint64(-1);
        QTest::newRow("largest int") << "C2147483647" << qint64(2147483647);
        QTest::newRow("one above") << "C2147483648" << qint64(-1);
        QTest::newRow("letters first") << "AB12" << qint64(12);
    }
    void comandaNumbers()
    {
        QFETCH(QString, code);
        QFETCH(qint64, number);
        QCOMPARE(BarcodeRules::comandaNumber(code).value_or(-1), number);
    }

    // COD_BAL sets where the product ends and the price begins. The product starts at the third
    // character, and the price ends at the twelfth. With 5, 2012340012505 gives 1234 and 1250
    // cents. With 6, it gives 12340 and 1250. With any other value, or none, it gives 123 and
    // 4001250. A non-ASCII digit or letter in a field gives no fields.
    void labels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("codBal"); // "<null>" for none
        QTest::addColumn<QString>("product"); // "" = no fields
        QTest::addColumn<qint64>("cents");
        QTest::newRow("COD_BAL 5") << "2012340012505" << "5" << "1234" << qint64(1250);
        QTest::newRow("COD_BAL 6") << "2012340012505" << "6" << "12340" << qint64(1250);
        QTest::newRow("anything else") << "2012340012505" << "4" << "123" << qint64(4001250);
        QTest::newRow("null COD_BAL") << "2012340012505" << "<null>" << "123" << qint64(4001250);
        QTest::newRow("12 characters") << "201234001250" << "5" << "1234" << qint64(1250);
        QTest::newRow("letter in the price") << "20123400A2505" << "5" << "" << qint64(0);
        QTest::newRow("full-width digit") << QString::fromUtf8("2０12340012505") << "5" << "" << qint64(0);
        // The product field "0000" reads as "0". Leading zeros are dropped here, just as the
        // router reads 0077 as product 77.
        QTest::newRow("zero product") << "2000000012505" << "5" << "0" << qint64(1250);
    }
    void labels()
    {
        QFETCH(QString, code);
        QFETCH(QString, codBal);
        QFETCH(QString, product);
        QFETCH(qint64, cents);
        // Every row must first count as a scale label, so the rows test only how the fields are
        // split.
        QVERIFY(BarcodeRules::isScaleLabel(code));
        const auto fields = BarcodeRules::labelFields(code, codBal == "<null>" ? std::nullopt : std::optional<QString>(codBal));
        QCOMPARE(fields.has_value(), !product.isEmpty());
        if (fields) {
            QCOMPARE(fields->codProd, product);
            QCOMPARE(fields->priceCents, cents);
        }
    }

    // A label needs a leading 2 and at least 12 characters. There is no upper bound: 10,000 twos
    // still count as a label.
    void labelKinds()
    {
        QVERIFY(!BarcodeRules::isScaleLabel("20123400125")); // 11 characters
        QVERIFY(!BarcodeRules::isScaleLabel("3012340012505"));
        QVERIFY(BarcodeRules::isScaleLabel(QString(10000, u'2')));
    }

    // The quantity is cents / 100 / unit price. By the kilogram it has three decimals: 12.50 /
    // 25.00 gives 0.500, and 10.00 / 3 gives 3.333. By the unit it is a whole number: 15.00 / 5.00
    // gives 3, and 12.50 / 5.00 = 2.5 also gives 3. An empty, non-numeric, zero or negative price
    // is refused. 99999.99 / 0.00001 gives 9999999000.000.
    void quantities_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("quantity"); // "<none>" refused
        QTest::newRow("0.500 kg") << qint64(1250) << "25.00" << "KG" << "0.500";
        QTest::newRow("rounded to grams") << qint64(1000) << "3" << "KG" << "3.333";
        QTest::newRow("units") << qint64(1500) << "5.00" << "UN" << "3";
        QTest::newRow("units rounded") << qint64(1250) << "5.00" << "UN" << "3";
        QTest::newRow("price 0") << qint64(1250) << "0" << "KG" << "<none>";
        QTest::newRow("price 0.00") << qint64(1250) << "0.00" << "UN" << "<none>";
        QTest::newRow("no price") << qint64(1250) << "" << "KG" << "<none>";
        QTest::newRow("not a number") << qint64(1250) << "abc" << "KG" << "<none>";
        QTest::newRow("negative") << qint64(1250) << "-5" << "KG" << "<none>";
        QTest::newRow("largest label, tiny price") << qint64(9999999) << "0.00001" << "KG" << "9999999000.000";
    }
    void quantities()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, unitPrice);
        QFETCH(QString, unit);
        QFETCH(QString, quantity);
        QCOMPARE(BarcodeRules::labelQuantity(cents, unitPrice, unit).value_or("<none>"), quantity);
    }
};

QTEST_GUILESS_MAIN(TestBarcodeRules)
#include "tst_barcode_rules.moc"

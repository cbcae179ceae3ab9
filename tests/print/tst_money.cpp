// Money and quantities read from the server's texts: exact, lenient, halves away from zero.

#include "utils/decimal.h"

#include <QTest>

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a server text and what it must read as in cents (two places) and in
    // thousandths (three places). Text that cannot be read, or whose size passes 10^13, reads as 0
    // in both.
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<qint64>("thousandths");

        QTest::newRow("two decimals") << "12.50" << qint64(1250) << qint64(12500);
        QTest::newRow("whole") << "7" << qint64(700) << qint64(7000);
        QTest::newRow("blanks around") << " 3.2 " << qint64(320) << qint64(3200);
        QTest::newRow("leading point") << ".5" << qint64(50) << qint64(500);
        QTest::newRow("trailing point") << "5." << qint64(500) << qint64(5000);
        QTest::newRow("plus sign") << "+1.25" << qint64(125) << qint64(1250);
        QTest::newRow("negative") << "-5.00" << qint64(-500) << qint64(-5000);
        QTest::newRow("exponent") << "1.5e3" << qint64(150000) << qint64(1500000);
        QTest::newRow("negative exponent") << "125E-2" << qint64(125) << qint64(1250);
        // Halves go away from zero: 0.005 is half a cent, so it reads as 1 cent and -0.005 as -1.
        // In thousandths the same text is exactly 5.
        QTest::newRow("half cent goes up") << "0.005" << qint64(1) << qint64(5);
        QTest::newRow("half cent negative goes down") << "-0.005" << qint64(-1) << qint64(-5);
        // Only the cents round down here; 4.9999 thousandths is past the half, so the thousandths
        // reading gives 5.
        QTest::newRow("below a half cent") << "0.0049999" << qint64(0) << qint64(5);
        QTest::newRow("tiny negative is zero") << "-0.001" << qint64(0) << qint64(-1);
        // As a double, 1.005 sits just under 1.005, so reading through floating point would give
        // 100 cents; the exact decimal reading must give 101.
        QTest::newRow("binary trap 1.005") << "1.005" << qint64(101) << qint64(1005);
        // 234.56789 cents rounds to 235, and 2345.6789 thousandths rounds to 2346.
        QTest::newRow("many decimals") << "2.3456789" << qint64(235) << qint64(2346);
        QTest::newRow("leading zeros") << "000.0700" << qint64(7) << qint64(70);
        // 10^13 is the largest size accepted, giving 10^15 cents and 10^16 thousandths; one
        // hundredth more on the next row is refused and reads as 0.
        QTest::newRow("largest") << "10000000000000" << qint64(1000000000000000) << qint64(10000000000000000);
        QTest::newRow("above 10^13") << "10000000000000.01" << qint64(0) << qint64(0);
        QTest::newRow("far above") << "1e30" << qint64(0) << qint64(0);
        QTest::newRow("comma") << "5,50" << qint64(0) << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0) << qint64(0);
        QTest::newRow("NaN") << "NaN" << qint64(0) << qint64(0);
        QTest::newRow("Infinity") << "Infinity" << qint64(0) << qint64(0);
        QTest::newRow("empty") << "" << qint64(0) << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0) << qint64(0);
        QTest::newRow("point alone") << "." << qint64(0) << qint64(0);
        QTest::newRow("two points") << "1.2.3" << qint64(0) << qint64(0);
        QTest::newRow("exponent without digits") << "1e" << qint64(0) << qint64(0);
        QTest::newRow("thousands separator") << "1,000.00" << qint64(0) << qint64(0);
        QTest::newRow("hex") << "0x10" << qint64(0) << qint64(0);
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(qint64, thousandths);
        // Both readings run on the same text, so each row checks the two scales together.
        QCOMPARE(decimal::cents(text), cents);
        QCOMPARE(decimal::thousandths(text), thousandths);
    }

    // The fee is a tenth of the amount rounded half away from zero: 1605 / 10 = 160.5 gives 161,
    // 1604 / 10 = 160.4 gives 160, and -160.5 gives -161.
    void tenPercent_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<qint64>("fee");
        QTest::newRow("16.05 gives 1.61") << qint64(1605) << qint64(161);
        QTest::newRow("30.00") << qint64(3000) << qint64(300);
        QTest::newRow("tie below") << qint64(1604) << qint64(160);
        QTest::newRow("negative tie") << qint64(-1605) << qint64(-161);
        QTest::newRow("zero") << qint64(0) << qint64(0);
        QTest::newRow("four cents") << qint64(4) << qint64(0);
        QTest::newRow("five cents") << qint64(5) << qint64(1);
    }
    void tenPercent()
    {
        QFETCH(qint64, cents);
        QFETCH(qint64, fee);
        QCOMPARE(decimal::divideRounded(cents, 10), fee);
    }

    // Units are a whole count of the smallest step, and places is how many digits go after the
    // point; 0 places prints no point at all.
    void formatting_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents") << qint64(1250) << 2 << "12.50";
        QTest::newRow("zero") << qint64(0) << 2 << "0.00";
        // The whole part of -5 cents is 0, so the minus sign has to come from the units themselves
        // and not from the whole part.
        QTest::newRow("small negative keeps its sign") << qint64(-5) << 2 << "-0.05";
        QTest::newRow("negative") << qint64(-123456) << 2 << "-1234.56";
        QTest::newRow("thousandths") << qint64(400) << 3 << "0.400";
        QTest::newRow("whole") << qint64(2) << 0 << "2";
        // The lowest qint64 has no positive counterpart in qint64, yet its text must still show
        // every digit with the sign.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << 2 << "-92233720368547758.08";
    }
    void formatting()
    {
        QFETCH(qint64, units);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(decimal::formatUnits(units, places), text);
    }

    // parseUnits takes the number of places directly: 10^13 with 5 places is 10^18 units, which
    // still fits in qint64.
    void finestUnitsAtTheLimit()
    {
        QCOMPARE(decimal::parseUnits(u"10000000000000", 5), std::optional<qint64>(1000000000000000000));
        QCOMPARE(decimal::parseUnits(u"-10000000000000", 9), std::optional<qint64>(-1000000000000000000));
        // At 5 places, 0.000004 is 0.4 of a unit and rounds to 0; 0.000005 is exactly half a unit
        // and rounds up to 1.
        QCOMPARE(decimal::parseUnits(u"0.000004", 5), std::optional<qint64>(0));
        QCOMPARE(decimal::parseUnits(u"0.000005", 5), std::optional<qint64>(1));
    }

    void commaForScreens()
    {
        // The second argument is the separator written between the whole part and the cents.
        QCOMPARE(decimal::formatCents(1250, u','), QStringLiteral("12,50"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"

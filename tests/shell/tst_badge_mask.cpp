// Badges never reach the console in full; other codes are quoted as they came.

#include "BarcodeScan/badge_mask.h"

#include <QtTest>

class TestBadgeMask : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a scanned code with what BadgeMask::mask must return. A code that starts with
    // V, in either case, comes back as an upper-case V and four stars once blanks and the line end
    // are dropped. A lone V, codes that begin with another character, and the empty text come back
    // unchanged.
    void masksBadgesOnly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("logged");
        QTest::newRow("badge") << "V0001" << "V****";
        QTest::newRow("lower-case badge") << "v0042" << "V****";
        QTest::newRow("badge with the scanner's line end and blanks") << " V00 01\r\n" << "V****";
        QTest::newRow("V alone") << "V" << "V";
        QTest::newRow("comanda card") << "C15" << "C15";
        QTest::newRow("comanda number") << "318" << "318";
        QTest::newRow("product barcode") << "7891000100103" << "7891000100103";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("V further in is not a badge") << "12V34" << "12V34";
    }
    void masksBadgesOnly()
    {
        QFETCH(QString, code);
        QFETCH(QString, logged);
        QCOMPARE(BadgeMask::mask(code), logged);
    }
};

QTEST_GUILESS_MAIN(TestBadgeMask)
#include "tst_badge_mask.moc"

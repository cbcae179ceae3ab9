// The weight stabiliser and the fixed-decimal helper it rounds with.

#include "ball/ball_prefs.h"
#include "ball/peso_estabilizador.h"
#include "utils/decimal.h"

#include <QTest>
#include <cmath>
#include <limits>

using Leituras = QList<double>;

class TstPesoEstabilizador : public QObject
{
    Q_OBJECT

private slots:
    void sequencias_data()
    {
        QTest::addColumn<int>("janela");
        QTest::addColumn<int>("tolerancia");
        QTest::addColumn<int>("histerese");
        QTest::addColumn<Leituras>("leituras");
        QTest::addColumn<QString>("estavel"); // "" = none
        QTest::addColumn<QString>("peso");
        QTest::addColumn<int>("tamanhoJanela");

        // Sorted, 1.000, 1.002, 1.004 give the median 1.002, and their spread of 4 g is within the
        // 5 g tolerance, so the weight settles at once.
        QTest::newRow("settles on the lower median") << 3 << 5 << 20 << Leituras{1.000, 1.004, 1.002} << "1.002" << "1.002" << 3;
        // The window 1.004, 1.002, 1.010 spreads 8 g, over tolerance, yet 1.010 is only 8 g from
        // the settled 1.002, inside the 20 g hysteresis, so 1.002 stays.
        QTest::newRow("kept within hysteresis though spread exceeds tolerance")
            << 3 << 5 << 20 << Leituras{1.000, 1.004, 1.002, 1.010} << "1.002" << "1.002" << 3;
        // 1.030 is 28 g from 1.002, past the hysteresis: the stable weight is dropped, the window
        // keeps only 1.030, and the shown weight is that last reading.
        QTest::newRow("jump beyond hysteresis drops it, window restarts")
            << 3 << 5 << 20 << Leituras{1.000, 1.004, 1.002, 1.010, 1.030} << "" << "1.030" << 1;
        // 1.020 − 1.000 = 20 g, equal to the hysteresis, so the limit is inclusive.
        QTest::newRow("exactly the hysteresis keeps it") << 3 << 5 << 20 << Leituras{1.000, 1.000, 1.000, 1.020} << "1.000" << "1.000" << 3;
        QTest::newRow("one gram past the hysteresis drops it") << 3 << 5 << 20 << Leituras{1.000, 1.000, 1.000, 1.021} << "" << "1.021" << 1;
        QTest::newRow("spread exactly the tolerance is stable") << 3 << 5 << 20 << Leituras{1.000, 1.005, 1.003} << "1.003" << "1.003" << 3;
        // A spread of 6 g exceeds the 5 g tolerance, so nothing settles; the shown 1.003 is the
        // last reading.
        QTest::newRow("spread one gram over is not") << 3 << 5 << 20 << Leituras{1.000, 1.006, 1.003} << "" << "1.003" << 3;
        QTest::newRow("too few readings: last shown") << 3 << 5 << 20 << Leituras{1.000, 1.000} << "" << "1.000" << 2;
        QTest::newRow("window 1: every reading at once") << 1 << 0 << 0 << Leituras{0.5, 0.7} << "0.700" << "0.700" << 1;
        // An even window takes the lower middle: sorted 1.001, 1.003 gives 1.001.
        QTest::newRow("window 2: the smaller") << 2 << 5 << 20 << Leituras{1.003, 1.001} << "1.001" << "1.001" << 2;
        // Sorted 1.001, 1.002, 1.003, 1.004; the lower middle is the second, 1.002.
        QTest::newRow("window 4: the second") << 4 << 5 << 20 << Leituras{1.004, 1.001, 1.003, 1.002} << "1.002" << "1.002" << 4;
        // The three 1.015 readings stay within 15 g of 1.000, and once the window holds only them,
        // their zero spread settles the new weight.
        QTest::newRow("replaced by a later window in tolerance")
            << 3 << 5 << 20 << Leituras{1.000, 1.000, 1.000, 1.015, 1.015, 1.015} << "1.015" << "1.015" << 3;
        QTest::newRow("negative readings") << 2 << 5 << 20 << Leituras{-0.010, -0.012} << "-0.012" << "-0.012" << 2;
        // Windows of 0 or less, and negative limits, are brought back in.
        QTest::newRow("window 0 acts as 1") << 0 << 5 << 20 << Leituras{0.3} << "0.300" << "0.300" << 1;
        // Twelve readings of 0.1 against a window clamped to 10 leave ten in it.
        QTest::newRow("window 50 acts as 10") << 50 << 5 << 20 << Leituras(12, 0.1) << "0.100" << "0.100" << 10;
        QTest::newRow("negative tolerance acts as 0") << 2 << -5 << 20 << Leituras{0.1, 0.1} << "0.100" << "0.100" << 2;
        // The NaN and the infinity never enter the window, so it holds just the two 0.2 readings.
        QTest::newRow("non-finite readings skipped")
            << 2 << 5 << 20
            << Leituras{0.2, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.2}
            << "0.200" << "0.200" << 2;
    }

    void sequencias()
    {
        QFETCH(int, janela);
        QFETCH(int, tolerancia);
        QFETCH(int, histerese);
        QFETCH(Leituras, leituras);
        QFETCH(QString, estavel);
        QFETCH(QString, peso);
        QFETCH(int, tamanhoJanela);

        PesoEstabilizador filtro(janela, tolerancia, histerese);
        for (double kg : leituras)
            filtro.adicionar(kg);
        // The stable weight is an optional double, formatted to three decimals and compared as an
        // empty string when unset.
        QCOMPARE(filtro.estavel ? decimal::format(*filtro.estavel, 3) : QString(), estavel);
        QCOMPARE(filtro.peso(), peso);
        QCOMPARE(int(filtro.janela().size()), tamanhoJanela);
    }

    void exatoEConfigurado()
    {
        PesoEstabilizador exato = PesoEstabilizador::exato();
        exato.adicionar(0.250);
        QVERIFY(!exato.estavel);
        // 0.2504 rounds to the same 250 g as 0.250, and the test expects it to settle on this
        // second reading.
        exato.adicionar(0.2504); // same whole gram
        QCOMPARE(exato.peso(), QStringLiteral("0.250"));
        QVERIFY(exato.estavel);
        exato.adicionar(0.251); // a gram away drops it at once
        QVERIFY(!exato.estavel);

        // These preferences are static, and the configured stabiliser picks up whatever values
        // they hold when it is built.
        BallLeituraPrefs::leituras = 4;
        BallLeituraPrefs::toleranciaG = 7;
        BallLeituraPrefs::histereseG = 30;
        const PesoEstabilizador conf = PesoEstabilizador::configurado();
        QCOMPARE(conf.leituras(), 4);
        QCOMPARE(conf.toleranciaG(), 7);
        QCOMPARE(conf.histereseG(), 30);
        QCOMPARE(conf.peso(), QString());
    }

    void resetEsvazia()
    {
        // With a window of 1 and no tolerance, a single reading is enough to settle the weight.
        PesoEstabilizador filtro(1, 0, 0);
        filtro.adicionar(1.5);
        filtro.reset();
        QCOMPARE(filtro.peso(), QString());
        QVERIFY(!filtro.estavel && !filtro.ultima && filtro.janela().empty());
    }

    void decimalRounding_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("casas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("half up as written") << 0.0405 << 3 << "0.041";
        QTest::newRow("half away below zero") << -0.0405 << 3 << "-0.041";
        // 1.005 and 2.675 are stored as doubles just below the half, so plain scale-and-round
        // would give 1.00 and 2.67; the expected values follow the written digits instead.
        QTest::newRow("1.005 money") << 1.005 << 2 << "1.01";
        QTest::newRow("2.675 money") << 2.675 << 2 << "2.68";
        QTest::newRow("below half") << 1.2344 << 3 << "1.234";
        // The round-up carries through every nine into a new integer digit.
        QTest::newRow("carry through nines") << 9.9995 << 3 << "10.000";
        // -0.0004 rounds to zero, which is printed without a minus sign.
        QTest::newRow("negative zero has no sign") << -0.0004 << 3 << "0.000";
        QTest::newRow("pads") << 1.25 << 3 << "1.250";
        QTest::newRow("whole") << 40.5 << 0 << "41";
        // Large values stay in fixed notation and never switch to an exponent.
        QTest::newRow("large stays fixed") << 1e15 << 3 << "1000000000000000.000";
    }

    void decimalRounding()
    {
        QFETCH(double, valor);
        QFETCH(int, casas);
        QFETCH(QString, texto);
        QCOMPARE(decimal::format(valor, casas), texto);
        // The rounded double must equal the parse of the formatted text, so round and format
        // always agree.
        QCOMPARE(decimal::round(valor, casas), texto.toDouble());
    }

    void decimalUnitsAndParse()
    {
        // Scaling to integer units rounds half up as well: 0.0405 at three places gives 41.
        QCOMPARE(decimal::toUnits(0.0405, 3), std::optional<qint64>(41));
        QCOMPARE(decimal::toUnits(55.9, 2), std::optional<qint64>(5590));
        // 1e30 scaled by 1000 does not fit in a qint64, so no value comes back.
        QVERIFY(!decimal::toUnits(1e30, 3));
        QVERIFY(!decimal::toUnits(std::nan(""), 3));
        QCOMPARE(decimal::format(std::numeric_limits<double>::infinity(), 3), QString());

        QCOMPARE(decimal::parse(u"-1.5"), std::optional<double>(-1.5));
        QCOMPARE(decimal::parse(u"+2"), std::optional<double>(2));
        QCOMPARE(decimal::parse(u".5"), std::optional<double>(0.5));
        QCOMPARE(decimal::parse(u"0,040", {.comma = true}), std::optional<double>(0.04));
        QCOMPARE(decimal::parse(u" 7 ", {.trim = true}), std::optional<double>(7));
        // Without options, parse rejects lone signs or dots, exponents, nan and inf, hex,
        // surrounding spaces, a comma separator and grouped digits.
        for (const char16_t *bad : {u"", u"-", u".", u"1.2.3", u"1e3", u"nan", u"inf", u"0x10", u" 7", u"1,5", u"1 000"})
            QVERIFY2(!decimal::parse(bad), QString::fromUtf16(bad).toUtf8());
        // A maxLength of 4 refuses the five-character input even though it is a valid number.
        QVERIFY(!decimal::parse(u"12345", {.maxLength = 4}));
    }
};

QTEST_GUILESS_MAIN(TstPesoEstabilizador)
#include "tst_peso_estabilizador.moc"

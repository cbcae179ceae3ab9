// Receipt layouts: both layouts of each case in one table, line widths in characters.

#include "print_test_support.h"

#include "utils/imp_text_formatter.h"
#include "utils/receipt_text.h"

#include <QTest>

using printtest::Item;

namespace {

// Tests ImpTextFormatter by rendering one comanda in two ways, each checked against exact lines.
// formatComanda gives 48-column text, and buildComandaLines gives one map per 32-column line. Each
// layouts row gives the items, the fee option and the expected item and total lines of both
// layouts. The test adds the fixed headers, separators and blank lines and compares whole line
// lists. sp and fields build the expected lines from field texts as printed, so each row spells
// out the padding the formatter must produce. Further tests cover the line maps, an empty comanda,
// the fee rule and the padding helpers.
QString sp(int n)
{
    return QString(n, QLatin1Char(' '));
}

// One item line of the 48-column layout, from its fields as printed.
QString fields(const QString &code, const QString &descricao, const QString &qtde, const QString &un,
               const QString &preco, const QString &total)
{
    // Callers pass fields already padded: a 12-character description, a 6-character quantity, a
    // 3-character unit, and 8-character price and total. 5+1+12+1+6+1+3+1+8+1+8 gives the
    // 47-column item line.
    return code + QLatin1Char('-') + descricao + QLatin1Char(' ') + qtde + QLatin1Char(' ') + un + QLatin1Char(' ')
        + preco + QLatin1Char(' ') + total;
}

// Separator widths match the two layouts.
const QString sep48(48, QLatin1Char('='));
const QString sep32(32, QLatin1Char('='));

// Titles are centred with the odd blank dropped. "COMANDA: 12" has 11 characters, and (48-11)/2 =
// 18.5 gives 18 blanks. The 16-character date gets 16 blanks and the 22-character notice gets 13.
// The heading is 7+11+29 = 47 characters.
const QStringList header48 = {
    sp(18) + "COMANDA: 12",
    sp(16) + "Data: 15/12/2025",
    sep48,
    sp(13) + "NAO E DOCUMENTO FISCAL",
    sep48,
    "Produto" + sp(11) + "   Qtde  Un    P.Unt    Total",
    QString(48, QLatin1Char('-')),
};

// The same centring at 32 columns gives 10, 8 and 5 blanks. This layout has no dashed rule under
// its heading.
const QStringList header32 = {
    sp(10) + "COMANDA: 12",
    sp(8) + "Data: 15/12/2025",
    sep32,
    sp(5) + "NAO E DOCUMENTO FISCAL",
    sep32,
    sp(2) + "Produtos  Qtde  Unit  Total",
};

} // namespace

class TestImpTextFormatter : public QObject
{
    Q_OBJECT

private slots:

    void layouts_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<bool>("taxaOption");
        QTest::addColumn<QStringList>("items48");
        QTest::addColumn<QStringList>("totals48");
        QTest::addColumn<QStringList>("items32");
        QTest::addColumn<QStringList>("totals32");

        // Repeats of a code merge at the place of their first occurrence, summing 1+2 = 3 and
        // 5.00+10.00 = 15.00, for a total of 22.50. UN lines leave the unit price blank at 48
        // columns and omit it at 32.
        QTest::newRow("grouped by first occurrence")
            << QList<Item>{{"7", "COXINHA", "UN", "5.00", "1", "5.00"},
                           {"12", "SUCO", "UN", "7.50", "1", "7.50"},
                           {"7", "COXINHA", "UN", "5.00", "2", "10.00"}}
            << false
            << QStringList{fields("00007", "COXINHA     ", "  3.00", " UN", sp(8), "   15.00"),
                           fields("00012", "SUCO        ", "  1.00", " UN", sp(8), "    7.50")}
            << QStringList{"TOTAL:        " " R$" "     22.50"}
            << QStringList{"00007-COXINHA", "3.00 UN R$15.00", "", "00012-SUCO", "1.00 UN R$7.50", ""}
            << QStringList{sp(18) + "TOTAL: R$22.50"};

        // A longer code keeps its last five, so "123456" gives "23456", while shorter codes are
        // zero-filled to five. KG lines show the unit price in both layouts. The 32-column total
        // is right-aligned: "TOTAL: R$6.00" has 13 characters, leaving 19 blanks.
        QTest::newRow("long code keeps its last five, KG shows the unit price")
            << QList<Item>{{"123456", "PAO", "KG", "12.00", "0.5", "6.00"}}
            << false
            << QStringList{fields("23456", "PAO         ", "  0.50", " KG", "   12.00", "    6.00")}
            << QStringList{"TOTAL:        " " R$" "      6.00"}
            << QStringList{"23456-PAO", "0.50 KG x R$12.00 = R$6.00", ""}
            << QStringList{sp(19) + "TOTAL: R$6.00"};

        // The 48 layout cuts a description to 12 characters; the 32 layout keeps it whole.
        QTest::newRow("descriptions of 20 and 14 characters")
            << QList<Item>{{"1", "ABCDEFGHIJKLMNOPQRST", "UN", "1.00", "1", "1.00"},
                           {"2", "ABCDEFGHIJKLMN", "UN", "1.00", "1", "1.00"}}
            << false
            << QStringList{fields("00001", "ABCDEFGHIJKL", "  1.00", " UN", sp(8), "    1.00"),
                           fields("00002", "ABCDEFGHIJKL", "  1.00", " UN", sp(8), "    1.00")}
            << QStringList{"TOTAL:        " " R$" "      2.00"}
            << QStringList{"00001-ABCDEFGHIJKLMN", "1.00 UN R$1.00", "", "00002-ABCDEFGHIJKLMN", "1.00 UN R$1.00", ""}
            << QStringList{sp(19) + "TOTAL: R$2.00"};

        // With the option off, the 48 layout prints no fee and totals 30.00. The 32 layout still
        // totals 33.00: the subtotal plus 10 %, not the item's own 1.50.
        QTest::newRow("fee on the items, option off: 30.00 and 33.00")
            << QList<Item>{{"1", "PRATO", "UN", "30.00", "1", "30.00", "1.50"}}
            << false
            << QStringList{fields("00001", "PRATO       ", "  1.00", " UN", sp(8), "   30.00")}
            << QStringList{"TOTAL:        " " R$" "     30.00"}
            << QStringList{"00001-PRATO", "1.00 UN R$30.00", ""}
            << QStringList{sp(18) + "TOTAL: R$33.00"};

        // With the option on, the subtotal and fee lines appear even when no item has a fee, with
        // a fee of 0.00.
        QTest::newRow("option on, no item with a fee")
            << QList<Item>{{"1", "PRATO", "UN", "30.00", "1", "30.00", ""}}
            << true
            << QStringList{fields("00001", "PRATO       ", "  1.00", " UN", sp(8), "   30.00")}
            << QStringList{"SUBTOTAL:     " " R$" "     30.00", "TX. SERVICO:  " " R$" "      0.00",
                           "TOTAL:        " " R$" "     30.00"}
            << QStringList{"00001-PRATO", "1.00 UN R$30.00", ""}
            << QStringList{sp(15) + "SUBTOTAL: R$30.00", sp(13) + "TX. SERVICO: R$0.00", sp(18) + "TOTAL: R$30.00"};

        // 10 % of 16.05 is 1.605, printed as 1.61; 16.05 + 1.61 = 17.66.
        QTest::newRow("option on, 10 % of 16.05 is 1.61")
            << QList<Item>{{"3", "SALADA", "KG", "32.10", "0.5", "16.05", "1.61"}}
            << true
            << QStringList{fields("00003", "SALADA      ", "  0.50", " KG", "   32.10", "   16.05")}
            << QStringList{"SUBTOTAL:     " " R$" "     16.05", "TX. SERVICO:  " " R$" "      1.61",
                           "TOTAL:        " " R$" "     17.66"}
            << QStringList{"00003-SALADA", "0.50 KG x R$32.10 = R$16.05", ""}
            << QStringList{sp(15) + "SUBTOTAL: R$16.05", sp(13) + "TX. SERVICO: R$1.61", sp(18) + "TOTAL: R$17.66"};

        // "NaN", "abc", the comma decimal "5,50" and "x" all read as 0.
        QTest::newRow("values that are not numbers count 0")
            << QList<Item>{{"4", "QUEIJO", "KG", "NaN", "abc", "5,50", "x"}}
            << false
            << QStringList{fields("00004", "QUEIJO      ", "  0.00", " KG", "    0.00", "    0.00")}
            << QStringList{"TOTAL:        " " R$" "      0.00"}
            << QStringList{"00004-QUEIJO", "0.00 KG x R$0.00 = R$0.00", ""}
            << QStringList{sp(19) + "TOTAL: R$0.00"};

        // Numbers push their line wider instead of being cut: quantity 1000.00 takes 7 columns
        // instead of 6. At 32 columns, "SUBTOTAL: R$128456.78" has 21 characters, leaving 11
        // blanks.
        QTest::newRow("wide numbers widen their line, never cut")
            << QList<Item>{{"5", "CAIXA", "UN", "5.00", "1000.00", "5000.00"},
                           {"6", "LOTE", "KG", "123456.78", "1", "123456.78"}}
            << true
            << QStringList{fields("00005", "CAIXA       ", "1000.00", " UN", sp(8), " 5000.00"),
                           fields("00006", "LOTE        ", "  1.00", " KG", "123456.78", "123456.78")}
            << QStringList{"SUBTOTAL:     " " R$" " 128456.78", "TX. SERVICO:  " " R$" "      0.00",
                           "TOTAL:        " " R$" " 128456.78"}
            << QStringList{"00005-CAIXA", "1000.00 UN R$5000.00", "", "00006-LOTE", "1.00 KG x R$123456.78 = R$123456.78", ""}
            << QStringList{sp(11) + "SUBTOTAL: R$128456.78", sp(13) + "TX. SERVICO: R$0.00", sp(14) + "TOTAL: R$128456.78"};

        // The description counts as 11 characters, so one blank pads it to 12. Quantity 0.125
        // prints as 0.13.
        QTest::newRow("decomposed accents count as one character")
            << QList<Item>{{"7", QString::fromUtf8("PA\u0303O FRANCE\u0302S"), "KG", "10.00", "0.125", "1.25"}}
            << false
            << QStringList{fields("00007", QString::fromUtf8("PÃO FRANCÊS "), "  0.13", " KG", "   10.00", "    1.25")}
            << QStringList{"TOTAL:        " " R$" "      1.25"}
            << QStringList{QString::fromUtf8("00007-PÃO FRANCÊS"), "0.13 KG x R$10.00 = R$1.25", ""}
            << QStringList{sp(19) + "TOTAL: R$1.25"};

        // Line feed, ESC, DEL and the C1 code 0x9b each become one blank. The 32 layout keeps the
        // trailing blanks, giving "AB C D" followed by two blanks.
        QTest::newRow("line feed, ESC, DEL and C1 become blanks")
            << QList<Item>{{"8", QString::fromLatin1("AB\nC\x1b" "D\x7f") + QChar(0x9b), "UN", "1.00", "1", "1.00"}}
            << false
            << QStringList{fields("00008", "AB C D      ", "  1.00", " UN", sp(8), "    1.00")}
            << QStringList{"TOTAL:        " " R$" "      1.00"}
            << QStringList{"00008-AB C D  ", "1.00 UN R$1.00", ""}
            << QStringList{sp(19) + "TOTAL: R$1.00"};

        // -5.00 + 5.00 prints as 0.00, with no sign, while the negative line keeps its sign, as in
        // "R$-5.00".
        QTest::newRow("a negative line, no -0.00")
            << QList<Item>{{"9", "ESTORNO", "UN", "5.00", "-1", "-5.00"}, {"10", "CAFE", "UN", "5.00", "1", "5.00"}}
            << true
            << QStringList{fields("00009", "ESTORNO     ", " -1.00", " UN", sp(8), "   -5.00"),
                           fields("00010", "CAFE        ", "  1.00", " UN", sp(8), "    5.00")}
            << QStringList{"SUBTOTAL:     " " R$" "      0.00", "TX. SERVICO:  " " R$" "      0.00",
                           "TOTAL:        " " R$" "      0.00"}
            << QStringList{"00009-ESTORNO", "-1.00 UN R$-5.00", "", "00010-CAFE", "1.00 UN R$5.00", ""}
            << QStringList{sp(16) + "SUBTOTAL: R$0.00", sp(13) + "TX. SERVICO: R$0.00", sp(19) + "TOTAL: R$0.00"};
    }

    void layouts()
    {
        QFETCH(QList<Item>, items);
        QFETCH(bool, taxaOption);
        QFETCH(QStringList, items48);
        QFETCH(QStringList, totals48);
        QFETCH(QStringList, items32);
        QFETCH(QStringList, totals32);
        const auto comanda = printtest::comanda(items);

        // The 48 text must end in a newline. After that is chopped, the text holds the header,
        // items, a separator, totals, five blank lines and a closing separator.
        const QString text = ImpTextFormatter::formatComanda(comanda, taxaOption);
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        QStringList expected48 = header48 + items48;
        expected48 << sep48;
        expected48 += totals48;
        expected48 << "" << "" << "" << "" << "" << sep48;
        const QStringList lines48 = text.chopped(1).split(QLatin1Char('\n'));
        QCOMPARE(lines48, expected48);
        // Heading and item lines are 47 characters unless a number widens them.
        QCOMPARE(receipt::columns(lines48[5]), 47);
        for (const QString &line : items48)
            QVERIFY2(receipt::columns(line) >= 47, qPrintable(line));

        // The 32 layout is read from each map's "texto". It ends with a separator, the totals and
        // two more separators, with no blank lines.
        const engine::ValueList maps = ImpTextFormatter::buildComandaLines(comanda, taxaOption);
        QStringList lines32;
        for (const engine::Value &map : maps)
            lines32 << map.toMap().value(QStringLiteral("texto")).toString();
        QStringList expected32 = header32 + items32;
        expected32 << sep32;
        expected32 += totals32;
        expected32 << sep32 << sep32;
        QCOMPARE(lines32, expected32);
    }

    // For one item with the option on there are 15 lines: six header, three item, a separator,
    // three totals and two separators. The sizes line up with them: the comanda title gets 2,
    // separators 1, subtotal and fee 1, and TOTAL 0.
    void lineMapsCarryTheirSizesInKeyOrder()
    {
        const auto comanda = printtest::comanda({{"1", "A", "UN", "1.00", "1", "1.00"}});
        const engine::ValueList maps = ImpTextFormatter::buildComandaLines(comanda, true);
        QList<int> sizes;
        for (const engine::Value &value : maps) {
            const engine::ValueMap map = value.toMap();
            QCOMPARE(map.size(), 4);
            QCOMPARE(map.at(0).first.toString(), QStringLiteral("texto"));
            QCOMPARE(map.at(1).first.toString(), QStringLiteral("align"));
            QCOMPARE(map.at(2).first.toString(), QStringLiteral("estilo"));
            QCOMPARE(map.at(3).first.toString(), QStringLiteral("tamanho"));
            QVERIFY(map.at(1).second.isInteger() && map.at(1).second.toInt64() == 0);
            QVERIFY(map.at(2).second.isInteger() && map.at(2).second.toInt64() == 0);
            sizes << int(map.at(3).second.toInt64());
        }
        QCOMPARE(sizes, (QList<int>{2, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1}));
    }

    // With no items neither renderer emits even a header, for either option.
    void emptyComanda()
    {
        for (const bool taxa : {false, true}) {
            QCOMPARE(ImpTextFormatter::formatComanda({}, taxa), QString());
            QVERIFY(ImpTextFormatter::buildComandaLines({}, taxa).isEmpty());
        }
    }

    // A line's fee is on by its number, however small, read leniently: what is not a number is 0.
    void feeLineByItsNumber_data()
    {
        QTest::addColumn<QString>("acrescimo");
        QTest::addColumn<bool>("on");
        QTest::newRow("a cent") << "0.01" << true;
        // Any value above zero turns the fee on, even one below a cent or beyond any real amount.
        // Zero, negative zero, negatives, a decimal comma, text and the empty string do not.
        QTest::newRow("below the fifth decimal") << "0.000004" << true;
        QTest::newRow("far below") << "1e-40" << true;
        QTest::newRow("beyond the largest amount") << "1e30" << true;
        QTest::newRow("zero with decimals") << "0.00000" << false;
        QTest::newRow("negative zero") << "-0.0" << false;
        QTest::newRow("negative") << "-0.000004" << false;
        QTest::newRow("decimal comma") << "0,5" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    // With a 30.00 subtotal the fee is 300 cents, or 10 %.
    void feeLineByItsNumber()
    {
        QFETCH(QString, acrescimo);
        QFETCH(bool, on);
        const RecordList<CmdProds> items = printtest::comanda({{"1", "PRATO", "UN", "30.00", "1", "30.00", acrescimo}});
        QCOMPARE(ImpTextFormatter::temTaxa(*items.front()), on);
        // The receipt's fee follows the same rule: 10 % of the subtotal whenever a line has one.
        QCOMPARE(ImpTextFormatter::totais(items).servicoCents, on ? qint64(300) : qint64(0));
    }

    // _padLeft and _padRight fill with blanks on the left or right and cut to the first six
    // characters. _center puts the smaller half of the gap on the left, adds nothing on the right
    // and never cuts. For "abc", the gap of 3 gives 1 blank. Each e with its combining accent
    // counts as one character.
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("center");
        // Width 6 throughout.
        QTest::newRow("short") << "ab" << "    ab" << "ab    " << "  ab";
        QTest::newRow("exact") << "abcdef" << "abcdef" << "abcdef" << "abcdef";
        QTest::newRow("long is cut, centre keeps it") << "abcdefgh" << "abcdef" << "abcdef" << "abcdefgh";
        QTest::newRow("odd gap") << "abc" << "   abc" << "abc   " << " abc";
        QTest::newRow("combining marks") << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")
                                         << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")
                                         << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")
                                         << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, center);
        QCOMPARE(ImpTextFormatter::_padLeft(text, 6), left);
        QCOMPARE(ImpTextFormatter::_padRight(text, 6), right);
        QCOMPARE(ImpTextFormatter::_center(text, 6), center);
    }
};

// No widgets are needed, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestImpTextFormatter)
#include "tst_imp_text_formatter.moc"

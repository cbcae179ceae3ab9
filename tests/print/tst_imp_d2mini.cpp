// The Sunmi receipt: the exact sequence of printer operations, and the spool stand-in's file.

#include "print_test_support.h"

#include "BaseConfigs/host_config.h"
#include "core/services/imp_d2mini.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "platform/sunmi_printer/sunmi_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using printtest::Item;
using Alignment = platform::SunmiPrinter::Alignment;

namespace {

// Records every operation; the operation numbered `failAt` (from 1) fails instead.
class RecordingPrinter : public platform::SunmiPrinter
{
public:
    // Names of the operations in call order; the tests compare the whole list.
    QStringList ops;
    // 0 never matches, because the number compared below starts at 1.
    int failAt = 0;

    QCoro::Task<> initPrinter() override { return op(QStringLiteral("init")); }
    QCoro::Task<> enterPrinterBuffer(bool clear) override { return op(QStringLiteral("enter(%1)").arg(clear)); }
    QCoro::Task<> setFontSize(int size) override { return op(QStringLiteral("font(%1)").arg(size)); }
    QCoro::Task<> setAlignment(Alignment alignment) override
    {
        return op(alignment == Alignment::Center ? QStringLiteral("center")
                  : alignment == Alignment::Right ? QStringLiteral("right") : QStringLiteral("left"));
    }
    QCoro::Task<> printText(QString text) override { return op(QStringLiteral("text:") + text); }
    QCoro::Task<> lineWrap(int lines) override { return op(QStringLiteral("feed(%1)").arg(lines)); }
    QCoro::Task<> exitPrinterBuffer(bool clear) override { return op(QStringLiteral("exit(%1)").arg(clear)); }

private:
    QCoro::Task<> op(QString name)
    {
        // Completes later, as the real service does.
        co_await platform::delay(0);
        // The number compared is the operation's own, ops.size()+1, and a failing operation throws
        // before it is recorded: with failAt 14, exactly 13 are kept.
        if (int(ops.size()) + 1 == failAt)
            throw platform::AppError(QStringLiteral("sem papel"));
        ops << name;
    }
};

// Wraps ImpD2mini::impConf in a task of its own, which the tests pass to datatest::run and
// datatest::runFailure.
QCoro::Task<> imprimir(RecordList<CmdProds> items)
{
    co_await ImpD2mini::impConf(std::move(items));
}

const QString sep32(32, QLatin1Char('='));
const QString sep20(20, QLatin1Char('='));
// U+2800, a blank Braille cell, used as padding in product lines.
const QString braille(1, QChar(0x2800));

// The twelve operations every receipt starts with, for comanda 12 on the date that comanda() sets.
QStringList head()
{
    return {"init", "enter(1)", "font(36)", "center", "text:COMANDA: 12 ", "center", "text:Data: 15/12/2025",
            "text:" + sep32, "center", QString::fromUtf8("text:NÃO É DOCUMENTO FISCAL"), "text:" + sep32,
            "text:Produtos     Qtde   Unit   Total"};
}

// Code 7 appears twice and prints as one line with quantity 3 and R$15.00. The fourth description
// is 14 characters, so it fills its line exactly. The subtotal is 15+10+1 = 26.00.
const QList<Item> threeCodes = {
    {"7", "COXINHA", "UN", "5.00", "1", "5.00", "0.50"},
    {"12", "QUEIJO PRATO FATIADO", "KG", "40.00", "0.25", "10.00", "1.00"},
    {"7", "COXINHA", "UN", "5.00", "2", "10.00", "1.00"},
    {"3", "ABCDEFGHIJKLMN", "UN", "1.00", "1", "1.00", ""},
};

} // namespace

class TestImpD2mini : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_printer = std::make_shared<RecordingPrinter>();
        platform::SunmiPrinter::setInstance(m_printer);
    }
    void cleanup()
    {
        // Resets the shared printer, the fee option and the spool directory so that no test
        // carries them into the next.
        platform::SunmiPrinter::setInstance(nullptr);
        HostConfig::usaTaxaServico = false;
        qunsetenv("QUILLO_POS_SPOOL_DIR");
    }

    void sequence_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("option on") << true
                                   << QStringList{"font(36)", "right", "text:SUBTOTAL: R$26.00", "right", "font(36)",
                                                  QString::fromUtf8("text:TX. SERVIÇO: R$2.60"), "right", "font(36)",
                                                  "text:TOTAL: R$28.60"};
        // With the option off, only TOTAL prints, yet it still includes the fee: 26.00 plus 2.60
        // is 28.60.
        QTest::newRow("option off still adds the fee") << false << QStringList{"right", "font(36)", "text:TOTAL: R$28.60"};
    }
    void sequence()
    {
        QFETCH(bool, option);
        QFETCH(QStringList, totals);
        HostConfig::usaTaxaServico = option;
        datatest::run(imprimir(printtest::comanda(threeCodes)));

        QStringList expected = head();
        // Products print in the order their codes first appear, with both code 7 rows merged. The
        // weighed item shows quantity x price = total; the others show quantity, unit and total.
        expected << "font(36)" << "text:00007-COXINHA" + QString(7, QChar(0x2800)) + "\n3.00 UN R$15.00"
                 << "font(36)" << "text:00012-QUEIJO PRATO F\n0.25 KG x R$40.00 = R$10.00"
                 << "font(36)" << "text:00003-ABCDEFGHIJKLMN\n1.00 UN R$1.00"
                 << "text:" + sep20 << "font(36)" << "text:" + sep20;
        expected += totals;
        expected << "feed(4)" << "text:" + sep32 << "exit(1)";
        QCOMPARE(m_printer->ops, expected);
    }

    void productLine_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("line");
        QTest::newRow("3 characters: eight Braille blanks, then spaces")
            << "PAO" << "00001-PAO" + QString(8, QChar(0x2800)) + "   ";
        QTest::newRow("13 characters") << "ABCDEFGHIJKLM" << "00001-ABCDEFGHIJKLM" + braille;
        QTest::newRow("14 characters, no padding") << "ABCDEFGHIJKLMN" << "00001-ABCDEFGHIJKLMN";
        QTest::newRow("longer is cut") << "ABCDEFGHIJKLMNOP" << "00001-ABCDEFGHIJKLMN";
        // An empty description still gets all of its padding.
        QTest::newRow("empty") << "" << "00001-" + QString(8, QChar(0x2800)) + QString(6, QLatin1Char(' '));
    }
    void productLine()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, line);
        QCOMPARE(ImpD2mini::linhaProduto(QStringLiteral("1"), descricao), line);
    }

    void failureEndsTheReceiptThere_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("initialise") << 1;
        // Operation 13 is the first product's font(36), so 14 is its text.
        QTest::newRow("first product") << 14;
        // The 27th and last operation is exit(1).
        QTest::newRow("leaving the buffer") << 27;
    }
    void failureEndsTheReceiptThere()
    {
        QFETCH(int, failAt);
        datatest::run(imprimir(printtest::comanda(threeCodes)));
        const QStringList whole = m_printer->ops;
        // A full receipt is 27 operations: the 12-line head, 6 for the three products, 3 for the
        // separators, 3 for the totals with the option off, and 3 to close.
        QCOMPARE(int(whole.size()), 27);

        // init() again gives a fresh RecordingPrinter with empty ops.
        init();
        m_printer->failAt = failAt;
        QCOMPARE(datatest::runFailure(imprimir(printtest::comanda(threeCodes))), QStringLiteral("AppError"));
        QCOMPARE(m_printer->ops, whole.mid(0, failAt - 1));
    }

    void noPrinterServiceFailsAsNotImplemented()
    {
        platform::SunmiPrinter::setInstance(nullptr);
        // With no printer instance and no spool directory set, impConf fails with
        // NotImplementedError.
        QCOMPARE(datatest::runFailure(imprimir(printtest::comanda(threeCodes))), QStringLiteral("NotImplementedError"));
    }

    void spoolWritesThe32ColumnReceipt()
    {
        QTemporaryDir spool;
        // An earlier receipt numbered 0004 already sits in the spool, so the new one must take the
        // next number, 0005.
        QFile earlier(spool.filePath(QStringLiteral("recibo-0004-externaUSB.txt")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        qputenv("QUILLO_POS_SPOOL_DIR", spool.path().toUtf8());
        platform::SunmiPrinter::setInstance(nullptr);
        HostConfig::usaTaxaServico = true;
        platform::ConsoleCapture console;
        datatest::run(imprimir(printtest::comanda({{"7", "PAO", "UN", "5.00", "2", "10.00", "1.00"}})));

        const QString path = QDir(spool.path()).absoluteFilePath(QStringLiteral("recibo-0005-internaD2.txt"));
        QVERIFY(console.contains(QStringLiteral("[sunmi_printer] recibo gravado em ") + path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Centred in 32 columns: "COMANDA: 12 " is 12 characters, so (32-12)/2 = 10 spaces; the
        // date line is 16 characters, so 8 spaces.
        QCOMPARE(lines[0], QString(10, QLatin1Char(' ')) + "COMANDA: 12 ");
        QCOMPARE(lines[1], QString(8, QLatin1Char(' ')) + "Data: 15/12/2025");
        QCOMPARE(lines[2], sep32);
        QCOMPARE(lines[3], QString(5, QLatin1Char(' ')) + QString::fromUtf8("NÃO É DOCUMENTO FISCAL"));
        QCOMPARE(lines[5], QStringLiteral("Produtos     Qtde   Unit   Total"));
        QCOMPARE(lines[6], QString(6, QLatin1Char(' ')) + "00007-PAO" + QString(8, QChar(0x2800)) + "   ");
        // The 15-character line gets (32-15)/2 = 8.5 spaces, cut down to 8.
        QCOMPARE(lines[7], QString(8, QLatin1Char(' ')) + "2.00 UN R$10.00");
        // Alignment holds until changed: the separators after a centred text are centred too.
        QCOMPARE(lines[8], QString(6, QLatin1Char(' ')) + sep20);
        QCOMPARE(lines[9], lines[8]);
        // Right-aligned in 32 columns: the 17-character SUBTOTAL gets 15 spaces, and the
        // 14-character TOTAL below gets 18.
        QCOMPARE(lines[10], QString(15, QLatin1Char(' ')) + "SUBTOTAL: R$10.00");
        QCOMPARE(lines[11], QString(13, QLatin1Char(' ')) + QString::fromUtf8("TX. SERVIÇO: R$1.00"));
        QCOMPARE(lines[12], QString(18, QLatin1Char(' ')) + "TOTAL: R$11.00");
        // feed(4) leaves four empty lines, then the closing separator comes, and the final newline
        // leaves one last empty piece after the split.
        QCOMPARE(lines.mid(13), (QStringList{"", "", "", "", sep32, ""}));
    }

private:
    std::shared_ptr<RecordingPrinter> m_printer;
};

QTEST_GUILESS_MAIN(TestImpD2mini)
#include "tst_imp_d2mini.moc"

// Item and test labels through the host's real dispatcher and the stand-in printer's journal;
// the scale error log's format, bound and failures; the label layout calls.

#include "bizerba_test_support.h"

#include "ball/bizerba_ball.h"
#include "ball/bizerba_scale_log.h"
#include "core/services/bizerba_label_service.h"
#include "core/services/bizerba_prefs.h"
#include "settings.h"
#include "win32/filedialog.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace {

// A FilePicker whose open dialog returns answer without showing anything; with an empty answer,
// pickLayout gives nullopt.
struct Picker : FilePicker
{
    QString answer;
    QString getOpenFileName(QWidget *, const QString &, const QString &) override { return answer; }
};

} // namespace

class TestBizerbaLabels : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs in bizerba mode on the manual clock, whose wall time fixes the date printed
    // on labels; cleanup undoes both.
    void init()
    {
        isBizerba = true;
        platform::Clock::setInstance(&m_clock);
    }
    void cleanup()
    {
        isBizerba = false;
        platform::Clock::setInstance(nullptr);
    }

    void itemLabelFields();
    void fieldTextsCannotOpenFields();
    void emptyComandaHasNoQr();
    void printErrorIsShownAndLogged();
    void outsideBizerbaModeNothingPrints();
    void testLabelUsesTheLiveWeight();
    void layoutCalls();

    void logEntryFormat();
    void logBoundKeepsNewestWholeEntries();
    void logFailuresStayOnTheConsole();

private:
    // This fixed wall time produces the date field that itemLabelFields checks.
    platform::ManualClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
};

// Numbers print with comma decimals: 0.35 kg becomes "0,350", 89.9 becomes "89,90", the total
// 31.465 rounds to "31,47", and the 0.04 tare becomes "0,040". The comanda "27" fills field 226
// and brings the BIZBCD barcode and field 31.
void TestBizerbaLabels::itemLabelFields()
{
    HostFixture host;
    SimFixture sim(QJsonObject{{"spool", host.folder.path("spool")}});
    const auto result = platform::waitFor(BizerbaLabelService().imprimirEtiquetaItem(
        QStringLiteral("27"), QStringLiteral("PICANHA"), 0.35, 89.9, 0.04, 31.465, QStringLiteral("sem sal")));
    QCOMPARE(result, std::nullopt);
    const QString all = printed().join('\n');
    for (const char *field : {"^[1;0,350", "^[5;89,90", "^[7;31,47", "^[9;0,040", "^[10;Tara (kg)", "^[21;R$/kg",
                              "^[25;Peso Líq. (kg)", "^[27;05/03/26", "^[73;PICANHA", "^[223;sem sal",
                              "^[226;Comanda nº 27", "^[31;"})
        QVERIFY2(all.contains(QString::fromUtf8(field)), field);
    QVERIFY(all.contains(QStringLiteral("BIZBCD;DOTWIDTH=2")));
}

void TestBizerbaLabels::fieldTextsCannotOpenFields()
{
    // cleanText turns a line break into a space and drops ESC and every "^", so no field marker
    // can survive inside a text.
    QCOMPARE(BizerbaLabelService::cleanText(QStringLiteral("A\nB\x1b^[7;0,01")), QStringLiteral("A B [7;0,01"));
    QCOMPARE(BizerbaLabelService::cleanText(QStringLiteral("^^[x")), QStringLiteral("[x"));


    HostFixture host;
    SimFixture sim;
    // "X\r\n^[7;0,01" prints as "X  [7;0,01": the CR and the LF each become a space, and the caret
    // that would open field 7 is removed.
    platform::waitFor(BizerbaLabelService().imprimirEtiquetaItem(QStringLiteral("27"), QStringLiteral("X\r\n^[7;0,01"),
                                                                 1, 10, 0, 10));
    const QStringList lines = printed();
    QVERIFY(lines.join('\n').contains(QStringLiteral("^[73;X  [7;0,01")));
    // One line per field: the description opened no field of its own.
    QCOMPARE(std::count_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("^[7;")); }), 1);
}

// With an empty comanda, field 226 is still printed, with a quote right after it, but there is no
// barcode and no field 31.
void TestBizerbaLabels::emptyComandaHasNoQr()
{
    HostFixture host;
    SimFixture sim;
    platform::waitFor(BizerbaLabelService().imprimirEtiquetaItem(QString(), QStringLiteral("X"), 1, 10, 0, 10));
    const QString all = printed().join('\n');
    QVERIFY(all.contains(QStringLiteral("^[226;\"")));
    QVERIFY(!all.contains(QStringLiteral("BIZBCD")));
    QVERIFY(!all.contains(QStringLiteral("^[31;")));
}

void TestBizerbaLabels::printErrorIsShownAndLogged()
{
    HostFixture host;
    SimFixture sim(QJsonObject{{"printer", QJsonObject{{"members", QJsonObject{{"PageModePrint", QJsonObject{{"hresult", "0x80004005"}}}}}}}});
    const auto result = platform::waitFor(BizerbaLabelService().imprimirEtiquetaItem(QStringLiteral("1"), QStringLiteral("X"), 1, 1, 0, 1));
    QVERIFY(result.has_value());
    QVERIFY2(result->startsWith(QStringLiteral("Falha ao imprimir a etiqueta: PageModePrint")), qPrintable(*result));
    QVERIFY(BizerbaScaleLog::read().contains(QStringLiteral("] printLabel\nChannelError(printer, ")));
}

void TestBizerbaLabels::outsideBizerbaModeNothingPrints()
{
    HostFixture host;
    SimFixture sim;
    isBizerba = false;
    QCOMPARE(platform::waitFor(BizerbaLabelService().imprimirEtiquetaItem(QStringLiteral("1"), QStringLiteral("X"), 1, 1, 0, 1)),
             std::optional<QString>(BizerbaLabelService::foraDoModo));
    QCOMPARE(platform::waitFor(BizerbaLabelService().imprimirEtiquetaTeste()), BizerbaLabelService::foraDoModo);
    QCOMPARE(platform::waitFor(BizerbaLabelService::getLayout()), QString());
    QCOMPARE(platform::waitFor(BizerbaLabelService::pickLayout()), std::nullopt);
    QVERIFY(SimFixture::lines().isEmpty());
}

void TestBizerbaLabels::testLabelUsesTheLiveWeight()
{
    {
        HostFixture host;
        // The scale's "0500" reading gives 0,500 kg, and field 7 shows 27,95, which is 0.5 ×
        // 55.90.
        SimFixture sim(QJsonObject{{"weights", QJsonArray{"0500"}}});
        QCOMPARE(platform::waitFor(BizerbaLabelService().imprimirEtiquetaTeste()), QStringLiteral("Etiqueta impressa!"));
        const QString all = printed().join('\n');
        QVERIFY(all.contains(QStringLiteral("^[1;0,500")));
        QVERIFY(all.contains(QStringLiteral("^[7;27,95")));
        QVERIFY(all.contains(QStringLiteral("^[73;ETIQUETA DE TESTE")));
        QVERIFY(all.contains(QStringLiteral("^[226;Comanda nº 123")));
    }
    // A failed weight reads as 0 g; the label still prints, and the message says the weight was
    // not read.
    HostFixture host;
    // With DirectIO(900) answering result 111, the weight read fails.
    SimFixture sim(QJsonObject{{"scale", QJsonObject{{"members", QJsonObject{{"DirectIO(900)", QJsonObject{{"result", 111}}}}}}}});
    QCOMPARE(platform::waitFor(BizerbaLabelService().imprimirEtiquetaTeste()),
             QStringLiteral("Etiqueta impressa! Peso não lido da balança."));
    QVERIFY(printed().join('\n').contains(QStringLiteral("^[1;0,000")));
}

void TestBizerbaLabels::layoutCalls()
{
    HostFixture host;
    Picker picker;
    SetFilePicker(&picker);
    // The picker's empty answer gives nullopt.
    QCOMPARE(platform::waitFor(BizerbaLabelService::pickLayout()), std::nullopt);
    picker.answer = QStringLiteral("/tmp/etiqueta.xml");
    QCOMPARE(platform::waitFor(BizerbaLabelService::pickLayout()), std::optional<QString>(picker.answer));
    // Picking stores nothing; setLayout does.
    QVERIFY(ReadSettingString(QStringLiteral("LabelLayout")).isEmpty());
    platform::waitFor(BizerbaLabelService::setLayout(picker.answer));
    QCOMPARE(platform::waitFor(BizerbaLabelService::getLayout()), picker.answer);
    // Unregisters the picker so that later code never reaches this stack object.
    SetFilePicker(nullptr);
}

void TestBizerbaLabels::logEntryFormat()
{
    SupportFolder folder;
    QCOMPARE(BizerbaScaleLog::read(), QString());
    QCOMPARE(BizerbaScaleLog::filePath(), folder.path("bizerba_scale_error.log"));

    // stamp takes microseconds since the epoch and prints milliseconds, adding three more digits
    // only when the microsecond remainder is not zero: base+456 gives ".123456" and base+7 gives
    // ".123007".
    const qint64 base = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123)).toMSecsSinceEpoch() * 1000;
    QCOMPARE(BizerbaScaleLog::stamp(base), QStringLiteral("2026-03-05T14:07:09.123"));
    QCOMPARE(BizerbaScaleLog::stamp(base + 456), QStringLiteral("2026-03-05T14:07:09.123456"));
    QCOMPARE(BizerbaScaleLog::stamp(base + 7), QStringLiteral("2026-03-05T14:07:09.123007"));

    // The wall time is base/1000 milliseconds, so both entries are stamped ".123". Each entry is
    // "[stamp] method", the message, an optional trace line, then "---".
    m_clock.setWallTime(QDateTime::fromMSecsSinceEpoch(base / 1000));
    BizerbaScaleLog::writeError(QStringLiteral("connectTo"), QStringLiteral("ChannelError(scale, x)"), QStringLiteral("#0 here"));
    BizerbaScaleLog::writeError(QStringLiteral("sendTara"), QStringLiteral("Tara negativa bloqueada: -1"));
    QCOMPARE(BizerbaScaleLog::read(),
             QStringLiteral("[2026-03-05T14:07:09.123] connectTo\nChannelError(scale, x)\n#0 here\n---\n"
                            "[2026-03-05T14:07:09.123] sendTara\nTara negativa bloqueada: -1\n---\n"));
    BizerbaScaleLog::clear();
    QCOMPARE(BizerbaScaleLog::read(), QString());
    // clear empties the file but keeps it on disk.
    QVERIFY(QFile::exists(BizerbaScaleLog::filePath()));
}

void TestBizerbaLabels::logBoundKeepsNewestWholeEntries()
{
    // Entries of about 4000 bytes are appended until the file shrinks. Before the cut it stays
    // under maxBytes plus one entry; after it, the file holds at most half of maxBytes and only
    // whole entries, within one entry of that half.
    SupportFolder folder;
    const QString big(4000, QLatin1Char('x'));
    int written = 0;
    qint64 previous = 0;
    // Append until the file is cut back.
    while (true) {
        BizerbaScaleLog::writeError(QStringLiteral("priceTrigger"), QString::number(written++) + big);
        const qint64 size = QFileInfo(BizerbaScaleLog::filePath()).size();
        if (size < previous)
            break;
        previous = size;
        QVERIFY(size <= BizerbaScaleLog::maxBytes + 5000);
    }
    const QByteArray bytes = BizerbaScaleLog::read().toUtf8();
    QVERIFY(bytes.size() <= BizerbaScaleLog::maxBytes / 2);
    QVERIFY(bytes.size() > BizerbaScaleLog::maxBytes / 2 - 5000);
    // Whole entries only, the newest ones, in order.
    const QStringList entries = QString::fromUtf8(bytes).split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    for (const QString &entry : entries)
        QVERIFY(entry.startsWith(QLatin1Char('[')) && entry.count('\n') == 2);
    // Each message starts with its counter, so the last kept entry is number written-1 and the
    // first is written minus the number kept, which shows the kept entries are the newest and in
    // sequence.
    QCOMPARE(entries.last().section('\n', 1, 1).section('x', 0, 0), QString::number(written - 1));
    QCOMPARE(entries.first().section('\n', 1, 1).section('x', 0, 0), QString::number(written - entries.size()));

    // A write after the cut appends in the usual way.
    BizerbaScaleLog::writeError(QStringLiteral("printLabel"), QStringLiteral("newest"));
    QVERIFY(BizerbaScaleLog::read().endsWith(QStringLiteral("] printLabel\nnewest\n---\n")));
}

void TestBizerbaLabels::logFailuresStayOnTheConsole()
{
    SupportFolder folder;
    QFile blocker(folder.path("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The support folder points inside a regular file, so the log cannot be created; the failure
    // must show on the console with the [BIZERBA][log] prefix, and read returns an empty string.
    qputenv("QUILLO_APP_SUPPORT_DIR", folder.path("file/inner").toUtf8());
    platform::ConsoleCapture console;
    BizerbaScaleLog::writeError(QStringLiteral("connectTo"), QStringLiteral("x"));
    QVERIFY(console.anyContains(QStringLiteral("[BIZERBA][log] ")));
    QCOMPARE(BizerbaScaleLog::read(), QString());
}

// QTEST_MAIN is used rather than the GUI-less macro, because HostFixture creates a QWidget.
QTEST_MAIN(TestBizerbaLabels)
#include "tst_bizerba_labels.moc"

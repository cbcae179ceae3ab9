// The device-services channel over the real codec: the application's services at one end of an
// in-process messenger, the spool stand-in (or a scripted handler) at the host end.

#include "print_test_support.h"

#include "core/services/imp_service_m10.h"
#include "core/services/pos_printer_channel.h"
#include "data_test_support.h"
#include "platform/console.h"
#include "utils/imp_text_formatter.h"

#include <engine/inprocessmessenger.h>
#include <engine/methodchannel.h>
#include <pos_printer_standin.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using engine::MethodCall;
using engine::MethodReply;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// Registering engine::Value as a metatype lets it be a column type in the data tables of
// badArgumentsAreErrorAnswers and fingerprintReplies.
Q_DECLARE_METATYPE(engine::Value)

namespace {

// Lists the printers through the application's service and keeps only each one's type text, in the
// order returned, so rows can compare plain string lists.
QCoro::Task<QStringList> listedTypes()
{
    const QList<ImpressoraDisponivel> printers = co_await ImpServiceM10::listarImpressorasDisponiveis();
    QStringList types;
    for (const ImpressoraDisponivel &printer : printers)
        types << printer.type;
    co_return types;
}

QCoro::Task<> printUsb(QString text)
{
    co_await ImpServiceM10::imprimirViaUSBVID(std::move(text));
}

QCoro::Task<> printM10(ValueList lines)
{
    co_await ImpServiceM10::imprimirComandaViaInterna(std::move(lines));
}

// The failure's message, "" when there was none.
template<typename T>
QString failureMessage(QCoro::Task<T> task)
{
    try {
        // waitFor runs the task to its end. An AppError becomes "TypeName: message", so a failure
        // with no message still ends in ": ", as the not-implemented rows of printErrors expect.
        platform::waitFor(std::move(task));
    } catch (const platform::AppError &error) {
        return error.typeName() + QStringLiteral(": ") + error.message();
    }
    return {};
}

QString readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so a comparison against the expected text
    // fails visibly instead of matching an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

QCoro::Task<engine::MethodResult> rawCall(engine::MethodChannel *channel, QString method, Value args)
{
    co_return co_await channel->invokeMethod(std::move(method), std::move(args));
}

// Two lines, one counted in UN and one in KG with a non-ASCII description, so the receipts also
// carry UTF-8 text through the channel and into the spool file.
const auto sampleComanda = printtest::comanda({{"7", "COXINHA", "UN", "5.00", "2", "10.00"},
                                               {"12", QString::fromUtf8("PÃO FRANCÊS"), "KG", "12.00", "0.5", "6.00"}});

} // namespace

class TestPosPrinter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_spool = std::make_unique<QTemporaryDir>();
        m_messenger = std::make_unique<engine::InProcessMessenger>();
        m_standIn = pos_printer::StandIn::install(m_messenger->hostEnd(), m_spool->path());
        m_appChannel = std::make_shared<engine::MethodChannel>(m_messenger->appEnd(), PosPrinterChannel::kName);
        PosPrinterChannel::install(std::make_shared<PosPrinterChannel>(m_appChannel));
    }
    void cleanup()
    {
        PosPrinterChannel::install(nullptr);
        m_standIn.reset();
        m_appChannel.reset();
        m_messenger.reset();
        qunsetenv(pos_printer::kSpoolVariable);
    }

    void listing_data()
    {
        QTest::addColumn<QByteArray>("script"); // "" for none
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("console");
        QTest::addColumn<QString>("failure");

        QTest::newRow("one of each kind") << QByteArray() << QStringList{"internaD2", "internaM10", "externaUSB"} << "" << "";
        // Entries that are not maps, and entries whose type is missing, empty or null, are
        // dropped. A numeric type becomes its text "5", and duplicates are kept in order.
        QTest::newRow("empty, missing, non-text types and non-maps")
            << QByteArray(R"({"printers":[{"type":"internaM10","vendorId":1155},{"type":""},{"label":"x"},"texto",)"
                          R"({"type":5},{"type":null},{"type":"externaUSB"},{"type":"externaUSB"}]})")
            << QStringList{"internaM10", "5", "externaUSB", "externaUSB"} << "" << "";
        // A printers value that is not a list, or is null, gives an empty list with no console
        // line and no failure.
        QTest::newRow("not a list") << QByteArray(R"({"printers":{"type":"internaD2"}})") << QStringList{} << "" << "";
        QTest::newRow("no answer") << QByteArray(R"({"printers":null})") << QStringList{} << "" << "";
        // An error answer does not raise: the service prints one console line quoting the message
        // ('' when there is none) and returns an empty list.
        QTest::newRow("error with a message")
            << QByteArray(R"({"errors":{"listarImpressorasDisponiveis":{"code":"offline","message":"Sem comunicação"}}})")
            << QStringList{} << QString::fromUtf8("Erro ao listar impressoras: 'Sem comunicação'.") << "";
        QTest::newRow("error without a message")
            << QByteArray(R"({"errors":{"listarImpressorasDisponiveis":{"code":"offline"}}})")
            << QStringList{} << "Erro ao listar impressoras: ''." << "";
        // Only a not-implemented answer reaches the caller as a failure; runFailure gives back the
        // failure's type name.
        QTest::newRow("not implemented") << QByteArray(R"({"notImplemented":["listarImpressorasDisponiveis"]})")
                                         << QStringList{} << "" << "NotImplementedError";
    }
    void listing()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, types);
        QFETCH(QString, console);
        QFETCH(QString, failure);
        if (!script.isEmpty())
            writeScript(script);
        // The capture starts before the call so that the service's console line is caught.
        platform::ConsoleCapture capture;
        if (failure.isEmpty())
            QCOMPARE(datatest::run(listedTypes()), types);
        else
            QCOMPARE(datatest::runFailure(listedTypes()), failure);
        QCOMPARE(capture.lines(), console.isEmpty() ? QStringList() : QStringList{console});
    }

    void brokenScriptIsReportedAndIgnored()
    {
        writeScript("{\"printers\": [");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[pos_printer\\] pos_printer.json ignorado")));
        QCOMPARE(datatest::run(listedTypes()), (QStringList{"internaD2", "internaM10", "externaUSB"}));
    }

    void printsLandInTheSpool()
    {
        // Receipt files in a spool folder are numbered in print order and named after the printer
        // kind: this first print is 0001 and the next one is 0002.
        const QString text = ImpTextFormatter::formatComanda(sampleComanda, false);
        const QString usbPath = QDir(m_spool->path()).absoluteFilePath(QStringLiteral("recibo-0001-externaUSB.txt"));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("[pos_printer] recibo gravado em ") + usbPath));
        QCOMPARE(datatest::runFailure(printUsb(text)), QString());
        QCOMPARE(readFile(usbPath), text);

        // The internal printer takes structured lines. Its file holds each line's "texto" followed
        // by a newline, and the other fields of a line are left out.
        const ValueList lines = ImpTextFormatter::buildComandaLines(sampleComanda, false);
        QString expected;
        for (const Value &line : lines)
            expected += line.toMap().value(QStringLiteral("texto")).toString() + QLatin1Char('\n');
        const QString m10Path = QDir(m_spool->path()).absoluteFilePath(QStringLiteral("recibo-0002-internaM10.txt"));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("[pos_printer] recibo gravado em ") + m10Path));
        QCOMPARE(datatest::runFailure(printM10(lines)), QString());
        QCOMPARE(readFile(m10Path), expected);
    }

    // USB prints go out as imprimirViaICOD and internal ones as imprimirComandaInterna, so each
    // script names the method it targets. With a message, both the console line and the
    // ChannelError carry it. Without one, the console quotes '' and the error falls back to a
    // fixed text for that printer.
    void printErrors_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("console");
        QTest::addColumn<QString>("failure");
        QTest::newRow("usb, paper out") << true
            << QByteArray(R"({"errors":{"imprimirViaICOD":{"code":"papel","message":"Sem papel"}}})")
            << "Erro na impressao ICOD: 'Sem papel'." << "ChannelError: Sem papel";
        QTest::newRow("usb, no message") << true << QByteArray(R"({"errors":{"imprimirViaICOD":{"code":"offline"}}})")
            << "Erro na impressao ICOD: ''." << "ChannelError: Erro na impressao externa.";
        QTest::newRow("m10, offline") << false
            << QByteArray(R"({"errors":{"imprimirComandaInterna":{"code":"offline","message":"Impressora desligada"}}})")
            << "Erro na impressao da comanda interna: 'Impressora desligada'." << "ChannelError: Impressora desligada";
        QTest::newRow("m10, no message") << false << QByteArray(R"({"errors":{"imprimirComandaInterna":{"code":"x"}}})")
            << "Erro na impressao da comanda interna: ''." << "ChannelError: Erro na impressao interna.";
        QTest::newRow("usb, not implemented") << true << QByteArray(R"({"notImplemented":["imprimirViaICOD"]})")
            << "" << "NotImplementedError: ";
        QTest::newRow("m10, not implemented") << false << QByteArray(R"({"notImplemented":["imprimirComandaInterna"]})")
            << "" << "NotImplementedError: ";
    }
    void printErrors()
    {
        QFETCH(bool, usb);
        QFETCH(QByteArray, script);
        QFETCH(QString, console);
        QFETCH(QString, failure);
        writeScript(script);
        platform::ConsoleCapture capture;
        QCOMPARE(usb ? failureMessage(printUsb(QStringLiteral("x\n")))
                     : failureMessage(printM10(ImpTextFormatter::buildComandaLines(sampleComanda, false))),
                 failure);
        QCOMPARE(capture.lines(), console.isEmpty() ? QStringList() : QStringList{console});
        // No receipt file is left in the spool folder when the answer is an error.
        QCOMPARE(QDir(m_spool->path()).entryList({QStringLiteral("recibo-*")}).size(), 0);
    }

    void unwritableSpoolIsAnErrorAnswer()
    {
        const QString gone = m_spool->path();
        QVERIFY(m_spool->remove());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[pos_printer\\] falha ao gravar")));
        const QString failure = failureMessage(printUsb(QStringLiteral("x\n")));
        QVERIFY2(failure.startsWith(QString::fromUtf8("ChannelError: Não foi possível gravar o recibo")), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(gone));
    }

    // Each row breaks one argument: a text field that is not text, arguments that are not a map,
    // lines that are not a list, or a line without texto. Every row must come back as an
    // argumento_invalido error with no file written.
    void badArgumentsAreErrorAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Value>("args");
        QTest::newRow("usb without text") << "imprimirViaICOD" << Value(ValueMap{{"texto", 5}});
        QTest::newRow("usb, not a map") << "imprimirViaICOD" << Value("texto");
        QTest::newRow("m10 without lines") << "imprimirComandaInterna" << Value(ValueMap{{"linhas", "x"}});
        QTest::newRow("m10, line without text") << "imprimirComandaInterna"
                                                << Value(ValueMap{{"linhas", ValueList{Value(ValueMap{{"align", 0}})}}});
    }
    void badArgumentsAreErrorAnswers()
    {
        QFETCH(QString, method);
        QFETCH(Value, args);
        const engine::MethodResult result = datatest::run(rawCall(m_appChannel.get(), method, args));
        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), QStringLiteral("argumento_invalido"));
        QCOMPARE(QDir(m_spool->path()).entryList({QStringLiteral("recibo-*")}).size(), 0);
    }

    void undecodableReply()
    {
        m_messenger->hostEnd()->setMessageHandler(PosPrinterChannel::kName,
                                                  [](const QByteArray &, engine::BinaryMessenger::Reply reply) {
                                                      reply(QByteArrayLiteral("\x07\x01garbage"));
                                                  });
        platform::ConsoleCapture capture;
        // Listing ends with one console line and an empty list, while printing raises a
        // ChannelError.
        QCOMPARE(datatest::run(listedTypes()), QStringList());
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().startsWith(QStringLiteral("Erro ao listar impressoras: '")));
        QVERIFY(failureMessage(printUsb(QStringLiteral("x"))).startsWith(QStringLiteral("ChannelError: ")));
    }

    void withoutDeviceServicesEverythingIsNotImplemented()
    {
        // No channel installed (no engine), and a channel nobody answers.
        PosPrinterChannel::install(nullptr);
        QCOMPARE(datatest::runFailure(listedTypes()), QStringLiteral("NotImplementedError"));
        QCOMPARE(datatest::runFailure(printUsb(QStringLiteral("x"))), QStringLiteral("NotImplementedError"));

        // An empty handler leaves nobody answering on the host end. A fresh channel is installed
        // so the calls still go over the messenger, and they still end as NotImplementedError.
        m_messenger->hostEnd()->setMessageHandler(PosPrinterChannel::kName, {});
        PosPrinterChannel::install(std::make_shared<PosPrinterChannel>(m_appChannel));
        QCOMPARE(datatest::runFailure(listedTypes()), QStringLiteral("NotImplementedError"));
        QCOMPARE(datatest::runFailure(printM10({})), QStringLiteral("NotImplementedError"));
    }

    void standInOnlyWithASpoolFolder()
    {
        engine::InProcessMessenger other;
        QVERIFY(!pos_printer::StandIn::installFromEnvironment(other.hostEnd()));
        qputenv(pos_printer::kSpoolVariable, m_spool->filePath(QStringLiteral("missing")).toUtf8());
        QVERIFY(!pos_printer::StandIn::installFromEnvironment(other.hostEnd()));
        qputenv(pos_printer::kSpoolVariable, m_spool->path().toUtf8());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[pos_printer\\] recibos em ")));
        QVERIFY(pos_printer::StandIn::installFromEnvironment(other.hostEnd()));
    }

    void heldAnswerArrivesOnRelease()
    {
        m_standIn->setHolding(true);
        std::optional<QStringList> types;
        auto task = listedTypes();
        task.then([&types](QStringList value) { types = value; });
        QTRY_COMPARE(m_standIn->heldCount(), 1);
        // The short wait lets queued events run, so an answer that had not been held would already
        // have set types.
        QTest::qWait(20);
        QVERIFY(!types);
        // Releasing sends the held answer. The three default printers then arrive through the
        // then() continuation, which writes into the local optional captured by reference.
        m_standIn->releaseHeld();
        QTRY_VERIFY(types.has_value());
        QCOMPARE(types->size(), 3);
    }

    void fingerprintMethodsAreNotOnTheStandIn()
    {
        auto device = PosPrinterChannel::current();
        QCOMPARE(datatest::runFailure(device->idbioIsConnected()), QStringLiteral("NotImplementedError"));
        QCOMPARE(datatest::runFailure(device->biometriaCapture()), QStringLiteral("NotImplementedError"));
    }

    // Every call is answered with the same value. The capture methods turn the id of a map answer
    // into text and give "-1" for anything else. The yes/no methods count only a real true, not
    // the text "true".
    void fingerprintReplies_data()
    {
        QTest::addColumn<Value>("answer");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("yes");
        QTest::newRow("recognised") << Value(ValueMap{{"id", "12"}}) << "12" << false;
        QTest::newRow("numeric id") << Value(ValueMap{{"id", 5}}) << "5" << false;
        QTest::newRow("map without id") << Value(ValueMap{{"ok", true}}) << "-1" << false;
        QTest::newRow("null id") << Value(ValueMap{{"id", nullptr}}) << "-1" << false;
        QTest::newRow("no answer") << Value() << "-1" << false;
        QTest::newRow("not a map") << Value("12") << "-1" << false;
        QTest::newRow("true") << Value(true) << "-1" << true;
        QTest::newRow("false") << Value(false) << "-1" << false;
        QTest::newRow("text is no boolean") << Value("true") << "-1" << false;
    }
    void fingerprintReplies()
    {
        QFETCH(Value, answer);
        QFETCH(QString, id);
        QFETCH(bool, yes);
        QList<MethodCall> calls;
        // This host channel takes the channel name on the host end, records each call and answers
        // it with the row's value.
        engine::MethodChannel host(m_messenger->hostEnd(), PosPrinterChannel::kName);
        host.setMethodCallHandler([&calls, answer](const MethodCall &call, MethodReply reply) {
            calls << call;
            reply.success(answer);
        });
        auto device = PosPrinterChannel::current();
        QCOMPARE(datatest::run(device->idbioCapture()), id);
        QCOMPARE(datatest::run(device->biometriaCapture()), id);
        QCOMPARE(datatest::run(device->idbioIsConnected()), yes);
        QCOMPARE(datatest::run(device->idbioInsertBio(7, QStringLiteral("TPL"))), yes);
        QCOMPARE(datatest::run(device->biometriaInsertBio(8, QStringLiteral("TPL2"))), yes);

        // Five calls are recorded in the order made: both captures, the connection check, then the
        // two inserts.
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls[0].method, QStringLiteral("idbioCapture"));
        // A capture is sent with null arguments. An insert wraps its id and template in a map
        // under "args", with the id sent as an integer.
        QVERIFY(calls[0].arguments.isNull());
        QCOMPARE(calls[3].method, QStringLiteral("idbioInsertBio"));
        const ValueMap inner = calls[3].arguments.toMap().value(QStringLiteral("args")).toMap();
        QCOMPARE(inner.value(QStringLiteral("id")).toInt64(), qint64(7));
        QVERIFY(inner.value(QStringLiteral("id")).isInteger());
        QCOMPARE(inner.value(QStringLiteral("digital")).toString(), QStringLiteral("TPL"));
        QCOMPARE(calls[4].method, QStringLiteral("biometriaInsertBio"));
    }

    void fingerprintErrorsReachTheCaller()
    {
        engine::MethodChannel host(m_messenger->hostEnd(), PosPrinterChannel::kName);
        // Every call fails with the same code and message. The message reaches the caller as a
        // ChannelError, whether the method returns an id or a yes/no.
        host.setMethodCallHandler([](const MethodCall &, MethodReply reply) {
            reply.error(QStringLiteral("leitor"), QStringLiteral("Leitor desconectado"));
        });
        auto device = PosPrinterChannel::current();
        QCOMPARE(failureMessage(device->idbioCapture()), QStringLiteral("ChannelError: Leitor desconectado"));
        QCOMPARE(failureMessage(device->biometriaInsertBio(1, QString())), QStringLiteral("ChannelError: Leitor desconectado"));
    }

private:
    void writeScript(const QByteArray &script)
    {
        QFile file(QDir(m_spool->path()).filePath(QStringLiteral("pos_printer.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
    }

    // These are recreated in init for each test, and cleanup releases them with the messenger
    // last.
    std::unique_ptr<QTemporaryDir> m_spool;
    std::unique_ptr<engine::InProcessMessenger> m_messenger;
    std::shared_ptr<pos_printer::StandIn> m_standIn;
    std::shared_ptr<engine::MethodChannel> m_appChannel;
};

QTEST_GUILESS_MAIN(TestPosPrinter)
#include "tst_pos_printer.moc"

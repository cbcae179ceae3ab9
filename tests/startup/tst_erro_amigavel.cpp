// Friendly texts for every kind of failure, and the technical details support asks for.

#include "Splash_Screen/erro_amigavel.h"
#include "BaseConfigs/host_config.h"
#include "platform/errors.h"

#include <QTest>
#include <stdexcept>

using namespace platform;
// Registers std::exception_ptr with Qt's meta-type system so the data table can hold thrown errors
// in a column and QFETCH can read them back.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestErroAmigavel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. It restores the host settings because
    // classifiesEveryFailure overwrites hostname on each row. The details tests expect exactly
    // these three values in their Servidor, Banco and Dispositivo lines.
    void init()
    {
        HostConfig::hostname = QStringLiteral("10.0.0.5:8080");
        HostConfig::banco = QStringLiteral("T");
        HostConfig::deviceId = QStringLiteral("abc123");
    }

    // Each row pairs one thrown error with the title, message, hint and icon it should produce. An
    // empty hint means no hint at all (checked at 138). The icon is stored as int so the column
    // needs no extra meta-type.
    void classifiesEveryFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("hostname");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<int>("icone");

        const QString host = QStringLiteral("10.0.0.5:8080");
        QTest::newRow("time-out") << std::make_exception_ptr(TimeoutError("x")) << host << "O servidor não respondeu"
                                  << "A busca demorou demais e foi cancelada."
                                  << "Verifique a rede e se o servidor (10.0.0.5:8080) está ligado." << int(ErroIcone::ampulhetaRiscada);
        QTest::newRow("time-out, no host") << std::make_exception_ptr(TimeoutError("x")) << QString() << "O servidor não respondeu"
                                           << "A busca demorou demais e foi cancelada."
                                           << "Verifique a rede e se o servidor está ligado." << int(ErroIcone::ampulhetaRiscada);
        QTest::newRow("connection") << std::make_exception_ptr(ConnectionError("refused")) << host << "Sem conexão com o servidor"
                                    << "Não foi possível se comunicar com o servidor (10.0.0.5:8080)."
                                    << "Confira o Wi-Fi/cabo de rede do equipamento e o endereço do servidor."
                                    << int(ErroIcone::wifiDesligado);
        QTest::newRow("connection, no host") << std::make_exception_ptr(ConnectionError("refused")) << QString()
                                             << "Sem conexão com o servidor" << "Não foi possível se comunicar com o servidor."
                                             << "Confira o Wi-Fi/cabo de rede do equipamento e o endereço do servidor."
                                             << int(ErroIcone::wifiDesligado);
        // The hint quotes the bank name "T" that init stored in HostConfig::banco.
        QTest::newRow("format") << std::make_exception_ptr(FormatError("bad json")) << host << "Resposta inválida do servidor"
                                << "O servidor respondeu algo que o app não conseguiu ler."
                                << "Confira se o serviço do servidor está rodando e se o banco (T) está correto."
                                << int(ErroIcone::aviso);
        QTest::newRow("channel with message") << std::make_exception_ptr(ChannelError("scale", "Balança desligada")) << host
                                              << "Falha no equipamento" << "Balança desligada" << QString() << int(ErroIcone::chip);
        // With no message (third argument false), the expected text falls back to the first
        // argument, "scale".
        QTest::newRow("channel without message") << std::make_exception_ptr(ChannelError("scale", QString(), false)) << host
                                                 << "Falha no equipamento" << "scale" << QString() << int(ErroIcone::chip);
        QTest::newRow("not implemented") << std::make_exception_ptr(NotImplementedError("getHardwareId")) << host
                                         << "Recurso indisponível neste equipamento" << "getHardwareId" << QString()
                                         << int(ErroIcone::pecaRiscada);
        // An empty name expects the fixed text "Plugin não encontrado." instead of an empty
        // message.
        QTest::newRow("not implemented, no message") << std::make_exception_ptr(NotImplementedError(QString())) << host
                                                     << "Recurso indisponível neste equipamento" << "Plugin não encontrado."
                                                     << QString() << int(ErroIcone::pecaRiscada);
        // The message is the error's text without the "Exception: " prefix. Compare 160, where the
        // technical details keep that prefix.
        QTest::newRow("plain failure loses its prefix")
            << std::make_exception_ptr(AppError("Não foi possível obter o ID do dispositivo.")) << host << "Erro inesperado"
            << "Não foi possível obter o ID do dispositivo." << QString() << int(ErroIcone::exclamacao);
        // The prefix is stripped together with all the blanks that follow it, so "Exception:
        // falhou" becomes "falhou".
        QTest::newRow("prefix with several blanks") << std::make_exception_ptr(std::runtime_error("Exception:   falhou")) << host
                                                    << "Erro inesperado" << "falhou" << QString() << int(ErroIcone::exclamacao);
        // The prefix is removed only at the very start: the same words in the middle of the text
        // are kept as they are.
        QTest::newRow("text without the prefix stays") << std::make_exception_ptr(std::runtime_error("algo: Exception: x")) << host
                                                       << "Erro inesperado" << "algo: Exception: x" << QString()
                                                       << int(ErroIcone::exclamacao);
        QTest::newRow("wrong type") << std::make_exception_ptr(TypeError("type 'int' is not a subtype of type 'bool'")) << host
                                    << "Erro inesperado" << "type 'int' is not a subtype of type 'bool'" << QString()
                                    << int(ErroIcone::exclamacao);
    }

    void classifiesEveryFailure()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, hostname);
        QFETCH(QString, titulo);
        QFETCH(QString, mensagem);
        QFETCH(QString, dica);
        QFETCH(int, icone);
        // Set per row so that the rows holding an empty QString exercise the wording for when no
        // host is configured.
        HostConfig::hostname = hostname;
        const ErroAmigavel amigavel = ErroAmigavel::de(error);
        QCOMPARE(amigavel.titulo, titulo);
        QCOMPARE(amigavel.mensagem, mensagem);
        // The hint is optional, so value_or compares its text. The next line then requires an
        // empty expected hint to mean absent, not present but empty.
        QCOMPARE(amigavel.dica.value_or(QString()), dica);
        QCOMPARE(amigavel.dica.has_value(), !dica.isEmpty());
        QCOMPARE(int(amigavel.icone), icone);
    }

    // The expected text is fixed: step, error as "type: text", type, server and bank, device and
    // version, a blank line, then the stack trace as given.
    void detailsListEveryFactInOrder()
    {
        const auto error = std::make_exception_ptr(ConnectionError("Connection refused"));
        const QString text = detalhesTecnicos(QStringLiteral("Funcionários"), error, QStringLiteral("#0 a\n#1 b"),
                                              QStringLiteral("1.0.0.1"));
        QCOMPARE(text, QStringLiteral("Etapa: Funcionários\n"
                                      "Erro: ConnectionError: Connection refused\n"
                                      "Tipo: ConnectionError\n"
                                      "Servidor: 10.0.0.5:8080 | Banco: T\n"
                                      "Dispositivo: abc123 | Versão: 1.0.0.1\n"
                                      "\n"
                                      "Stack trace:\n"
                                      "#0 a\n#1 b"));
    }

    void detailsWithoutAFailedStepStartWithTheError()
    {
        // With std::nullopt as the step, the text must start with the Erro line. An empty version
        // and an empty stack still leave their labels, which the endsWith check shows.
        const QString text = detalhesTecnicos(std::nullopt, std::make_exception_ptr(AppError("boom")), QString(), QString());
        QVERIFY(text.startsWith(QStringLiteral("Erro: Exception: boom\nTipo: AppError\n")));
        QVERIFY(text.endsWith(QStringLiteral("| Versão: \n\nStack trace:\n")));
    }
};

// QTEST_MAIN builds the application object and runs each private slot in declaration order. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestErroAmigavel)
#include "tst_erro_amigavel.moc"

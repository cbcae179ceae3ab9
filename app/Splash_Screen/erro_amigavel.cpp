/*
 * Turns a caught failure into a title, message, optional hint and icon kind for a shop attendant.
 * It does this by rethrowing the exception and catching it by type. `detalhesTecnicos` builds the
 * multi-line support text. Both read HostConfig for the server name and database.
 */
#include "Splash_Screen/erro_amigavel.h"

#include "BaseConfigs/host_config.h"
#include "platform/errors.h"

#include <QStringList>

namespace {

QString hostPart()
{
    // Yields " (host)" or nothing, so the sentences read correctly whether or not a hostname is
    // set.
    const QString &host = HostConfig::hostname;
    return host.isEmpty() ? QString() : QStringLiteral(" (") + host + QLatin1Char(')');
}

// Strips a leading "Exception:" and any blanks after it. For example, "Exception:  timeout"
// becomes "timeout". Text without that prefix is returned unchanged.
QString withoutExceptionPrefix(QString text)
{
    static const QString prefix = QStringLiteral("Exception:");
    if (!text.startsWith(prefix))
        return text;
    text.remove(0, prefix.size());
    qsizetype blanks = 0;
    while (blanks < text.size() && text.at(blanks).isSpace())
        ++blanks;
    return text.mid(blanks);
}

} // namespace

ErroAmigavel ErroAmigavel::de(const std::exception_ptr &error)
{
    // Rethrowing lets the catch clauses choose by the exception's type. A null pointer throws
    // nothing and falls through to the generic result below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const platform::TimeoutError &) {
        return {QStringLiteral("O servidor não respondeu"), QStringLiteral("A busca demorou demais e foi cancelada."),
                QStringLiteral("Verifique a rede e se o servidor") + hostPart() + QStringLiteral(" está ligado."),
                ErroIcone::ampulhetaRiscada};
    } catch (const platform::ConnectionError &) {
        return {QStringLiteral("Sem conexão com o servidor"),
                QStringLiteral("Não foi possível se comunicar com o servidor") + hostPart() + QLatin1Char('.'),
                QStringLiteral("Confira o Wi-Fi/cabo de rede do equipamento e o endereço do servidor."), ErroIcone::wifiDesligado};
    } catch (const platform::FormatError &) {
        return {QStringLiteral("Resposta inválida do servidor"), QStringLiteral("O servidor respondeu algo que o app não conseguiu ler."),
                QStringLiteral("Confira se o serviço do servidor está rodando e se o banco (") + HostConfig::banco
                    + QStringLiteral(") está correto."),
                ErroIcone::aviso};
    } catch (const platform::ChannelError &e) {
        // Uses the channel error's message when it has one, otherwise its code, and gives no hint.
        return {QStringLiteral("Falha no equipamento"), e.hasMessage() ? e.message() : e.code(), std::nullopt, ErroIcone::chip};
    } catch (const platform::NotImplementedError &e) {
        return {QStringLiteral("Recurso indisponível neste equipamento"),
                e.message().isEmpty() ? QStringLiteral("Plugin não encontrado.") : e.message(), std::nullopt,
                ErroIcone::pecaRiscada};
    } catch (...) {
    }
    return {QStringLiteral("Erro inesperado"), withoutExceptionPrefix(platform::errorText(error)), std::nullopt,
            ErroIcone::exclamacao};
}

QString detalhesTecnicos(const std::optional<QString> &etapa, const std::exception_ptr &error, const QString &trace,
                         const QString &versao)
{
    QStringList lines;
    // The step line is written only when a step label is given.
    if (etapa)
        lines << QStringLiteral("Etapa: ") + *etapa;
    lines << QStringLiteral("Erro: ") + platform::errorText(error);
    lines << QStringLiteral("Tipo: ") + platform::errorTypeName(error);
    lines << QStringLiteral("Servidor: ") + HostConfig::hostname + QStringLiteral(" | Banco: ") + HostConfig::banco;
    lines << QStringLiteral("Dispositivo: ") + HostConfig::deviceId + QStringLiteral(" | Versão: ") + versao;
    // An empty line separates the facts from the stack trace.
    lines << QString() << QStringLiteral("Stack trace:") << trace;
    return lines.join(QLatin1Char('\n'));
}

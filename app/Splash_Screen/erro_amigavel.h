#pragma once
// Any failure turned into words a shop attendant can act on, plus the technical text that support
// asks for. Widget-free: the icon is only a name the screen draws.

#include <QString>
#include <exception>
#include <optional>

enum class ErroIcone { ampulhetaRiscada, wifiDesligado, aviso, chip, pecaRiscada, exclamacao };

struct ErroAmigavel
{
    QString titulo;
    QString mensagem;
    std::optional<QString> dica;
    ErroIcone icone = ErroIcone::exclamacao;

    // Reads HostConfig.hostname and HostConfig.banco for the texts that name the server.
    static ErroAmigavel de(const std::exception_ptr &error);
};

// The technical details of a failure, one fact per line, ending with its stack trace.
// `etapa` is the failed step's label, when there is one.
QString detalhesTecnicos(const std::optional<QString> &etapa, const std::exception_ptr &error, const QString &trace,
                         const QString &versao);

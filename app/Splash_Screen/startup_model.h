#pragma once
// The start-up sequence as data: steps grouped in phases, each step with its action, whether its
// failure only warns, its time limit and what happened the last time it ran. Widget-free.

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class Status { pendente, executando, ok, aviso, erro };

struct Etapa
{
    QString label;
    std::function<QCoro::Task<>()> action;
    bool optional = false;
    std::optional<qint64> timeoutMillis;

    Status status = Status::pendente;
    std::exception_ptr error;
    QString stackTrace;
};

enum class FaseIcone { engrenagem, servidor, nuvemDownload, balanca };

struct Fase
{
    QString titulo;
    FaseIcone icone = FaseIcone::engrenagem;
    // Shared so that a step still running after its run was abandoned keeps a valid target.
    std::vector<std::shared_ptr<Etapa>> etapas;
    bool paralela = false;

    // The phase's state seen from its steps: a failure wins, then running, then not started,
    // then partly done (still running), then warnings.
    Status status() const;
    // Steps that ended, with or without a warning.
    int finalizadas() const;
};

using Fases = std::vector<Fase>;

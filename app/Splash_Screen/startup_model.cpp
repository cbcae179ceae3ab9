/*
 * Sums up a phase from its steps: a fixed precedence over their statuses gives the phase's status,
 * and a count of the steps that ended ok or with a warning gives how many finished.
 */
#include "Splash_Screen/startup_model.h"

#include <algorithm>

Status Fase::status() const
{
    const auto any = [this](Status s) {
        return std::any_of(etapas.begin(), etapas.end(), [s](const auto &e) { return e->status == s; });
    };
    if (any(Status::erro))
        return Status::erro;
    if (any(Status::executando))
        return Status::executando;
    // An empty phase passes this test, so a phase with no steps reads as pending.
    if (std::all_of(etapas.begin(), etapas.end(), [](const auto &e) { return e->status == Status::pendente; }))
        return Status::pendente;
    // Mixed progress, e.g. one step ok and one pending, still reads as running.
    if (any(Status::pendente))
        return Status::executando;
    if (any(Status::aviso))
        return Status::aviso;
    return Status::ok;
}

int Fase::finalizadas() const
{
    return int(std::count_if(etapas.begin(), etapas.end(),
                             [](const auto &e) { return e->status == Status::ok || e->status == Status::aviso; }));
}

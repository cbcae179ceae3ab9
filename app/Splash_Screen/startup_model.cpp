#include "Splash_Screen/startup_model.h"

#include <algorithm>

_Status _Fase::status() const
{
    const auto any = [this](_Status s) {
        return std::any_of(etapas.begin(), etapas.end(), [s](const auto &e) { return e->status == s; });
    };
    if (any(_Status::erro))
        return _Status::erro;
    if (any(_Status::executando))
        return _Status::executando;
    if (std::all_of(etapas.begin(), etapas.end(), [](const auto &e) { return e->status == _Status::pendente; }))
        return _Status::pendente;
    if (any(_Status::pendente))
        return _Status::executando;
    if (any(_Status::aviso))
        return _Status::aviso;
    return _Status::ok;
}

int _Fase::finalizadas() const
{
    return int(std::count_if(etapas.begin(), etapas.end(),
                             [](const auto &e) { return e->status == _Status::ok || e->status == _Status::aviso; }));
}

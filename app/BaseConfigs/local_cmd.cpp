#include "BaseConfigs/local_cmd.h"

// Made on first use and never destroyed before the process ends: fields of screens that come and
// go keep pointing at the same controller.
platform::TextController &LocalCmd::cmdController()
{
    static platform::TextController controller;
    return controller;
}

platform::TextController &LocalCmd::mesaController()
{
    static platform::TextController controller;
    return controller;
}

platform::TextController &LocalCmd::prodController()
{
    static platform::TextController controller;
    return controller;
}

platform::TextController &LocalCmd::peopleController()
{
    static platform::TextController controller;
    return controller;
}

platform::TextController &LocalCmd::mesaKeyController()
{
    static platform::TextController controller;
    return controller;
}

void LocalCmd::reset()
{
    for (platform::TextController *controller : {&cmdController(), &mesaController(), &prodController(), &peopleController(), &mesaKeyController()})
        controller->clear();
    prodSelected = std::make_shared<const Prods>();
    numComanda = 0;
    mesa = 0;
    qtdeItens = 0;
    documento = QString();
    qtdeEtiqueta = QString();
    cmdAberta = false;
    addProdAberto = false;
    campoMesa = false;
    campoPessoas = false;
    loginCancelado = false;
}

#pragma once

#include "simreply.h"

namespace storesim {

class StoreState;

// One handler per store function. Each takes the call as the server received it and answers
// as the store would; a request it cannot make sense of gets the server's error page.

// Reads of seed tables.
SimReply getFuncionarios(StoreState &state, const SimCall &call);
SimReply getCategorias(StoreState &state, const SimCall &call);
SimReply getProdutos(StoreState &state, const SimCall &call);
SimReply getBarrasVinculadas(StoreState &state, const SimCall &call);
SimReply getProdutoTara(StoreState &state, const SimCall &call);
SimReply getEnroll(StoreState &state, const SimCall &call);
SimReply getObservacoes(StoreState &state, const SimCall &call);
SimReply getConfiguracao(StoreState &state, const SimCall &call);
SimReply getConfigMobile(StoreState &state, const SimCall &call);
SimReply getServerTime(StoreState &state, const SimCall &call);

// Comandas.
SimReply mostrarComandasAbertas(StoreState &state, const SimCall &call);
SimReply mostrarComandasItens(StoreState &state, const SimCall &call);
SimReply inserirComanda(StoreState &state, const SimCall &call);
SimReply cancelarComanda(StoreState &state, const SimCall &call);
SimReply acrescimoComanda(StoreState &state, const SimCall &call);
SimReply atualizarComanda(StoreState &state, const SimCall &call);
SimReply imprimirCozinha(StoreState &state, const SimCall &call);

// Printers and print lists.
SimReply getImpressoras(StoreState &state, const SimCall &call);
SimReply getListaImpressao(StoreState &state, const SimCall &call);
SimReply postListaImpressao(StoreState &state, const SimCall &call);
SimReply getImpressorasWindows(StoreState &state, const SimCall &call);
SimReply postImpressoras(StoreState &state, const SimCall &call);

// Departments and print routing.
SimReply getDepartamentos(StoreState &state, const SimCall &call);
SimReply getSubDepartamentos(StoreState &state, const SimCall &call);
SimReply getListaImpressaoDepartamentos(StoreState &state, const SimCall &call);
SimReply getListaImpressaoItem(StoreState &state, const SimCall &call);
SimReply postListaImpressaoItem(StoreState &state, const SimCall &call);

// NFC tag links.
SimReply getCmdRfid(StoreState &state, const SimCall &call);
SimReply postCmdRfid(StoreState &state, const SimCall &call);

// Catalogue writes.
SimReply postCategorias(StoreState &state, const SimCall &call);
SimReply postProdutos(StoreState &state, const SimCall &call);
SimReply postObservacoes(StoreState &state, const SimCall &call);

// Employees.
SimReply loginFunc(StoreState &state, const SimCall &call);

} // namespace storesim

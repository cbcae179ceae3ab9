/*
 * Empties every repository list, one swap each, so a fresh run starts with nothing loaded.
 */
#include "core/store_lists.h"

#include "core/repositories/category_repository.h"
#include "core/repositories/cmd_repository.h"
#include "core/repositories/func_repository.h"
#include "core/repositories/prod_repository.h"
#include "core/repositories/tara_repository.h"

void StoreLists::resetAll()
{
    // prodsShow goes first. Showing a null snapshot gives it an empty list of its own and
    // unfollows prods, so clearing prods next changes nothing it shows.
    ProdRepository::prodsShow.show(RecordSnapshot<Prods>());
    ProdRepository::prods.clear();
    ProdRepository::barras.clear();
    CategoryRepository::cats.clear();
    FuncRepository::funcsList.clear();
    FuncRepository::funcs.clear();
    TaraRepository::taras.clear();
    CmdRepository::comandasList.clear();
}

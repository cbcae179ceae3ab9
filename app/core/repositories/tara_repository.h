#pragma once
// Product tares, sent to the scale before weighing.

#include "core/store_list.h"
#include "mapClass/prod_tara.h"

#include <QCoroTask>

class TaraRepository
{
public:
    TaraRepository() = default;
    Q_DISABLE_COPY_MOVE(TaraRepository)

    // Cleared when a reply arrives, then filled row by row; published once per load.
    static inline StoreList<ProdTara> taras;

    // Never fails: problems are logged.
    QCoro::Task<> retornaTaras();

    // The tare of the first entry whose code is exactly `codProd` ("012" is not "12"); "" when none.
    static QString getTaraPorProduto(const QString &codProd);
};

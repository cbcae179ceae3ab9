#pragma once
// The product categories shown as tabs.

#include "core/store_list.h"
#include "mapClass/categorias.h"

#include <QCoroTask>

class CategoryRepository
{
public:
    CategoryRepository() = default;
    Q_DISABLE_COPY_MOVE(CategoryRepository)

    // Replaced in one go once every row has been read; a failed load leaves it as it was.
    static inline StoreList<Categorias> cats;

    // Gives the snapshot of `cats` after the reload. Failures reach the caller.
    QCoro::Task<RecordSnapshot<Categorias>> retornaCate();
};

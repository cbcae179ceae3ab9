#pragma once
// The product categories shown as tabs.

#include "mapClass/categorias.h"

#include <QCoroTask>

class CategoryRepository
{
public:
    CategoryRepository() = default;
    Q_DISABLE_COPY_MOVE(CategoryRepository)

    // Replaced in one go once every row has been read; a failed load leaves it as it was.
    static inline SharedList<Categorias> cats = std::make_shared<RecordList<Categorias>>();

    // Gives `cats` after the reload. Failures reach the caller.
    QCoro::Task<SharedList<Categorias>> retornaCate();
};

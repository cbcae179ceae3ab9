#pragma once
// Pieces shared by the catalogue screen tests: the simulated store they start with, the store
// lists loaded from it, a picker that answers at once, taps on tiles, and the bodies posted.

#include "config_test_support.h"

#include "Screens/Config/category_tiles.h"
#include "core/repositories/category_repository.h"
#include "core/repositories/prod_repository.h"
#include "data_test_support.h"
#include "platform/ui/image_picker.h"

#include <QTest>

namespace catalogtest {

// Preferences in `support`, the source tree's assets, and the terminal pointed at `sim`, started.
// False when the simulator does not start.
inline bool startStore(const QTemporaryDir &support, StoreSimFixture &sim)
{
    configtest::useSourceAssets();
    return datatest::startStore(support, sim);
}

inline void loadCats()
{
    datatest::run(CategoryRepository().retornaCate());
}

inline void loadProds()
{
    datatest::run(ProdRepository().retornaJson(nullptr, false));
    ProdRepository::prodsShow = ProdRepository::prods;
}

// Empties the simulator's request log (the loads a test starts from are not its requests).
inline void clearLog(StoreSimFixture &sim)
{
    QCOMPARE(sim.send("DELETE", QStringLiteral("/__sim/requests"), {}, false).status, 200);
}

inline void tapTile(CategoryTileView *view, int row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->tileRect(row).center());
}

// The picker answers `path` (none: cancelled) without a dialog.
inline void pickerAnswers(std::optional<QString> path)
{
    ImagePicker::install([path](QWidget *) { return path; });
}

inline QStringList bodies(StoreSimFixture &sim, const QString &function)
{
    QStringList out;
    for (const storesim::Json &entry : configtest::requestsOf(sim, function))
        out << configtest::text(entry, "body");
    return out;
}

inline QStringList paths(StoreSimFixture &sim, const QString &function)
{
    QStringList out;
    for (const storesim::Json &entry : configtest::requestsOf(sim, function))
        out << configtest::text(entry, "path");
    return out;
}

inline StoreSimFault answering(const QByteArray &body)
{
    StoreSimFault fault;
    fault.status = 200;
    fault.body = body;
    return fault;
}

inline StoreSimFault dropping()
{
    StoreSimFault fault;
    fault.drop = true;
    return fault;
}

} // namespace catalogtest

// How long the terminal takes to load a large store's products: from the request to a filled and
// sorted ProdRepository::prods, against the bare HTTP fetch plus a plain JSON parse of the same
// body, both in the same run against the same simulator.

#include "BaseConfigs/host_config.h"
#include "core/repositories/prod_repository.h"
#include "core/services/store_server.h"
#include "platform/json.h"
#include "storesimfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace {

// Runs the task to its end on a nested loop; a failure ends the benchmark.
QCoro::Task<> guarded(std::function<QCoro::Task<>()> body, bool &done, QEventLoop &loop)
{
    try {
        co_await body();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "falhou: %s\n", error.what());
        std::exit(1);
    }
    done = true;
    loop.quit();
}

double timeOnce(const std::function<QCoro::Task<>()> &body)
{
    QEventLoop loop;
    bool done = false;
    QElapsedTimer timer;
    timer.start();
    auto task = guarded(body, done, loop);
    if (!done)
        loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString seed = dir.filePath(QStringLiteral("large-store.json"));
    if (QProcess::execute(QStringLiteral(STORE_SIM_PATH), {QStringLiteral("--generate-large"), seed}) != 0) {
        std::fprintf(stderr, "store-sim --generate-large falhou\n");
        return 1;
    }
    StoreSimFixture sim({QStringLiteral("--seed"), seed});
    if (!sim.start()) {
        std::fprintf(stderr, "store-sim não iniciou\n");
        return 1;
    }
    HostConfig::hostname = sim.address();

    const QUrl url = StoreServer::address(QStringLiteral("func_GetProdutos"), QStringLiteral("/COD_TIPO_PROD in (0,4)"));
    std::size_t bareRows = 0;
    qsizetype bytes = 0;
    const auto bare = [&]() -> QCoro::Task<> {
        const auto response = co_await StoreServer::get(url);
        bytes = response.body.size();
        bareRows = platform::parseJson(response.text()).items().size();
    };
    const auto full = []() -> QCoro::Task<> { co_await ProdRepository().retornaJson(nullptr, false); };

    // One of each first, so that the simulator's cached answer and the connection are warm.
    timeOnce(bare);
    timeOnce(full);
    std::vector<double> bareTimes, fullTimes;
    for (int i = 0; i < runs; ++i) {
        bareTimes.push_back(timeOnce(bare));
        fullTimes.push_back(timeOnce(full));
    }

    std::printf("produtos: %zu linhas, %lld bytes, %d execuções (mediana)\n", ProdRepository::prods->size(), qlonglong(bytes), runs);
    std::printf("busca HTTP + parse JSON:            %8.1f ms (%zu linhas)\n", median(bareTimes), bareRows);
    std::printf("ProdRepository::retornaJson total:  %8.1f ms (preenchida e ordenada)\n", median(fullTimes));
    return 0;
}

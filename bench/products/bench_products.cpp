// How long the terminal takes to load a large store's products: from the request to a filled and
// sorted ProdRepository::prods, against a floor in the same run against the same simulator: a bare
// QNetworkAccessManager fetch of the same address plus a simdjson parse that touches every value of
// every row. The floor uses none of the terminal's own code.

#include "BaseConfigs/host_config.h"
#include "core/repositories/prod_repository.h"
#include "core/services/store_server.h"
#include "storesimfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include <QCoroNetworkReply>
#include <simdjson.h>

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

// Touches every value of every row, as reading the rows into records must. The DOM parser picks
// the fastest kernel of this processor at run time.
std::size_t touchAll(const QByteArray &body, std::size_t &rows)
{
    static simdjson::dom::parser parser;
    rows = 0;
    std::size_t fields = 0;
    simdjson::dom::array array;
    if (parser.parse(body.constData(), std::size_t(body.size())).get_array().get(array))
        return 0;
    for (simdjson::dom::element row : array) {
        simdjson::dom::object object;
        if (row.get_object().get(object))
            continue;
        ++rows;
        for (auto field : object) {
            std::string_view text;
            if (field.value.is_string() && !field.value.get_string().get(text))
                fields += text.size();
            else
                fields += field.key.size();
        }
    }
    return fields;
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
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("authorization", sim.authorization());
    const auto bare = [&]() -> QCoro::Task<> {
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        const QByteArray body = reply->readAll();
        bytes = body.size();
        touchAll(body, bareRows);
    };
    const auto full = []() -> QCoro::Task<> { co_await ProdRepository().retornaJson(nullptr, false); };
    // The start-up load finds the lists empty; a reload also lets go of the rows it replaces.
    // The first-load rounds empty the lists before the clock starts, so that they time what the
    // start-up does; the reload rounds time the replacement as well.
    const auto emptyLists = [] {
        ProdRepository::prodsShow.show(RecordSnapshot<Prods>());
        ProdRepository::prods.clear();
    };

    // One of each first, so that the simulator's cached answer and the connection are warm.
    timeOnce(bare);
    timeOnce(full);
    std::vector<double> bareTimes, fullTimes, reloadTimes;
    for (int i = 0; i < runs; ++i) {
        bareTimes.push_back(timeOnce(bare));
        emptyLists();
        fullTimes.push_back(timeOnce(full));
        bareTimes.push_back(timeOnce(bare));
        reloadTimes.push_back(timeOnce(full));
    }

    std::printf("produtos: %zu linhas, %lld bytes, %d execuções (mediana)\n", ProdRepository::prods->size(), qlonglong(bytes), runs);
    const double floorMs = median(bareTimes), fullMs = median(fullTimes), reloadMs = median(reloadTimes);
    std::printf("base: QNAM + simdjson (cada valor):  %8.1f ms (%zu linhas)\n", floorMs, bareRows);
    std::printf("ProdRepository::retornaJson, recarga: %7.1f ms (substitui a lista anterior; razão %.2f)\n", reloadMs,
                reloadMs / floorMs);
    std::printf("ProdRepository::retornaJson total:  %8.1f ms (preenchida e ordenada, listas vazias antes)\n", fullMs);
    std::printf("razão: %.2f (meta <= 1.5)\n", fullMs / floorMs);
    return 0;
}

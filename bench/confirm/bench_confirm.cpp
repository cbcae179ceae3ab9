// From the Confirm click of the add-product screen to the moment the store simulator receives the
// insert (its request log's receivedUs, system clock), minus the same gap for a bare HttpClient
// post of the very body logged, sent on the same warm connection. What is left is what the checks,
// the records and the JSON writing cost before the request leaves.

#include "BaseConfigs/host_config.h"
#include "BaseConfigs/local_cmd.h"
#include "Screens/addprod_screen.h"
#include "Widgets/navigation.h"
#include "core/repositories/prod_repository.h"
#include "core/services/store_server.h"
#include "platform/async.h"
#include "platform/ui/navigator.h"
#include "storesimfixture.h"
#include "utils/decimal.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// System clock rather than a steady one, so these readings share an epoch with the simulator's
// receivedUs stamps and can be subtracted from them.
qint64 systemMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Sorts a copy, so the caller's samples keep their order; an even count picks the upper middle (20
// samples give the 11th smallest), and empty gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The newest entry of the simulator's request log, or an empty Json when nothing has been logged.
storesim::Json lastRequest(StoreSimFixture &sim)
{
    const storesim::Json log = sim.requests();
    return log.empty() ? storesim::Json() : log.back();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to 21; atoi turns a non-numeric argument into 0, which max raises to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const QString seed = dir.filePath(QStringLiteral("large-store.json"));
    if (QProcess::execute(QStringLiteral(STORE_SIM_PATH), {QStringLiteral("--generate-large"), seed}) != 0)
        return 1;
    StoreSimFixture sim({QStringLiteral("--seed"), seed});
    if (!sim.start())
        return 1;
    HostConfig::hostname = sim.address();
    // Products are loaded synchronously so one can be picked: the first sold by unit ("UN") with a
    // positive price; if none qualifies, the program exits with status 1.
    platform::waitFor(ProdRepository().retornaJson(nullptr, false));
    std::shared_ptr<const Prods> chosen;
    for (const auto &prod : *ProdRepository::prods) {
        if (prod->flgUnidadeVenda == QLatin1String("UN") && decimal::numberOr0(prod->vlrPrecoReal.toString()) > 0) {
            chosen = prod;
            break;
        }
    }
    if (!chosen)
        return 1;

    QWidget window;
    window.resize(1280, 799);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new platform::ui::Navigator(&window);
    platform::ui::Navigator::setAnimationsEnabled(false);
    layout->addWidget(navigator);
    auto *base = new QWidget;
    navigator->push({QStringLiteral("Base"), base, platform::ui::RouteKind::Page, false});
    window.show();
    // The order is opened once, before the loop; each run below selects the chosen product into
    // this same order state.
    OrderState::current().openComanda(12, 4, 0, QString());

    std::vector<double> screenGaps, bareGaps;
    // Loops runs + 1 times: run 0 is a warm-up whose samples are dropped, so runs = 21 leaves 21
    // samples in each vector.
    for (int run = 0; run <= runs; ++run) {
        Navigation::resetGuard();
        OrderState::current().selectProduct(chosen);
        QPointer<AddProd_Screen> screen = new AddProd_Screen;
        Navigation::slidePush(base, screen);
        QCoreApplication::processEvents();
        // The quantity is filled in before the click is stamped, so only the confirm path falls
        // inside the measured gap.
        AddProd_ScreenState::addController().setText(QStringLiteral("2"));
        const qint64 clicked = systemMicros();
        screen->confirmButton()->click();
        // The QPointer turns null once the screen is deleted; each pass waits up to 50 ms for
        // events. The loop treats the deletion as the point where the insert has been sent.
        while (screen)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The last logged request is taken as the screen's insert; its body is reposted unchanged
        // below, so both measurements carry the same bytes.
        const storesim::Json logged = lastRequest(sim);
        const qint64 received = logged["receivedUs"].get<qint64>();

        // The same body, posted bare on the same warm connection.
        const QByteArray body = QByteArray::fromStdString(logged["body"].get<std::string>());
        const qint64 sent = systemMicros();
        platform::waitFor(platform::HttpClient::instance().post(StoreServer::address(QStringLiteral("func_InserirComanda")),
                                                                StoreServer::headers(), body, StoreServer::kTextBody));
        // Read after waitFor has returned, so the bare post has completed and is the log's newest
        // entry.
        const qint64 bareReceived = lastRequest(sim)["receivedUs"].get<qint64>();
        // Both posts have already run by this point, so run 0 still warms the connection and the
        // simulator for run 1.
        if (run == 0)
            continue; // warm-up
        // Microseconds become milliseconds: a click at 1,000,000 and a receipt at 1,004,500 give
        // 4.5 ms.
        screenGaps.push_back(double(received - clicked) / 1000.0);
        bareGaps.push_back(double(bareReceived - sent) / 1000.0);
    }
    // The printed difference is the difference of the two medians, not the median of per-run
    // differences.
    const double screenMs = median(screenGaps), bareMs = median(bareGaps);
    std::printf("%d confirmações (mediana)\n", runs);
    std::printf("clique -> servidor recebe:        %7.3f ms\n", screenMs);
    std::printf("base: HttpClient.post -> recebe:  %7.3f ms\n", bareMs);
    std::printf("diferença: %.3f ms (meta < 1)\n", screenMs - bareMs);
    return 0;
}

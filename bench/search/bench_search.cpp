// Typing into the product search of a 50,000-product store, offscreen: for each keystroke, the
// filter step alone and the whole keystroke (filter, model reset, repaint of the list). The floor,
// in the same run, is a bare loop of QString::contains over precomputed lower-case keys, which
// uses none of the terminal's code.

#include "BaseConfigs/host_config.h"
#include "Screens/Config/connect_prod.h"
#include "Screens/search_prod_screen.h"
#include "Widgets/navigation.h"
#include "core/repositories/prod_repository.h"
#include "platform/async.h"
#include "platform/ui/navigator.h"
#include "storesimfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An empty vector gives 0; an even count picks the upper middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to 5; atoi turns a non-numeric argument into 0, which max raises to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString seed = dir.filePath(QStringLiteral("large-store.json"));
    if (QProcess::execute(QStringLiteral(STORE_SIM_PATH), {QStringLiteral("--generate-large"), seed}) != 0)
        return 1;
    StoreSimFixture sim({QStringLiteral("--seed"), seed});
    if (!sim.start())
        return 1;
    HostConfig::hostname = sim.address();
    platform::waitFor(ProdRepository().retornaJson(nullptr, false));
    // The shown list starts as the full product list, so the search screen filters all rows.
    ProdRepository::prodsShow = ProdRepository::prods;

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
    auto *search = new SearchProdScreen;
    Navigation::slidePush(base, search);
    QCoreApplication::processEvents();

    // The floor's keys, built once like the screen's index.
    std::vector<QString> keys;
    // Each key is the lower-cased description followed by the code as it stands.
    for (const auto &prod : *ProdRepository::prods)
        keys.push_back(prod->descricao.toString().toLower() + prod->codProd.toString());

    // Typing and then deleting, then digits. The empty text matches every key, since contains("")
    // is true, so that step returns all rows.
    const QStringList typed{QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("pao"), QStringLiteral("pa"),
                            QStringLiteral("p"), QStringLiteral(""), QStringLiteral("1"), QStringLiteral("12")};
    std::vector<double> floorTimes, filterTimes, keystrokeTimes;
    std::size_t found = 0;
    for (int run = 0; run < runs; ++run) {
        for (const QString &text : typed) {
            QElapsedTimer timer;
            // The floor's time includes lower-casing the needle and filling the hit vector.
            timer.start();
            const QString needle = text.toLower();
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keys[i].contains(needle))
                    hits.push_back(i);
            floorTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            found += hits.size();

            // The filter step alone, on the screen's own index.
            search->texto().blockSignals(true);
            search->texto().setText(text);
            search->texto().blockSignals(false);
            timer.restart();
            search->filtrar();
            filterTimes.push_back(double(timer.nsecsElapsed()) / 1e6);

            // A whole keystroke: text change, filter, model reset and the list repainted.
            search->texto().setText(text + QStringLiteral("x"));
            timer.restart();
            search->texto().setText(text);
            // repaint is synchronous, so painting the list falls inside the keystroke time.
            search->list()->viewport()->repaint();
            keystrokeTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("produtos: %zu, %lld teclas (%zu achados)\n", ProdRepository::prods->size(), qlonglong(floorTimes.size()), found);
    std::printf("base: contains sobre chaves prontas: mediana %7.3f ms\n", median(floorTimes));
    std::printf("filtro da tela:                      mediana %7.3f ms (razão %.2f, meta <= 2)\n", median(filterTimes),
                median(filterTimes) / std::max(1e-9, median(floorTimes)));
    std::printf("tecla inteira (filtro, modelo, tela): mediana %7.3f ms, pior %7.3f ms (meta < 16)\n", median(keystrokeTimes),
                worst(keystrokeTimes));

    // The same keystrokes into the product-to-category screen, which filters the shared shown list.
    navigator->pop();
    QCoreApplication::processEvents();
    // Reset to the full list, so connect_prod starts from every row whatever the search screen
    // left in the shared list.
    ProdRepository::prodsShow = ProdRepository::prods;
    auto *connect = new connect_prod;
    navigator->push({QStringLiteral("connect_prod"), connect, platform::ui::RouteKind::Page, false});
    QCoreApplication::processEvents();
    std::vector<double> linkFloor, linkFilter, linkKeystroke;
    for (int run = 0; run < runs; ++run) {
        for (const QString &text : typed) {
            QElapsedTimer timer;
            timer.start();
            const QString needle = text.toLower();
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keys[i].contains(needle))
                    hits.push_back(i);
            linkFloor.push_back(double(timer.nsecsElapsed()) / 1e6);

            timer.restart();
            // Called directly with the text, so no signal blocking is needed for the filter-only
            // time.
            connect->state()->filtrar(text);
            linkFilter.push_back(double(timer.nsecsElapsed()) / 1e6);

            // The same untimed change to a different text, so the timed setText below emits.
            connect->state()->pesquisa.setText(text + QStringLiteral("x"));
            timer.restart();
            connect->state()->pesquisa.setText(text);
            connect->list()->viewport()->repaint();
            linkKeystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("conecta produtos: base mediana %7.3f ms; filtro mediana %7.3f ms (razão %.2f, meta <= 2)\n", median(linkFloor),
                median(linkFilter), median(linkFilter) / std::max(1e-9, median(linkFloor)));
    // The stated goal of under 16 ms applies to both the median and the worst keystroke.
    std::printf("conecta produtos: tecla inteira mediana %7.3f ms, pior %7.3f ms (meta < 16)\n", median(linkKeystroke),
                worst(linkKeystroke));
    return 0;
}

// How long the home screen takes to show a large store's open comandas: from the request to a
// laid-out and grabbed grid of 500 cards, against a floor made of plain parts in the same run: a
// bare HTTP fetch, a simdjson parse and 500 plain buttons with the same texts in a scrolling
// grid, laid out and grabbed the same way.

#include "BaseConfigs/host_config.h"
#include "Screens/comanda_grid.h"
#include "Screens/init_screen.h"
#include "Widgets/navigation.h"
#include "core/services/config_service.h"
#include "core/services/store_server.h"
#include "platform/ui/navigator.h"
#include "storesimfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <simdjson.h>
#include <vector>

namespace {

// Upper middle of a sorted copy: 7 runs give index 3, the 4th smallest. The vector must not be
// empty, which runs >= 1 guarantees.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The project's road: a new home screen in a 1280 x 799 window, until its grid is filled and grabbed.
double timeProject(QWidget &window, platform::ui::Navigator *navigator, int &cards)
{
    // The clock starts before the screen is constructed, so construction, the request, parsing and
    // layout are all measured.
    QElapsedTimer timer;
    timer.start();
    auto *home = new InitScreen;
    // The spy is attached before the push, so a loaded signal emitted during the push is already
    // recorded and the wait is skipped; otherwise the wait lasts up to 30 s.
    QSignalSpy loaded(home, &InitScreen::loaded);
    navigator->pushAndRemoveAll({QStringLiteral("InitScreen"), home});
    if (loaded.isEmpty() && !loaded.wait(30000)) {
        std::fprintf(stderr, "a grade não carregou\n");
        std::exit(1);
    }
    // Grabbing renders the whole window, so layout and painting are finished before the clock is
    // read. A null image ends the program only after the time has been taken.
    const QImage shot = window.grab().toImage();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The card count is printed at the end next to the floor's button count, so a mismatch between
    // the two sides is visible.
    cards = home->model()->rowCount();
    if (shot.isNull())
        std::exit(1);
    return ms;
}

// The floor: the same request with a bare network manager, a simdjson parse, 500 plain buttons.
double timeFloor(QNetworkAccessManager &network, const QUrl &url, const platform::HttpHeaders &headers, QSize size, int &buttons)
{
    QElapsedTimer timer;
    timer.start();
    QNetworkRequest request(url);
    // The terminal's own headers are copied raw onto the request, so the simulator answers the
    // floor exactly as it answers the screen.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    // A nested event loop runs until the reply finishes, which keeps the floor synchronous, like
    // the spy wait in timeProject.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    simdjson::ondemand::parser parser;
    // padded_string copies the body with the padding simdjson needs; the on-demand walk below
    // reads every row once and keeps three fields.
    simdjson::padded_string padded(body.constData(), size_t(body.size()));
    QStringList texts;
    simdjson::ondemand::document doc = parser.iterate(padded);
    for (auto row : doc.get_array()) {
        auto object = row.get_object();
        QString number, total, hora;
        for (auto field : object) {
            const std::string_view key = field.unescaped_key().value();
            auto value = field.value();
            // Strings are taken unescaped. Numbers and other tokens are taken as raw JSON text,
            // trimmed because a raw token can carry trailing whitespace.
            auto text = [&value]() -> QString {
                std::string_view raw;
                if (value.type() == simdjson::ondemand::json_type::string) {
                    raw = value.get_string().value();
                    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
                }
                raw = value.raw_json_token();
                return QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
            };
            if (key == "NUM_COMANDA")
                number = text();
            else if (key == "VLR_TOTAL")
                total = text();
            else if (key == "HORA")
                hora = text();
        }
        // Each button's text mirrors a card on three lines: the number, "R$" with the total to two
        // decimals, and the hour. A total of "12.5" becomes "R$12.50".
        texts << number + QLatin1Char('\n') + QStringLiteral("R$") + QString::number(total.toDouble(), 'f', 2) + QLatin1Char('\n') + hora;
    }

    QWidget window;
    window.resize(size);
    auto *layout = new QVBoxLayout(&window);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    // Six squares share 65% of the width: 1280 * 65 / 100 / 6 = 138 px after integer division.
    const int side = size.width() * 65 / 100 / 6;
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new QPushButton(texts[i]);
        button->setFixedSize(side, side);
        // Row i / 6 and column i % 6: item 7 lands in row 1, column 1.
        grid->addWidget(button, i / 6, i % 6);
    }
    scroll->setWidget(content);
    layout->addWidget(scroll);
    window.show();
    const QImage shot = window.grab().toImage();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Counted after the grab, so the count does not add to the measured time.
    buttons = int(texts.size());
    if (shot.isNull())
        std::exit(1);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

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
    // This range feeds the home screen's request and also the floor's filter string below, so both
    // sides fetch the same comandas.
    ConfigService::faixaInicial = 1;
    ConfigService::faixaFinal = 100000;
    // With animations off, the push shows the page at once, so no transition time enters the
    // project's measurement.
    platform::ui::Navigator::setAnimationsEnabled(false);

    const QSize size(1280, 799);
    QWidget window;
    window.resize(size);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new platform::ui::Navigator(&window);
    layout->addWidget(navigator);
    navigator->push({QStringLiteral("Base"), new QWidget});
    window.show();

    // For example, "/cmd_nota.NUM_COMANDA between 1 and 100000" is appended to the
    // func_MostrarComandasAbertas address.
    const QString filter = QStringLiteral("/cmd_nota.NUM_COMANDA between %1 and %2").arg(ConfigService::faixaInicial).arg(ConfigService::faixaFinal);
    const QUrl url = StoreServer::address(QStringLiteral("func_MostrarComandasAbertas"), filter);
    QNetworkAccessManager network;
    const platform::HttpHeaders headers = StoreServer::headers();

    // Both counts are overwritten on each call, so the printed values come from the last run.
    int cards = 0, buttons = 0;
    // One of each first: the simulator's answer and the connections are warm.
    timeProject(window, navigator, cards);
    // The floor's warm-up result is discarded, just like the project's on the line above.
    timeFloor(network, url, headers, size, buttons);
    std::vector<double> project, floor;
    // Each iteration times the project and then the floor, so slow drift during the benchmark
    // affects both series alike.
    for (int i = 0; i < runs; ++i) {
        project.push_back(timeProject(window, navigator, cards));
        // Pending events left by the project's screen are handled here, before the floor's clock
        // starts.
        QCoreApplication::processEvents();
        floor.push_back(timeFloor(network, url, headers, size, buttons));
    }
    const double p = median(project), f = median(floor);
    std::printf("comandas abertas: %d cartões, %d botões, %d execuções (mediana)\n", cards, buttons, runs);
    std::printf("piso (QNAM + simdjson + 500 botões, grab): %8.1f ms\n", f);
    std::printf("InitScreen (pedido até a grade, grab):      %8.1f ms\n", p);
    // The printed ratio divides the median times, p / f; the stated goal is 3.00 or less.
    std::printf("razão: %.2f (meta <= 3.00)\n", p / f);
    return 0;
}

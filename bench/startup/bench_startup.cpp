// How long quillo takes from process start to the home screen's first request (the open comandas)
// against the simulator's large store (50,000 products in no particular order, 200 pictured
// categories, 300 employees with their fingerprint templates, 20,000 linked barcodes, 5,000
// tares), how much CPU it has spent and how much memory it holds then; next to a floor run in the
// same session: a bare Qt Widgets program that opens a window, asks the server time, fetches the
// same start-up bodies from the same simulator in parallel (the two configuration reads one after
// the other, as the terminal must), parses each with simdjson touching every row, sorts the products
// by code, and then sends that same home request.
//
// Both are timed the same way, from the moment the process is started: the first request and the
// home request by the simulator's own receiving times, CPU (user + system, every thread) and peak
// resident memory (VmHWM) read when the home request is seen. Floor and terminal alternate, and the
// ratios are medians of the pairwise ratios.
//
//     bench_startup [runs]        # runs defaults to 7
//     bench_startup --floor URL AUTHORIZATION HOME_PATH TIME_PATH PATH...      # the floor itself

#include "storesimfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// The start-up reads whose bodies the floor fetches: everything the terminal downloads before its
// home screen asks for the open comandas. The server time comes first, alone, as the steps order.
const char *const timeFunction = "getservertime";
const char *const startupFunctions[] = {"func_GetFuncionarios", "func_GetCategorias", "func_GetProdutos",
                                        "func_GetConfiguracao", "func_GetConfigMobile", "func_GetBarrasVinculadas",
                                        "func_GetProdutoTara", "func_GetEnroll"};
// Read one after the other by the terminal's server-settings step.
const char *const firstConfig = "func_GetConfiguracao";
const char *const secondConfig = "func_GetConfigMobile";
const char *const productsFunction = "func_GetProdutos";
const char *const homeFunction = "func_MostrarComandasAbertas";

// Touches every value of every row, as reading the rows into records must; with `sortKey`, takes
// that key of each row as a whole number and sorts the rows by it, as the products must be. The DOM
// parser picks the fastest kernel of this processor at run time.
std::size_t touchAll(const QByteArray &body, std::string_view sortKey, std::vector<std::pair<qint64, std::uint32_t>> &order)
{
    static simdjson::dom::parser parser;

    std::size_t fields = 0;
    simdjson::dom::array array;
    if (parser.parse(body.constData(), std::size_t(body.size())).get_array().get(array))
        return 0;
    std::uint32_t index = 0;
    for (simdjson::dom::element row : array) {
        simdjson::dom::object object;
        if (row.get_object().get(object))
            continue;
        for (auto field : object) {
            std::string_view text;
            if (field.value.is_string() && !field.value.get_string().get(text)) {
                fields += text.size();
                if (!sortKey.empty() && field.key == sortKey) {
                    qint64 code = 0;
                    std::from_chars(text.data(), text.data() + text.size(), code);
                    order.emplace_back(code, index);
                }
            } else {
                fields += field.key.size();
            }
        }
        ++index;
    }
    if (!sortKey.empty())
        std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return fields;
}

int runFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(1280, 799);
    window.show();

    const QString base = QString::fromUtf8(argv[2]);
    const QByteArray authorization = argv[3];
    const QString homePath = QString::fromUtf8(argv[4]);
    const QString timePath = QString::fromUtf8(argv[5]);
    QStringList paths;
    for (int i = 6; i < argc; ++i)
        paths << QString::fromUtf8(argv[i]);
    // The second configuration read waits for the first, as in the terminal's step.
    QString chained;
    for (const QString &path : paths) {
        if (path.contains(QLatin1String(secondConfig)))
            chained = path;
    }
    if (!chained.isEmpty())
        paths.removeOne(chained);

    // One manager holds at most six connections to a host, so the reads are shared between two.
    QNetworkAccessManager first, second;
    int sent = 0;
    std::vector<QByteArray> bodies; // kept, like the lists a terminal keeps
    std::vector<std::pair<qint64, std::uint32_t>> productOrder;
    int pending = int(paths.size()) + (chained.isEmpty() ? 0 : 1);
    std::size_t fields = 0;
    const auto request = [&](const QString &path) {
        QNetworkRequest r(QUrl(base + path));
        r.setRawHeader("authorization", authorization);
        return r;
    };
    std::function<void(const QString &)> fetch;
    fetch = [&](const QString &path) {
        QNetworkAccessManager &manager = sent++ % 2 == 0 ? first : second;
        QNetworkReply *reply = manager.get(request(path));
        QObject::connect(reply, &QNetworkReply::finished, &app, [&, reply, path] {
            bodies.push_back(reply->readAll());
            fields += touchAll(bodies.back(), path.contains(QLatin1String(productsFunction)) ? "cod_prod" : "",
                               productOrder);
            reply->deleteLater();
            if (!chained.isEmpty() && path.contains(QLatin1String(firstConfig)))
                fetch(chained);
            if (--pending == 0) {
                QNetworkReply *home = first.get(request(homePath));
                QObject::connect(home, &QNetworkReply::finished, home, &QObject::deleteLater);
                std::fprintf(stderr, "floor: %zu valores lidos, %zu produtos ordenados\n", fields, productOrder.size());
            }
        });
    };
    QNetworkReply *time = first.get(request(timePath));
    QObject::connect(time, &QNetworkReply::finished, &app, [&, time] {
        fields += std::size_t(time->readAll().size());
        time->deleteLater();
        for (const QString &path : paths)
            fetch(path);
    });
    return app.exec();
}

struct Sample
{
    double homeMillis = 0;  // start to the home request
    double firstMillis = 0; // start to the first request
    double cpuMillis = 0;   // user + system of every thread, at the home request
    qint64 peakKiB = 0;
};

qint64 peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// CPU spent by the process so far, in milliseconds: the scheduler's own running time of each of its
// threads (nanoseconds, where /proc/PID/stat counts in ticks of 10 ms), or the ticks when that is
// not available.
double cpuMillis(qint64 pid)
{
    double total = 0;
    bool any = false;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        total += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        any = true;
    }
    if (any)
        return total;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// When the simulator received the first request for `function` (any request when it is null), by
// its own log (microseconds since the epoch), or nothing when it has not come yet.
std::optional<qint64> receivedAt(const storesim::Json &log, const char *function)
{
    if (!log.is_array())
        return std::nullopt;
    for (const auto &entry : log) {
        if (!function || entry.value("path", std::string()).find(function) != std::string::npos)
            return entry.value("receivedUs", qint64(0));
    }
    return std::nullopt;
}

// Starts `program`, waits for the home request in the simulator's log, and kills the program.
// The times are the simulator's own receiving times: the log is read every few milliseconds only,
// since each read is a request the single-threaded simulator must answer between the program's own
// (read every half millisecond, it slowed the program it measured).
std::optional<Sample> measure(StoreSimFixture &sim, const QString &program, const QStringList &arguments,
                              const QProcessEnvironment &environment)
{
    sim.reset();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    const qint64 startedUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    std::optional<Sample> sample;
    while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        QThread::msleep(5);
        const storesim::Json log = sim.requests();
        if (const auto received = receivedAt(log, homeFunction)) {
            const qint64 pid = process.processId();
            sample = Sample{double(*received - startedUs) / 1000.0, double(receivedAt(log, nullptr).value_or(0) - startedUs) / 1000.0,
                            cpuMillis(pid), peakResidentKiB(pid)};
            break;
        }
    }
    // BENCH_STARTUP_TRACE=1 prints when each request of the run came and was answered.
    if (sample && qEnvironmentVariableIsSet("BENCH_STARTUP_TRACE")) {
        for (const auto &entry : sim.requests()) {
            const qint64 received = entry.value("receivedUs", qint64(0)) - startedUs;
            const qint64 replied = entry["repliedUs"].is_number() ? entry["repliedUs"].get<qint64>() - startedUs : -1000;
            std::fprintf(stderr, "  %7.1f %7.1f  %s\n", received / 1000.0, replied / 1000.0,
                         entry.value("path", std::string()).substr(0, 90).c_str());
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series
{
    std::vector<double> quillo, floor, ratio;

    void add(double q, double f)
    {
        quillo.push_back(q);
        floor.push_back(f);
        ratio.push_back(f > 0 ? q / f : 0);
    }
};

void print(const char *what, const char *unit, const Series &series, double goal)
{
    std::printf("%-28s base %8.1f %-3s  quillo %8.1f %-3s  razão %.2f (%.2f–%.2f, meta <= %.1f)\n", what,
                median(series.floor), unit, median(series.quillo), unit, median(series.ratio),
                *std::min_element(series.ratio.begin(), series.ratio.end()),
                *std::max_element(series.ratio.begin(), series.ratio.end()), goal);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--floor") == 0)
        return runFloor(argc, argv);

    QCoreApplication app(argc, argv);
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

    const QString documents = dir.filePath(QStringLiteral("docs"));
    const QString support = dir.filePath(QStringLiteral("support"));
    // The terminal reads its server address from infoReg.json in its documents folder, which a
    // fresh temporary folder does not have yet.
    if (!QDir().mkpath(documents) || !sim.writeInfoReg(documents)) {
        std::fprintf(stderr, "não foi possível gravar infoReg.json\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUILLO_DOCUMENTS_DIR"), documents);
    environment.insert(QStringLiteral("QUILLO_APP_SUPPORT_DIR"), support);

    // A first run of the terminal, which also tells which paths its start-up reads and its home
    // request use, so the floor fetches exactly the same bodies.
    if (!measure(sim, QStringLiteral(QUILLO_PATH), {}, environment)) {
        std::fprintf(stderr, "quillo não chegou à tela inicial (pedido %s) em 60 s\n", homeFunction);
        return 1;
    }
    QString homePath, timePath;
    QStringList reads;
    for (const auto &entry : sim.requests()) {
        const QString path = QString::fromStdString(entry.value("path", std::string()));
        if (path.contains(QLatin1String(homeFunction)) && homePath.isEmpty())
            homePath = path;
        if (path.contains(QLatin1String(timeFunction)) && timePath.isEmpty())
            timePath = path;
        for (const char *function : startupFunctions) {
            if (path.contains(QLatin1String(function)) && !reads.contains(path))
                reads << path;
        }
    }
    if (homePath.isEmpty() || timePath.isEmpty()) {
        std::fprintf(stderr, "a primeira execução não pediu a hora do servidor e as comandas abertas\n");
        return 1;
    }
    QStringList floorArguments{QStringLiteral("--floor"), sim.baseUrl().toString(), QString::fromUtf8(sim.authorization()),
                               homePath, timePath};
    floorArguments << reads;
    const QString self = QCoreApplication::applicationFilePath();
    if (!measure(sim, self, floorArguments, environment)) {
        std::fprintf(stderr, "o programa de base não terminou\n");
        return 1;
    }

    Series home, first, cpu, peak;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first, so a slow spell of the machine falls on both alike.
        std::optional<Sample> q, f;
        if (i % 2 == 0) {
            f = measure(sim, self, floorArguments, environment);
            q = measure(sim, QStringLiteral(QUILLO_PATH), {}, environment);
        } else {
            q = measure(sim, QStringLiteral(QUILLO_PATH), {}, environment);
            f = measure(sim, self, floorArguments, environment);
        }
        if (!q || !f) {
            std::fprintf(stderr, "uma execução não chegou ao fim\n");
            return 1;
        }
        home.add(q->homeMillis, f->homeMillis);
        first.add(q->firstMillis, f->firstMillis);
        cpu.add(q->cpuMillis, f->cpuMillis);
        peak.add(q->peakKiB / 1024.0, f->peakKiB / 1024.0);
    }

    std::printf("início do processo até o pedido da tela inicial, %d pares (medianas), %lld leituras + hora do servidor\n",
                runs, qlonglong(reads.size()));
    std::printf("base: janela Qt + hora + busca paralela + simdjson em cada linha + produtos ordenados por código\n");
    print("pedido da tela inicial", "ms", home, 1.3);
    print("CPU até esse pedido", "ms", cpu, 2.0);
    print("primeiro pedido", "ms", first, 1.5);
    print("pico de memória", "MiB", peak, 1.5);
    return 0;
}

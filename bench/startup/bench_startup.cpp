// How long quillo takes from process start to the home screen's first request (the open comandas)
// against a 50,000-product store with pictured categories, and how much memory it holds then; next
// to a floor run in the same session: a bare Qt Widgets program that opens a window, fetches the
// same start-up bodies from the same simulator in parallel, parses each with simdjson touching every
// row, and then sends that same home request.
//
// Both are timed the same way, from the moment the process is started until the simulator logs the
// home request, and their peak resident memory (VmHWM) is read at that moment.
//
//     bench_startup [runs]        # runs defaults to 5
//     bench_startup --floor URL AUTHORIZATION HOME_PATH PATH...      # the time floor itself
//     bench_startup --floor-raw URL AUTHORIZATION HOME_PATH PATH...  # the memory floor: no parsing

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
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The start-up reads whose bodies the floor fetches: everything the terminal downloads before its
// home screen asks for the open comandas, the server time included.
const char *const startupFunctions[] = {"getservertime", "func_GetFuncionarios", "func_GetCategorias", "func_GetProdutos",
                                        "func_GetConfiguracao", "func_GetConfigMobile", "func_GetBarrasVinculadas",
                                        "func_GetProdutoTara", "func_GetEnroll"};
const char *const homeFunction = "func_MostrarComandasAbertas";

// Touches every value of every row, as reading the rows into records must. The DOM parser picks
// the fastest kernel of this processor at run time.
std::size_t touchAll(const QByteArray &body)
{
    static simdjson::dom::parser parser;
    
    std::size_t fields = 0;
    simdjson::dom::array array;
    if (parser.parse(body.constData(), std::size_t(body.size())).get_array().get(array))
        return 0;
    for (simdjson::dom::element row : array) {
        simdjson::dom::object object;
        if (row.get_object().get(object))
            continue;
        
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

int runFloor(int argc, char **argv, bool parse)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(1280, 799);
    window.show();

    const QString base = QString::fromUtf8(argv[2]);
    const QByteArray authorization = argv[3];
    const QString homePath = QString::fromUtf8(argv[4]);
    // One manager holds at most six connections to a host, so the reads are shared between two.
    QNetworkAccessManager first, second;
    std::vector<QByteArray> bodies; // kept, like the lists a terminal keeps
    int pending = argc - 5;
    std::size_t fields = 0;
    const auto request = [&](const QString &path) {
        QNetworkRequest r(QUrl(base + path));
        r.setRawHeader("authorization", authorization);
        return r;
    };
    for (int i = 5; i < argc; ++i) {
        QNetworkAccessManager &manager = (i - 5) < 6 ? first : second;
        QNetworkReply *reply = manager.get(request(QString::fromUtf8(argv[i])));
        QObject::connect(reply, &QNetworkReply::finished, &app, [&, reply] {
            bodies.push_back(reply->readAll());
            if (parse)
                fields += touchAll(bodies.back());
            reply->deleteLater();
            if (--pending == 0) {
                QNetworkReply *home = first.get(request(homePath));
                QObject::connect(home, &QNetworkReply::finished, home, &QObject::deleteLater);
                std::fprintf(stderr, "floor: %zu valores lidos\n", fields);
            }
        });
    }
    return app.exec();
}

struct Sample
{
    double millis = 0;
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

// When the simulator received the first request for `function`, by its own log (milliseconds
// since the epoch), or nothing when it has not come yet.
std::optional<qint64> receivedAt(StoreSimFixture &sim, const char *function)
{
    const storesim::Json log = sim.requests();
    if (!log.is_array())
        return std::nullopt;
    for (const auto &entry : log) {
        if (entry.value("path", std::string()).find(function) != std::string::npos)
            return entry.value("receivedMs", qint64(0));
    }
    return std::nullopt;
}

// Starts `program`, waits for the home request in the simulator's log, and kills the program.
// The time is the simulator's own receiving time of that request: the log is read every few
// milliseconds only, since each read is a request the single-threaded simulator must answer
// between the program's own (read every half millisecond, it slowed the program it measured).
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
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    std::optional<Sample> sample;
    while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        QThread::msleep(5);
        if (const auto received = receivedAt(sim, homeFunction)) {
            sample = Sample{double(*received - startedMs), peakResidentKiB(process.processId())};
            break;
        }
    }
    // BENCH_STARTUP_TRACE=1 prints when each request of the run came and was answered.
    if (sample && qEnvironmentVariableIsSet("BENCH_STARTUP_TRACE")) {
        for (const auto &entry : sim.requests()) {
            const qint64 received = entry.value("receivedMs", qint64(0)) - startedMs;
            const qint64 replied = entry["repliedMs"].is_number() ? entry["repliedMs"].get<qint64>() - startedMs : -1;
            std::fprintf(stderr, "  %5lld %5lld  %s\n", qlonglong(received), qlonglong(replied),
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
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], "--floor") == 0)
        return runFloor(argc, argv, true);
    if (argc >= 5 && qstrcmp(argv[1], "--floor-raw") == 0)
        return runFloor(argc, argv, false);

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
    QStringList floorArguments{QStringLiteral("--floor"), sim.baseUrl().toString(), QString::fromUtf8(sim.authorization())};
    QString homePath;
    QStringList reads;
    for (const auto &entry : sim.requests()) {
        const std::string path = entry.value("path", std::string());
        if (path.find(homeFunction) != std::string::npos && homePath.isEmpty())
            homePath = QString::fromStdString(path);
        for (const char *function : startupFunctions) {
            if (path.find(function) != std::string::npos && !reads.contains(QString::fromStdString(path)))
                reads << QString::fromStdString(path);
        }
    }
    floorArguments << homePath << reads;
    const QString self = QCoreApplication::applicationFilePath();
    if (!measure(sim, self, floorArguments, environment)) {
        std::fprintf(stderr, "o programa de base não terminou\n");
        return 1;
    }

    QStringList rawArguments = floorArguments;
    rawArguments[0] = QStringLiteral("--floor-raw");

    std::vector<double> quilloTimes, floorTimes;
    qint64 quilloPeak = 0, floorPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const auto q = measure(sim, QStringLiteral(QUILLO_PATH), {}, environment);
        const auto f = measure(sim, self, floorArguments, environment);
        const auto raw = measure(sim, self, rawArguments, environment);
        if (!q || !f || !raw) {
            std::fprintf(stderr, "uma execução não chegou ao fim\n");
            return 1;
        }
        quilloTimes.push_back(q->millis);
        floorTimes.push_back(f->millis);
        quilloPeak = std::max(quilloPeak, q->peakKiB);
        floorPeak = std::max(floorPeak, raw->peakKiB);
    }

    const double quilloMs = median(quilloTimes), floorMs = median(floorTimes);
    std::printf("início até o primeiro pedido da tela inicial, %d execuções (mediana), %lld leituras\n", runs,
                qlonglong(reads.size()));
    std::printf("base (janela Qt + busca paralela + simdjson): %8.1f ms\n", floorMs);
    std::printf("base de memória (janela Qt + corpos brutos):            pico %7.1f MiB\n", floorPeak / 1024.0);
    std::printf("quillo:                                       %8.1f ms  pico %7.1f MiB\n", quilloMs, quilloPeak / 1024.0);
    std::printf("razão de tempo:   %.2f (meta <= 1.3)\n", quilloMs / floorMs);
    std::printf("razão de memória: %.2f (meta <= 2.0)\n", double(quilloPeak) / double(floorPeak));
    return 0;
}

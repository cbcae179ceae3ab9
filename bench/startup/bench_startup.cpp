// How long quillo takes from process start to the home screen's first request (the open comandas)
// against the simulator's large store (50,000 products in no particular order, 200 pictured
// categories, 300 employees with their fingerprint templates, 20,000 linked barcodes, 5,000
// tares), how much CPU it has spent by then and one second later, how much memory it holds, and
// how long the first tap on a comanda card takes to show the product screen; next to a floor run
// in the same session: the bare Qt Widgets program of startup_floor.h, which does the same
// network and parsing work and shows the same cards and products in plain views.
//
// Both are timed the same way, from the moment the process is started: the requests by the
// simulator's own clock (when each was received, and when the last byte of its answer left),
// CPU (user + system, every thread) at the home request and one second after it, peak resident
// memory (VmHWM) at the home request. The tap runs are runs of their own: a paint probe loaded into
// the program (paint_probe.cpp) tells when the home cards first showed; a finger (tuio_tap.h)
// taps the first card at once, and the probe tells when the product screen first painted. Floor
// and terminal alternate, and the ratios are medians of the pairwise ratios.
//
//     bench_startup [runs]        # runs defaults to 7, of each kind
//     bench_startup --floor URL AUTHORIZATION HOME_PATH TIME_PATH PATH...      # the floor itself

#include "startup_floor.h"
#include "storesimfixture.h"
#include "tuio_tap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointF>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
const char *const homeFunction = "func_MostrarComandasAbertas";

// What the paint probe watches in each program: the home cards and the product screen.
const char *const quilloHome = "comandaGrid";
const char *const quilloProducts = "Prods_Screen";

qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Sample
{
    // Milliseconds from the process start.
    double timeAsked = 0;      // the server time asked
    double firstDownload = 0;  // the first start-up read received
    double lastDownload = 0;   // the last byte of the last start-up answer sent
    double home = 0;           // the home request received
    // CPU (user + system of every thread) at the home request and one second after it.
    double cpu = 0;
    double cpuAfter = 0;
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

// The first entry of the simulator's log whose path names `function`.
const storesim::Json *entryOf(const storesim::Json &log, const char *function)
{
    if (!log.is_array())
        return nullptr;
    for (const auto &entry : log) {
        if (entry.value("path", std::string()).find(function) != std::string::npos)
            return &entry;
    }
    return nullptr;
}

qint64 micros(const storesim::Json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<qint64>() : 0;
}

// BENCH_STARTUP_TRACE=1 prints when each request of a run came and when its answer had left.
void trace(const storesim::Json &log, qint64 startedUs, bool floor)
{
    if (!qEnvironmentVariableIsSet("BENCH_STARTUP_TRACE"))
        return;
    std::fprintf(stderr, "%s\n", floor ? "base:" : "quillo:");
    for (const auto &entry : log) {
        const qint64 received = micros(entry, "receivedUs");
        const qint64 sent = micros(entry, "sentUs");
        std::fprintf(stderr, "  %7.1f %7.1f  %s\n", double(received - startedUs) / 1000.0,
                     sent ? double(sent - startedUs) / 1000.0 : -1.0, entry.value("path", std::string()).substr(0, 90).c_str());
    }
}

void stopProcess(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
}

// Starts `program` with its output dropped; gives the time it was started (µs), -1 when it did not.
qint64 start(QProcess &process, QElapsedTimer &timer, const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    timer.start();
    const qint64 startedUs = nowMicros();
    process.start(program, arguments);
    return process.waitForStarted(10000) ? startedUs : -1;
}

// Starts `program`, waits for the home request in the simulator's log, reads the process's CPU
// and memory then and a second later, and kills the program. The log is read every few
// milliseconds only: each read is a request the simulator answers beside the program's own.
std::optional<Sample> measure(StoreSimFixture &sim, const QString &program, const QStringList &arguments,
                              const QProcessEnvironment &environment)
{
    sim.reset();
    QProcess process;
    QElapsedTimer timer;
    const qint64 startedUs = start(process, timer, program, arguments, environment);
    if (startedUs < 0)
        return std::nullopt;
    std::optional<Sample> sample;
    while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        QThread::msleep(5);
        const storesim::Json log = sim.requests();
        if (const storesim::Json *home = entryOf(log, homeFunction)) {
            const qint64 pid = process.processId();
            sample = Sample{};
            sample->home = double(micros(*home, "receivedUs") - startedUs) / 1000.0;
            sample->cpu = cpuMillis(pid);
            sample->peakKiB = peakResidentKiB(pid);
            break;
        }
    }
    if (!sample) {
        stopProcess(process);
        return std::nullopt;
    }
    const qint64 afterUs = startedUs + qint64(sample->home * 1000.0) + 1000000;
    while (nowMicros() < afterUs)
        QThread::usleep(std::max<qint64>(100, std::min<qint64>(5000, afterUs - nowMicros())));
    sample->cpuAfter = cpuMillis(process.processId());
    stopProcess(process);

    const storesim::Json log = sim.requests();
    if (const storesim::Json *time = entryOf(log, timeFunction))
        sample->timeAsked = double(micros(*time, "receivedUs") - startedUs) / 1000.0;
    qint64 first = 0, last = 0;
    for (const char *function : startupFunctions) {
        const storesim::Json *entry = entryOf(log, function);
        if (!entry)
            return std::nullopt;
        const qint64 received = micros(*entry, "receivedUs");
        first = first == 0 ? received : std::min(first, received);
        last = std::max(last, micros(*entry, "sentUs"));
    }
    sample->firstDownload = double(first - startedUs) / 1000.0;
    sample->lastDownload = double(last - startedUs) / 1000.0;
    trace(log, startedUs, arguments.contains(QStringLiteral("--floor")));
    return sample;
}

// One line of the paint probe's file.
struct Paint
{
    QByteArray name;
    qint64 us = 0;
    int rows = 0;
    QRect rect;
    QSize window;
};

std::vector<Paint> paints(const QString &path)
{
    std::vector<Paint> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 10 || f[0] != "paint")
            continue;
        list.push_back({f[1], f[2].toLongLong(), f[3].toInt(), QRect(f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt()),
                        QSize(f[8].toInt(), f[9].toInt())});
    }
    return list;
}

quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// Starts `program` with the paint probe and a touch screen, waits until its home cards have shown,
// taps the first card (see below for when) and gives the milliseconds from the finger's lifting to the first paint of
// the product screen.
std::optional<double> measureTap(StoreSimFixture &sim, const QString &program, const QStringList &arguments,
                                 QProcessEnvironment environment, const char *home, const char *products,
                                 const QString &probeFile)
{
    sim.reset();
    QFile::remove(probeFile);
    const quint16 port = freeUdpPort();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PAINT_PROBE_PATH));
    environment.insert(QStringLiteral("BENCH_PROBE_FILE"), probeFile);
    environment.insert(QStringLiteral("BENCH_PROBE_WIDGETS"), QStringLiteral("%1,%2").arg(QLatin1String(home), QLatin1String(products)));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tuiotouch:udp=%1").arg(port));
    QProcess process;
    QElapsedTimer timer;
    const qint64 startedUs = start(process, timer, program, arguments, environment);
    if (startedUs < 0)
        return std::nullopt;

    // The home cards with comandas in them, in their place (a screen may slide in), once the
    // terminal takes a tap: its guard refuses a push less than 600 ms after the last one, the home
    // screen's. Both programs are tapped alike, as soon as their cards have stood still for a few
    // frames' time and no sooner than this after their home request.
    constexpr qint64 tapAfterHomeUs = 650000;
    std::optional<Paint> cards;
    qint64 homeUs = 0;
    while (!cards && timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        QThread::msleep(2);
        if (homeUs == 0) {
            const storesim::Json log = sim.requests();
            if (const storesim::Json *entry = entryOf(log, homeFunction))
                homeUs = micros(*entry, "receivedUs");
            continue;
        }
        std::optional<Paint> last;
        for (const Paint &paint : paints(probeFile)) {
            if (paint.name == home && paint.rows > 0 && paint.window.isValid())
                last = paint;
        }
        if (last && nowMicros() - last->us > 100000 && nowMicros() >= homeUs + tapAfterHomeUs)
            cards = last;
    }
    if (!cards) {
        stopProcess(process);
        return std::nullopt;
    }
    // Inside the first card, whatever the cards' size.
    const QPointF at = QPointF(cards->rect.topLeft()) + QPointF(24, 24);
    const float x = float(at.x() / cards->window.width());
    const float y = float(at.y() / cards->window.height());
    const qint64 pressedUs = nowMicros();
    tuio::send(port, tuio::frame(1, true, x, y, 1));
    QThread::msleep(40);
    tuio::send(port, tuio::frame(1, false, x, y, 2));
    const qint64 liftedUs = nowMicros();

    std::optional<double> latency;
    while (!latency && timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        QThread::msleep(2);
        for (const Paint &paint : paints(probeFile)) {
            if (paint.name == products && paint.us > pressedUs) {
                latency = double(paint.us - liftedUs) / 1000.0;
                break;
            }
        }
        if (nowMicros() - liftedUs > 10000000)
            break;
    }
    stopProcess(process);
    if (qEnvironmentVariableIsSet("BENCH_STARTUP_TRACE")) {
        std::fprintf(stderr, "  cards %.1f, tap %.1f, product screen %s\n", double(cards->us - startedUs) / 1000.0,
                     double(liftedUs - startedUs) / 1000.0, latency ? qPrintable(QString::number(*latency, 'f', 1) + QStringLiteral(" ms later")) : "never");
    }
    return latency;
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

void print(const char *what, const char *unit, const Series &series, double goal = 0)
{
    std::printf("%-34s base %8.1f %-3s  quillo %8.1f %-3s  razão %.2f (%.2f–%.2f", what, median(series.floor), unit,
                median(series.quillo), unit, median(series.ratio), *std::min_element(series.ratio.begin(), series.ratio.end()),
                *std::max_element(series.ratio.begin(), series.ratio.end()));
    if (goal > 0)
        std::printf(", meta <= %.1f)\n", goal);
    else
        std::printf(")\n");
}

// The load average of the last minute, printed with the results.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--floor") == 0)
        return startup_floor::run(argc, argv);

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

    const QByteArray loadBefore = loadAverage();
    Series timeAsked, firstDownload, lastDownload, home, cpu, cpuAfter, peak, tap;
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
        timeAsked.add(q->timeAsked, f->timeAsked);
        firstDownload.add(q->firstDownload, f->firstDownload);
        lastDownload.add(q->lastDownload, f->lastDownload);
        home.add(q->home, f->home);
        cpu.add(q->cpu, f->cpu);
        cpuAfter.add(q->cpuAfter, f->cpuAfter);
        peak.add(q->peakKiB / 1024.0, f->peakKiB / 1024.0);
    }
    const QString probeFile = dir.filePath(QStringLiteral("probe.txt"));
    for (int i = 0; i < runs; ++i) {
        std::optional<double> q, f;
        const auto floorTap = [&] {
            return measureTap(sim, self, floorArguments, environment, startup_floor::homeView, startup_floor::productsView, probeFile);
        };
        const auto quilloTap = [&] {
            return measureTap(sim, QStringLiteral(QUILLO_PATH), {}, environment, quilloHome, quilloProducts, probeFile);
        };
        if (i % 2 == 0) {
            f = floorTap();
            q = quilloTap();
        } else {
            q = quilloTap();
            f = floorTap();
        }
        if (!q || !f) {
            std::fprintf(stderr, "um toque não abriu a tela de produtos\n");
            return 1;
        }
        tap.add(*q, *f);
    }

    std::printf("início do processo até o pedido da tela inicial, %d pares (medianas), %lld leituras + hora do servidor; "
                "carga da máquina %s no início, %s no fim\n",
                runs, qlonglong(reads.size()), loadBefore.constData(), loadAverage().constData());
    std::printf("base: janela Qt + hora + busca paralela + simdjson em cada linha + produtos ordenados por código + "
                "cartões e produtos em QListView\n");
    print("hora do servidor pedida", "ms", timeAsked);
    print("primeiro download pedido", "ms", firstDownload, 1.5);
    print("último download enviado", "ms", lastDownload);
    print("pedido da tela inicial", "ms", home, 1.3);
    print("CPU até esse pedido", "ms", cpu, 2.0);
    print("CPU até 1 s depois", "ms", cpuAfter);
    print("pico de memória", "MiB", peak, 1.5);
    print("primeiro toque: produtos na tela", "ms", tap);
    return 0;
}

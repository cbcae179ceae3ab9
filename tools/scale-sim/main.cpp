// scale-sim: a serial scale on a pty, for the demo and for trying the terminal by hand.
// Prints "pty /dev/pts/N" first, then one line per frame received ("< enq", "< tare 000040",
// "< price 005590") and per answer ("> 0.350"). Reads commands from stdin (see the README).

#include "scalesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A price-computing serial scale on a pseudo-terminal."));
    parser.addHelpOption();
    // Weight and wobble default to 0, so an unconfigured scale answers 0.000.
    const QCommandLineOption weight(QStringLiteral("weight"), QStringLiteral("Gross weight in kg."), QStringLiteral("kg"), QStringLiteral("0"));
    const QCommandLineOption wobble(QStringLiteral("wobble"), QStringLiteral("Random wobble of each answer, +/- grams."), QStringLiteral("g"), QStringLiteral("0"));
    const QCommandLineOption sequence(QStringLiteral("sequence"), QStringLiteral("Weights answered in turn, then the last held (kg, comma-separated)."), QStringLiteral("list"));
    const QCommandLineOption grams(QStringLiteral("grams"), QStringLiteral("Answer in whole grams, without a separator."));
    const QCommandLineOption comma(QStringLiteral("comma"), QStringLiteral("Answer kg with a decimal comma."));
    const QCommandLineOption split(QStringLiteral("split"), QStringLiteral("Send each answer in two halves, the second 450 ms later."));
    const QCommandLineOption mute(QStringLiteral("mute"), QStringLiteral("Answer nothing."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the wobble."), QStringLiteral("n"));
    parser.addOptions({weight, wobble, sequence, grams, comma, split, mute, seed});
    parser.process(app);

    ScaleSim sim;
    sim.setWeight(parser.value(weight).toDouble());
    sim.setWobble(parser.value(wobble).toInt());
    // setWeight clears any sequence, so the sequence is applied after the weight and goes through
    // the same "seq" parsing that stdin uses.
    if (parser.isSet(sequence))
        sim.command(QStringLiteral("seq ") + parser.value(sequence));
    // Given both --grams and --comma, the later call wins and answers use a decimal comma.
    if (parser.isSet(grams))
        sim.setFormat(ScaleSim::Format::grams);
    if (parser.isSet(comma))
        sim.setFormat(ScaleSim::Format::comma);
    sim.setSplit(parser.isSet(split));
    sim.setMute(parser.isSet(mute));
    if (parser.isSet(seed))
        sim.setSeed(parser.value(seed).toUInt());

    QString error;
    // On failure nothing reaches stdout, so a reader never sees a pty line for a terminal that
    // does not exist.
    if (!sim.open(&error)) {
        std::fprintf(stderr, "scale-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The pty path is printed and flushed before any log line, so a driving process can read it
    // first.
    std::printf("pty %s\n", qPrintable(sim.ptyPath()));
    std::fflush(stdout);
    QObject::connect(&sim, &ScaleSim::logged, [](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });

    // Watching stdin from the event loop lets the pty keep being served while commands arrive.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Bytes of an unfinished line wait here between reads; for example "weig" followed by "ht
    // 1.2\n" runs as the single command "weight 1.2".
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false); // stdin closed: keep weighing
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // quit stops the loop at once and drops any lines still buffered.
            if (line == QLatin1String("quit")) {
                QCoreApplication::quit();
                return;
            }
            QString reply;
            // reply is "ok", or "? " followed by the line when the command is not understood.
            sim.command(line, &reply);
            std::printf("%s\n", qPrintable(reply));
            std::fflush(stdout);
        }
    });
    return app.exec();
}

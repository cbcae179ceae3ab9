// store-sim: a stand-in for the store's back-office server, for integration tests and demos.
#include "largestore.h"
#include "seed.h"
#include "simserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>

#include <cstdio>

namespace {

// Prints the message on stderr and returns exit status 2, which every startup failure here uses.
int fail(const QString &message)
{
    std::fprintf(stderr, "store-sim: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("store-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Store server simulator"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seedFile(QStringLiteral("seed"), QStringLiteral("Seed file (default: the demo store)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption credentials(QStringLiteral("credentials"),
                                         QStringLiteral("Accepted credentials (default: the terminal's default)."),
                                         QStringLiteral("USER:PASSWORD"), QStringLiteral("gaskrumo:velpintu"));
    const QCommandLineOption clockOffset(QStringLiteral("clock-offset-ms"),
                                         QStringLiteral("Server clock minus machine clock, in ms."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption banco(QStringLiteral("banco"), QStringLiteral("Database segment (default T)."),
                                   QStringLiteral("SEGMENT"), QStringLiteral("T"));
    const QCommandLineOption generateLarge(QStringLiteral("generate-large"),
                                           QStringLiteral("Write a large store (50,000 products, 200 pictured categories, 300 employees, 500 open comandas) to FILE and exit."),
                                           QStringLiteral("FILE"));
    parser.addOptions({port, seedFile, credentials, clockOffset, banco, generateLarge});
    // process handles --help itself and ends the program on an unknown option.
    parser.process(app);

    QString error;
    // The seed is loaded before --generate-large is examined, so generating a large store also
    // needs a readable base seed. An unreadable seed stops the program with its error.
    const QString seedPath = parser.isSet(seedFile) ? parser.value(seedFile) : QString::fromLatin1(storesim::demoSeedPath);
    std::optional<storesim::Seed> seed = storesim::loadSeed(seedPath, &error);
    if (!seed)
        return fail(error);

    if (parser.isSet(generateLarge)) {
        // makeLargeStore runs with its default sizes; only the base seed comes from the options.
        const storesim::Json large = storesim::seedToJson(storesim::makeLargeStore(*seed));
        QFile out(parser.value(generateLarge));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
        // An indent of -1 writes compact JSON. error_handler_t::replace swaps invalid UTF-8 for
        // the replacement character instead of throwing.
        out.write(QByteArray::fromStdString(large.dump(-1, ' ', false, storesim::Json::error_handler_t::replace)));
        // flush reports a write error before status 0 is returned. The file closes when out leaves
        // scope.
        if (!out.flush())
            return fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
        return 0;
    }

    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    // toUInt fails on text that is not a whole number, and the explicit bound keeps larger values
    // from being cut down by the quint16 cast below.
    if (!ok || portNumber > 65535)
        return fail(QStringLiteral("--port must be a number from 0 to 65535"));
    const qint64 offset = parser.value(clockOffset).toLongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("--clock-offset-ms must be a whole number"));
    const QString pair = parser.value(credentials);
    // Only the presence of a colon is checked. The whole pair, colon included, is Base64-encoded
    // after "Basic " to form config.authorization.
    if (!pair.contains(QLatin1Char(':')))
        return fail(QStringLiteral("--credentials must be USER:PASSWORD"));

    storesim::SimServer::Config config;
    config.authorization = "Basic " + pair.toUtf8().toBase64();
    config.banco = parser.value(banco);
    config.clockOffsetMs = offset;

    // The seed is moved into the server, so *seed is not used after this.
    storesim::SimServer server(std::move(*seed), config);
    // Listens on loopback only. A port of 0 lets the system choose, and the bound port is printed
    // so a caller can read it from stdout. A result of 0 means the listen failed.
    const quint16 bound = server.listen(QHostAddress::LocalHost, quint16(portNumber));
    if (bound == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(portNumber));
    std::printf("listening on 127.0.0.1:%u\n", unsigned(bound));
    // stdout to a pipe is buffered, so without this flush the port line could stay unread while
    // the event loop runs.
    std::fflush(stdout);
    return app.exec();
}

/*
 * Runs a store simulator as a child process of the test, learns its port from the first line it
 * prints, and talks to it over HTTP through one network manager, blocking in a local event loop
 * for each answer. start() must succeed before any request: address() and baseUrl() use m_port,
 * which is 0 until the start line has been read and again after stop(). The control routes under
 * "/__sim/" set faults, reset the store and read its logs; the plain requests are for tests of the
 * simulator itself.
 */
#include "storesimfixture.h"

#include <QEventLoop>
#include <QFile>
#include <QDir>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

#ifndef STORE_SIM_PATH
#error "STORE_SIM_PATH must name the store-sim program"
#endif

namespace {

// A guard against a test waiting forever on a simulator that went wrong; no test relies on it.
constexpr int guardMs = 15000;

QByteArray compact(const storesim::Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

StoreSimFixture::StoreSimFixture(QStringList arguments)
    : m_arguments(std::move(arguments))
{
    // The value after "--credentials" becomes the credentials sent in authorization(); if the flag
    // is the last argument, the built-in default stays.
    const qsizetype at = m_arguments.indexOf(QStringLiteral("--credentials"));
    if (at >= 0 && at + 1 < m_arguments.size())
        m_credentials = m_arguments.at(at + 1);
    m_process.setReadChannel(QProcess::StandardOutput);
    // The simulator's complaints go straight to the test's own stderr.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes or aborts leaves no simulator behind: an orphan keeps ctest's output
    // pipe open and ctest waits on it until its time-out.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

StoreSimFixture::~StoreSimFixture()
{
    stop();
}

bool StoreSimFixture::start()
{
    // Calling start() again while the simulator runs with a known port does nothing and succeeds.
    if (isRunning())
        return true;
    QStringList arguments = m_arguments;
    // Port 0 lets the simulator pick a free port, which it reports on its first line of output.
    if (!arguments.contains(QStringLiteral("--port")))
        arguments << QStringLiteral("--port") << QStringLiteral("0");
    m_process.start(QStringLiteral(STORE_SIM_PATH), arguments);
    if (!m_process.waitForStarted(guardMs))
        return false;
    QByteArray line;
    // Reads until one whole line has come; if nothing more arrives within guardMs, the partial
    // line is left to fail the prefix check below.
    while (!line.endsWith('\n')) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(guardMs))
            break;
        line += m_process.readLine();
    }
    const QByteArray prefix = "listening on 127.0.0.1:";
    if (!line.startsWith(prefix)) {
        qWarning("store-sim did not start: %s", line.constData());
        stop();
        return false;
    }
    m_port = quint16(line.mid(prefix.size()).trimmed().toUInt());
    return m_port != 0;
}

void StoreSimFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the simulator to end first, and kills it only if it has not ended after 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_port = 0;
}

bool StoreSimFixture::isRunning() const
{
    // A running process is not enough: until the start line is read, the port is still 0.
    return m_process.state() == QProcess::Running && m_port != 0;
}

QString StoreSimFixture::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QStringList StoreSimFixture::largeStoreArguments(const QString &folder)
{
    const QString seed = QDir(folder).filePath(QStringLiteral("large-store.json"));
    // Blocks until the generator exits; a non-zero exit code gives an empty argument list.
    if (QProcess::execute(QStringLiteral(STORE_SIM_PATH), {QStringLiteral("--generate-large"), seed}) != 0)
        return {};
    return {QStringLiteral("--seed"), seed};
}

QUrl StoreSimFixture::baseUrl() const
{
    return QUrl(QStringLiteral("http://") + address());
}

QByteArray StoreSimFixture::authorization() const
{
    // HTTP Basic authentication: the base64 of the "user:password" credentials.
    return "Basic " + m_credentials.toUtf8().toBase64();
}

QNetworkReply *StoreSimFixture::sendAsync(const QByteArray &method, const QString &path, const QByteArray &body,
                                          bool withAuthorization)
{
    // Tolerant parsing lets blanks in `path` through, and they go out percent-encoded.
    QNetworkRequest request(QUrl(baseUrl().toString() + path, QUrl::TolerantMode));
    if (withAuthorization)
        request.setRawHeader("authorization", authorization());
    // A content type is set whenever there is a body, and for every POST even when it is empty.
    if (!body.isEmpty() || method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    return m_network.sendCustomRequest(request, method, body);
}

StoreSimReply StoreSimFixture::send(const QByteArray &method, const QString &path, const QByteArray &body,
                                    bool withAuthorization)
{
    return wait(sendAsync(method, path, body, withAuthorization));
}

StoreSimReply StoreSimFixture::get(const QString &path, bool withAuthorization)
{
    return send("GET", path, {}, withAuthorization);
}

StoreSimReply StoreSimFixture::post(const QString &path, const QByteArray &body, bool withAuthorization)
{
    return send("POST", path, body, withAuthorization);
}

StoreSimReply StoreSimFixture::wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    // If no answer comes within guardMs, the reply is aborted, which emits finished and ends the
    // loop.
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(guardMs);
    // A reply that has already finished will not emit finished again, so waiting on it would never
    // return.
    if (!reply->isFinished())
        loop.exec();
    StoreSimReply result;
    // The status stays 0 when no HTTP answer came, as after an abort or a dropped connection.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.contentType = reply->rawHeader("Content-Type");
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

bool StoreSimFixture::setFault(const QString &function, const StoreSimFault &fault)
{
    storesim::Json json = storesim::Json::object();
    json["function"] = function.toStdString();
    json["delayMs"] = fault.delayMs;
    // Unset optional fields are left out of the JSON, so the simulator keeps its own answer for
    // them.
    if (fault.status)
        json["status"] = *fault.status;
    if (fault.body)
        json["body"] = fault.body->toStdString();
    if (fault.contentType)
        json["contentType"] = fault.contentType->toStdString();
    json["hang"] = fault.hang;
    json["drop"] = fault.drop;
    json["dropMidBody"] = fault.dropMidBody;
    json["dropAfterApply"] = fault.dropAfterApply;
    if (fault.failAtRow)
        json["failAtRow"] = *fault.failAtRow;
    // Any status but 200, including 0 for no answer, counts as the fault not being set.
    return send("POST", QStringLiteral("/__sim/faults"), compact(json), false).status == 200;
}

bool StoreSimFixture::clearFaults()
{
    return send("DELETE", QStringLiteral("/__sim/faults"), {}, false).status == 200;
}

bool StoreSimFixture::reset()
{
    return send("POST", QStringLiteral("/__sim/reset"), {}, false).status == 200;
}

storesim::Json StoreSimFixture::controlList(const QString &what)
{
    const StoreSimReply reply = get(QStringLiteral("/__sim/") + what, false);
    const auto json = storesim::readJson(std::string_view(reply.body.constData(), size_t(reply.body.size())));
    // A failed request, an unreadable body or anything but an array gives an empty array, which a
    // caller cannot tell from an empty log.
    if (reply.status != 200 || !json || !json->is_array())
        return storesim::Json::array();
    return *json;
}

storesim::Json StoreSimFixture::requests()
{
    return controlList(QStringLiteral("requests"));
}

storesim::Json StoreSimFixture::printRouting()
{
    return controlList(QStringLiteral("print-routing"));
}

storesim::Json StoreSimFixture::kitchenPrints()
{
    return controlList(QStringLiteral("kitchen-prints"));
}

bool StoreSimFixture::writeInfoReg(const QString &documentsDir, const QString &cnpj, const QString &banco) const
{
    // Uses this fixture's current address, so it must be called after start() for the port to be
    // right.
    return writeInfoReg(documentsDir, address(), cnpj, banco);
}

bool StoreSimFixture::writeInfoReg(const QString &documentsDir, const QString &address, const QString &cnpj,
                                   const QString &banco)
{
    storesim::Json record = storesim::Json::object();
    record["enderecoServer"] = address.toStdString();
    record["banco"] = banco.toStdString();
    record["cnpj"] = cnpj.toStdString();
    QFile file(documentsDir + QStringLiteral("/infoReg.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = compact(record);
    // Succeeds only when every byte was written and flushed.
    return file.write(text) == text.size() && file.flush();
}

/*
 * Simulates a serial scale on a pseudo-terminal. open creates the master, holds one slave
 * descriptor in raw 9600-baud mode and keeps the slave path for the terminal. Bytes from the
 * terminal go through readable into handle, which answers each ENQ with a weight frame and stores
 * the contents of STX frames as the price and SOH frames as the tare. answerText takes a forced
 * answer, the next weight of the sequence or the fixed weight, subtracts the tare, adds wobble and
 * formats the result. command maps text commands onto the same setters; vanish closes both
 * descriptors and runs from the destructor and from a failing open.
 */
#include "scalesim.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
// Frame content past 64 bytes is dropped, but the frame still ends at its ETX.
constexpr int maxFrame = 64;
constexpr int splitDelayMs = 450;

} // namespace

ScaleSim::ScaleSim(QObject *parent)
    : QObject(parent)
{
}

ScaleSim::~ScaleSim()
{
    vanish();
}

bool ScaleSim::open(QString *error)
{
    // Records the failing call with the errno text, then closes whatever was already opened before
    // returning false.
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
        vanish();
        return false;
    };
    // A non-blocking master lets the read loop and sendRaw return instead of waiting.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail("grantpt/unlockpt");
    const char *name = ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_path = QString::fromLocal8Bit(name);
    // Holding one slave descriptor keeps the master readable only when the terminal writes (with
    // no slave open the master reports a hang-up continuously), and lets us set raw mode.
    m_slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slaveHold < 0)
        return fail("open slave");
    termios tio{};
    // If tcgetattr fails, the pty keeps its default mode and open still succeeds.
    if (tcgetattr(m_slaveHold, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tcsetattr(m_slaveHold, TCSANOW, &tio);
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ScaleSim::readable);
    return true;
}

void ScaleSim::setWeight(double kg)
{
    m_weight = kg;
    // A fixed weight replaces any sequence still in progress.
    m_sequence.clear();
}

void ScaleSim::setSequence(QList<double> kg)
{
    m_sequence = std::move(kg);
}

void ScaleSim::schedule(int millis, std::function<void()> action)
{
    if (m_scheduler)
        m_scheduler(millis, std::move(action));
    else
        QTimer::singleShot(millis, this, std::move(action));
}

void ScaleSim::note(const QString &line)
{
    m_log << line;
    emit logged(line);
}

void ScaleSim::sendRaw(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break; // a full queue drops the rest, as a real line would lose it
        done += n;
    }
}

void ScaleSim::sendFrame(const QByteArray &text)
{
    sendRaw(STX + text + ETX);
}

void ScaleSim::flood(int bytes)
{
    sendRaw(QByteArray(bytes, '1'));
}

void ScaleSim::vanish()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_master >= 0)
        ::close(m_master);
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    // Both are reset to -1, so sendRaw does nothing afterwards and a second vanish, such as the
    // destructor after a failing open, closes nothing twice.
    m_master = -1;
    m_slaveHold = -1;
}

void ScaleSim::readable()
{
    char buffer[512];
    for (;;) {
        // Reads until read returns 0 or -1 (no more data on the non-blocking master), draining
        // everything the notifier signalled.
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            handle(uchar(buffer[i]));
    }
}

void ScaleSim::handle(uchar byte)
{
    // Inside a frame every byte up to ETX is content, so an ENQ there triggers no answer.
    if (m_frameStart) {
        if (byte == uchar(ETX)) {
            // STX frames carry the price text; SOH frames carry the tare in grams, and text that
            // does not parse gives 0.
            if (m_frameStart == STX) {
                m_price = m_frame;
                note(QStringLiteral("< price ") + QString::fromLatin1(m_frame));
            } else {
                m_tareGrams = m_frame.toLongLong();
                note(QStringLiteral("< tare ") + QString::fromLatin1(m_frame));
            }
            m_frameStart = 0;
            m_frame.clear();
        } else if (m_frame.size() < maxFrame) {
            m_frame.append(char(byte));
        }
        return;
    }
    if (byte == uchar(ENQ)) {
        ++m_requests;
        note(QStringLiteral("< enq"));
        emit requested();
        answer();
    } else if (byte == uchar(STX) || byte == uchar(SOH)) {
        m_frameStart = char(byte);
        m_frame.clear();
    }
    // Anything else (the zeros after a Bluetooth request) is line noise to this scale.
}

QByteArray ScaleSim::answerText()
{
    if (m_nextAnswer) {
        QByteArray text = *m_nextAnswer;
        m_nextAnswer.reset();
        return text;
    }
    double gross = m_weight;
    if (!m_sequence.isEmpty()) {
        // Several weights are used one per answer and the last one is held; for example seq
        // 0.1,0.2 answers 0.100, then 0.200 every time after.
        gross = m_sequence.size() > 1 ? m_sequence.takeFirst() : m_sequence.first();
        m_weight = gross;
    }
    // Example: 0.350 kg with a 40 g tare gives 350 - 40 = 310 g, answered "0.310", "310" in grams
    // or "0,310" with a comma; wobble adds between -m_wobble and +m_wobble grams.
    qint64 grams = qint64(std::llround(gross * 1000.0)) - m_tareGrams.value_or(0);
    if (m_wobble > 0)
        grams += m_random.bounded(-m_wobble, m_wobble + 1);
    if (m_format == Format::grams)
        return QByteArray::number(grams);
    QByteArray text = QByteArray::number(double(grams) / 1000.0, 'f', 3);
    if (m_format == Format::comma)
        text.replace('.', ',');
    return text;
}

void ScaleSim::answer()
{
    if (m_mute)
        return;
    const QByteArray text = answerText();
    note(QStringLiteral("> ") + QString::fromLatin1(text));
    const QByteArray frame = STX + text + ETX;
    if (!m_split) {
        sendRaw(frame);
        return;
    }
    // With "0.350" the frame is 7 bytes, so half is 3: STX and "0." go now, and "350" with ETX
    // follows 450 ms later.
    const qsizetype half = frame.size() / 2;
    sendRaw(frame.left(half));
    const QByteArray rest = frame.mid(half);
    schedule(splitDelayMs, [this, rest] { sendRaw(rest); });
}

bool ScaleSim::command(const QString &line, QString *reply)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString verb = words.first().toLower();
    // arg is everything after the first word, in its original case, so frame and garbage send
    // their text as typed.
    const QString arg = words.size() > 1 ? line.simplified().section(QLatin1Char(' '), 1) : QString();
    // With no argument the setting turns on; any argument other than "off", in any case, also
    // turns it on.
    auto onOff = [&](bool fallback) { return arg.isEmpty() ? fallback : arg.toLower() != QLatin1String("off"); };
    bool ok = true;
    if (verb == QLatin1String("weight")) {
        const double kg = arg.toDouble(&ok);
        if (ok)
            setWeight(kg);
    } else if (verb == QLatin1String("wobble")) {
        const int g = arg.toInt(&ok);
        if (ok)
            setWobble(g);
    } else if (verb == QLatin1String("seq")) {
        QList<double> list;
        for (const QString &item : arg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            list << item.trimmed().toDouble(&ok);
            if (!ok)
                break;
        }
        if (ok && !list.isEmpty())
            setSequence(list);
        // A non-numeric item or an empty list fails the command and leaves the current sequence
        // unchanged.
        ok = ok && !list.isEmpty();
    } else if (verb == QLatin1String("kg")) {
        setFormat(Format::kg);
    } else if (verb == QLatin1String("grams")) {
        setFormat(Format::grams);
    } else if (verb == QLatin1String("comma")) {
        setFormat(Format::comma);
    } else if (verb == QLatin1String("garbage")) {
        // Only the next answer is replaced, and normal answers resume after it.
        setNextAnswer(arg.isEmpty() ? QByteArray("ERR") : arg.toLatin1());
    } else if (verb == QLatin1String("frame")) {
        sendFrame(arg.toLatin1());
    } else if (verb == QLatin1String("raw")) {
        // An argument that decodes to no bytes is refused.
        const QByteArray bytes = QByteArray::fromHex(arg.toLatin1());
        ok = !bytes.isEmpty();
        if (ok)
            sendRaw(bytes);
    } else if (verb == QLatin1String("split")) {
        setSplit(onOff(true));
    } else if (verb == QLatin1String("mute")) {
        setMute(onOff(true));
    } else if (verb == QLatin1String("flood")) {
        // With no argument, flood sends 65536 bytes of '1'.
        const int bytes = arg.isEmpty() ? 65536 : arg.toInt(&ok);
        if (ok)
            flood(bytes);
    } else if (verb == QLatin1String("vanish")) {
        vanish();
    } else {
        ok = false;
    }
    if (reply)
        *reply = ok ? QStringLiteral("ok") : QStringLiteral("? ") + line;
    return ok;
}

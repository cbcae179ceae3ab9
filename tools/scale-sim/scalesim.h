#pragma once
// A price-computing scale on a pseudo-terminal: the terminal opens the pty's slave side as its
// serial port, the simulator holds the master. It answers each weight request (ENQ) with STX,
// the gross weight less the last tare received, ETX; it records price and tare frames; and it can
// misbehave on purpose: wobble, sequences, garbage frames, split answers, silence, floods, and
// vanishing like a pulled USB adapter. Used by the scale-sim program and, in-process, by tests.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <optional>

class QSocketNotifier;

class ScaleSim : public QObject
{
    Q_OBJECT

public:
    enum class Format { kg, grams, comma };
    // Runs `action` after `millis`; tests hand in their application clock.
    using Scheduler = std::function<void(int millis, std::function<void()> action)>;

    explicit ScaleSim(QObject *parent = nullptr);
    ~ScaleSim() override;

    // Opens a raw pty pair; false (and `error`) when the system refuses.
    bool open(QString *error = nullptr);
    QString ptyPath() const { return m_path; }
    bool isOpen() const { return m_master >= 0; }

    void setWeight(double kg);
    void setWobble(int grams) { m_wobble = grams; }
    // Answers these in order, then keeps answering the last.
    void setSequence(QList<double> kg);
    void setFormat(Format format) { m_format = format; }
    void setSplit(bool on) { m_split = on; }
    void setMute(bool on) { m_mute = on; }
    void setSeed(quint32 seed) { m_random.seed(seed); }
    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }
    // The next answer carries this text between STX and ETX instead of a weight.
    void setNextAnswer(QByteArray text) { m_nextAnswer = std::move(text); }

    // Writes to the terminal now.
    void sendRaw(const QByteArray &bytes);
    void sendFrame(const QByteArray &text);
    // `bytes` digits with no frame end, as a scale gone mad.
    void flood(int bytes);
    // Closes the master: the terminal's port hangs up.
    void vanish();

    // One line of the stdin grammar (see the README); false with `reply` for a line it does not
    // understand.
    bool command(const QString &line, QString *reply = nullptr);

    // What the terminal sent.
    int requests() const { return m_requests; }
    std::optional<qint64> lastTareGrams() const { return m_tareGrams; }
    QByteArray lastPrice() const { return m_price; }
    const QStringList &log() const { return m_log; }
    // The text the next answer would carry (weights in the current format).
    QByteArray answerText();

signals:
    void logged(const QString &line);
    void requested();

private:
    void readable();
    void handle(uchar byte);
    void answer();
    void note(const QString &line);
    void schedule(int millis, std::function<void()> action);

    int m_master = -1;
    int m_slaveHold = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;

    double m_weight = 0;
    int m_wobble = 0;
    QList<double> m_sequence;
    Format m_format = Format::kg;
    bool m_split = false;
    bool m_mute = false;
    std::optional<QByteArray> m_nextAnswer;
    QRandomGenerator m_random{20250305};
    Scheduler m_scheduler;

    // Frame being received from the terminal: its start byte and body.
    char m_frameStart = 0;
    QByteArray m_frame;
    int m_requests = 0;
    std::optional<qint64> m_tareGrams;
    QByteArray m_price;
    QStringList m_log;
};

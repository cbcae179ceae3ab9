#pragma once
// The terminal's three scales and the one weight feed their consumers go through. The main
// window's app context owns them (AppContext::part); code that runs without an engine (tests,
// tools) gets a process-wide set in its place.
//
// The feed knows who is weighing. Two consumers take weights out of the same one-slot mailboxes:
// the add-product weighing (ball/pesagem_produto.h) and the live weight panel of the scale
// settings (ball/peso_ao_vivo.h), which opens over it. The one that subscribed last weighs: it
// alone asks the scale for weights and takes them, each once; the others neither ask nor take,
// and when the scale comes back to one of them it hears so once (Turn::back), so that it settles
// from scratch instead of trusting a weight read while it was away.

#include "ball/bizerba_ball.h"
#include "ball/blue_ball.h"
#include "ball/serial_ball.h"

#include <QList>
#include <QString>
#include <memory>

class WeightFeed
{
    Q_DISABLE_COPY_MOVE(WeightFeed)
public:
    WeightFeed() = default;

    enum class Turn { other, back, yours };

    // `who` is the consumer's own address; it weighs from now on, until it leaves or another
    // subscribes. Subscribing again keeps its place.
    void subscribe(const void *who);
    void unsubscribe(const void *who);
    bool subscribed(const void *who) const;
    int subscribers() const { return int(m_subscribers.size()); }

    // Whether `who` weighs now: `back` the first time it asks after another consumer had the
    // scale, `yours` afterwards, `other` while another has it (or when it never subscribed).
    Turn turn(const void *who);
    // The scale came back and `who` already settled from scratch on its own.
    void acknowledge(const void *who);

    // The weight in `scale`'s mailbox, taken out for `who`: "" when there is none or another
    // consumer weighs (the mailbox is then left as it is).
    QString take(const void *who, Scale &scale);
    // Asks `scale` for a weight on behalf of `who`; nothing while another consumer weighs.
    void request(const void *who, Scale &scale);

private:
    struct Subscriber
    {
        const void *who;
        // Another consumer had the scale since this one last looked.
        bool away;
    };
    bool weighing(const void *who) const;

    QList<Subscriber> m_subscribers;
};

class Scales
{
    Q_DISABLE_COPY_MOVE(Scales)
public:
    Scales() = default;

    SerialBall serial;
    BlueBall bluetooth;
    BizerbaBall bizerba;
    WeightFeed feed;

    // The scale the add-product weighing drives, decided anew at every step: the Bizerba scale
    // when it is connected, else the Bluetooth one when the configuration names one, else the
    // serial one.
    Scale &emUso();
    // The one the live panel reads (never shown in Bizerba mode): Bluetooth when configured,
    // else serial.
    Scale &daLinha();

    // The main window's, or the process-wide set when there is no main window's context. A
    // consumer keeps what it got: the set outlives a context that ends before it.
    static std::shared_ptr<Scales> shared();
    static Scales &of() { return *shared(); }
};

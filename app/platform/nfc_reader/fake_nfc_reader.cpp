/*
 * Scripted reader behind the NfcReader interface. Each poll records its handle and timeout,
 * becomes the one pending read, and waits on an event. That event is set through finish by tap,
 * answer, fail, release, a newer poll or the read's own timer. finish clears the slot only while
 * it still holds that read, stops the timer and sets the event from the event loop. The resumed
 * poll then throws on a time-out or an error text, or returns the answer as given.
 */
#include "platform/nfc_reader/fake_nfc_reader.h"

#include "platform/errors.h"

#include <QTimer>

namespace platform::nfc {

std::shared_ptr<FakeNfcReader> FakeNfcReader::install()
{
    auto reader = std::make_shared<FakeNfcReader>();
    NfcReader::install(reader);
    return reader;
}

QCoro::Task<QVariant> FakeNfcReader::isAvailable()
{
    ++availableCalls;
    // A copy: co_return of a member would move it out.
    const QVariant answer = available;
    co_return answer;
}

void FakeNfcReader::finish(std::shared_ptr<Pending> pending)
{
    // A read that a newer poll has already replaced leaves the newer one in the slot.
    if (m_pending == pending)
        m_pending.reset();
    pending->timer.stop();
    // From the event loop: the waiter must not resume inside the call that ended its poll.
    QTimer::singleShot(0, [pending] { pending->done.set(); });
}

QCoro::Task<QVariant> FakeNfcReader::poll(int handle, qint64 timeoutMillis)
{
    ++pollCalls;
    pollHandles << handle;
    pollTimeouts << timeoutMillis;
    if (pollFailsAtOnce)
        throw ChannelError(QStringLiteral("nfc"), QStringLiteral("leitor com defeito"));
    // The read being replaced fails with this text before the new one takes the slot.
    if (m_pending) {
        m_pending->error = QStringLiteral("leitura substituída por outra");
        finish(m_pending);
    }
    auto pending = std::make_shared<Pending>();
    pending->handle = handle;
    m_pending = pending;
    std::weak_ptr<Pending> weak = pending;
    // The read owns this timer, so a strong pointer here would make it own itself; with a weak one
    // it goes away once the poll returns, and a late tick finds nothing.
    pending->timer.start(timeoutMillis, false, [this, weak] {
        if (auto p = weak.lock()) {
            p->timedOut = true;
            finish(p);
        }
    });
    co_await pending->done;
    // The time-out is checked before the error text, so a read that timed out always reports
    // TimeoutError.
    if (pending->timedOut)
        throw TimeoutError(QStringLiteral("nenhuma tag no tempo de leitura"));
    if (pending->error)
        throw ChannelError(QStringLiteral("nfc"), *pending->error);
    const QVariant answer = pending->answer;
    co_return answer;
}

QCoro::Task<> FakeNfcReader::release(int handle)
{
    ++releaseCalls;
    releaseHandles << handle;
    // A release for a handle whose poll is not the pending one changes nothing but the counters.
    if (m_pending && m_pending->handle == handle) {
        m_pending->error = QStringLiteral("leitor liberado");
        finish(m_pending);
    }
    co_return;
}

int FakeNfcReader::pendingHandle() const
{
    return m_pending ? m_pending->handle : 0;
}

bool FakeNfcReader::tap(const QString &uid)
{
    QVariantMap tag;
    // Upper-cased, as the ids real readers give.
    tag.insert(QStringLiteral("id"), uid.toUpper());
    return answer(tag);
}

bool FakeNfcReader::answer(const QVariant &value)
{
    if (!m_pending)
        return false;
    m_pending->answer = value;
    finish(m_pending);
    return true;
}

bool FakeNfcReader::fail(const QString &message)
{
    if (!m_pending)
        return false;
    m_pending->error = message;
    finish(m_pending);
    return true;
}

} // namespace platform::nfc

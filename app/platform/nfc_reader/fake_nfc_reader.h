#pragma once
// A scripted NFC reader for tests and the demo: availability, taps, odd answers and failures,
// with a count of every call.

#include "platform/clock.h"
#include "platform/async.h"
#include "platform/nfc_reader/nfc_reader.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace platform::nfc {

class FakeNfcReader : public NfcReader
{
public:
    // Installs a new fake as the process's reader and gives it back.
    static std::shared_ptr<FakeNfcReader> install();

    QCoro::Task<QVariant> isAvailable() override;
    QCoro::Task<QVariant> poll(int handle, qint64 timeoutMillis) override;
    QCoro::Task<> release(int handle) override;

    // Presents a tag to the pending poll; false when no poll is waiting.
    bool tap(const QString &uid);
    // Answers the pending poll with `answer` as it is (for odd answers).
    bool answer(const QVariant &answer);
    // The pending poll fails with `message`.
    bool fail(const QString &message);

    bool pending() const { return bool(m_pending); }
    int pendingHandle() const;

    // What isAvailable answers, as it is (a boolean normally).
    QVariant available = true;
    // Every poll fails at once, as a broken reader does.
    bool pollFailsAtOnce = false;

    int availableCalls = 0;
    int pollCalls = 0;
    int releaseCalls = 0;
    QList<int> pollHandles;
    QList<int> releaseHandles;
    QList<qint64> pollTimeouts;

private:
    struct Pending
    {
        int handle = 0;
        QVariant answer;
        std::optional<QString> error;
        bool timedOut = false;
        platform::Event done;
        platform::Timer timer;
    };
    void finish(std::shared_ptr<Pending> pending);

    std::shared_ptr<Pending> m_pending;
};

} // namespace platform::nfc

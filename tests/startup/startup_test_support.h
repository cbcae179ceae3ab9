#pragma once
// Shared pieces of the start-up tests: a private folder pair for files and preferences, a manual
// clock installed for the test's life, and helpers to find a step or wait for queued work.

#include "platform/manual_clock.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

class TestFolders
{
public:
    TestFolders()
    {
        qputenv("QUILLO_DOCUMENTS_DIR", m_documents.path().toUtf8());
        qputenv("QUILLO_APP_SUPPORT_DIR", m_support.path().toUtf8());
        platform::Preferences::instance().reload();
    }
    QString documents() const { return m_documents.path(); }

private:
    QTemporaryDir m_documents;
    QTemporaryDir m_support;
};

class InstalledClock
{
public:
    explicit InstalledClock(QDateTime start = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 2)))
        : clock(start)
    {
        platform::Clock::setInstance(&clock);
    }
    ~InstalledClock() { platform::Clock::setInstance(nullptr); }
    platform::ManualClock clock;
};

// Lets queued calls and finished network replies run.
inline void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

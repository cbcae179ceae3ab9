#pragma once
// The customer-screen settings kept by the host. Applied once at start-up.

#include <QCoroTask>

class SecondScreenPrefs
{
    Q_DISABLE_COPY_MOVE(SecondScreenPrefs)
public:
    // Reads the settings from the host and applies them; never fails.
    static QCoro::Task<> apply();

private:
    SecondScreenPrefs() = delete;
};

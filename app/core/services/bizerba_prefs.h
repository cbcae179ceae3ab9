#pragma once
// The Bizerba scale-terminal mode as the host stores it, and the host's hardware identifier.
// Both come over the "bizerba" channel; until the Bizerba driver is in place they answer at once
// with the values of an ordinary terminal.

#include <QCoroTask>
#include <QString>

// Set while this terminal runs as a Bizerba scale terminal; read at start-up.
inline bool isBizerba = false;

class BizerbaPrefs
{
    Q_DISABLE_COPY_MOVE(BizerbaPrefs)
public:
    // Reads the mode from the host into isBizerba; never fails.
    static QCoro::Task<> load();
    // The scale's motherboard identifier as the host reads it; empty when it has none.
    static QCoro::Task<QString> hardwareId();

private:
    BizerbaPrefs() = delete;
};

#pragma once
// The Bizerba scale-terminal mode as the host stores it, and the host's hardware identifier,
// over the "bizerba" channel.

#include <QCoroTask>
#include <QString>

// Set while this terminal runs as a Bizerba scale terminal; read at start-up.
inline bool isBizerba = false;

class BizerbaPrefs
{
    Q_DISABLE_COPY_MOVE(BizerbaPrefs)
public:
    // Reads the mode from the host into isBizerba (any failure, or an answer that is not a bool,
    // reads as off); a scale terminal always weighs, so in that mode BallPrefs::ballOn is set.
    // Never fails.
    static QCoro::Task<> load();
    // Stores the mode in the host, sets isBizerba, lets go of both scales and switches the main
    // window's mode. A failure of either host call reaches the caller; steps done stay done.
    static QCoro::Task<> save(bool enabled);
    // The scale's motherboard identifier as the host reads it; "" when it has none. Failures
    // reach the caller.
    static QCoro::Task<QString> hardwareId();

private:
    BizerbaPrefs() = delete;
};

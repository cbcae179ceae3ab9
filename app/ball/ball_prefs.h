#pragma once
// Scale preferences: whether a scale is in use and how its readings are judged stable. Both are
// process-wide, loaded once at start-up and written by the scale settings.

#include <QCoroTask>
#include <QString>

class BallPrefs
{
    Q_DISABLE_COPY_MOVE(BallPrefs)
public:
    // A scale is in use (always so on a Bizerba terminal).
    static inline bool ballOn = false;

    // Reads "ballOn"; absent, or any failure, gives false.
    static QCoro::Task<> load();
    // Sets the flag at once, then stores it; a store that fails leaves the flag for this run.
    static QCoro::Task<> save(bool on);

private:
    BallPrefs() = delete;
};

// The four reading parameters, by name (they are passed in this order).
struct BallLeituraParams
{
    int histereseG;
    int intervaloMs;
    int leituras;
    int toleranciaG;
};

class BallLeituraPrefs
{
    Q_DISABLE_COPY_MOVE(BallLeituraPrefs)
public:
    // Milliseconds between weight requests of the weighing screens, 300..3000.
    static inline int intervaloMs = 500;
    // Consecutive readings that must agree, 1..10.
    static inline int leituras = 3;
    // Largest spread of those readings that still counts as stable, 0..50 g.
    static inline int toleranciaG = 5;
    // How far a reading may move from the stable weight and keep it, 0..200 g.
    static inline int histereseG = 20;

    static inline const QString keyIntervalo = QStringLiteral("ballIntervaloMs");
    static inline const QString keyLeituras = QStringLiteral("ballLeiturasEstaveis");
    static inline const QString keyTolerancia = QStringLiteral("ballToleranciaG");
    static inline const QString keyHisterese = QStringLiteral("ballHistereseG");

    // Reads the four parameters in order, each clamped and set at once. A value of another type
    // ends the load quietly: what was read keeps its new value, the rest keep theirs.
    static QCoro::Task<> load();
    // Clamps, sets the statics, then stores the four; a store that fails is ignored.
    static QCoro::Task<> save(BallLeituraParams params);

    static BallLeituraParams clamped(BallLeituraParams params);

private:
    BallLeituraPrefs() = delete;
};

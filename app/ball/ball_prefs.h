#pragma once
// Scale preferences: whether a scale is in use and how its readings are judged stable.

#include <QCoroTask>

class BallPrefs
{
    Q_DISABLE_COPY_MOVE(BallPrefs)
public:
    // A scale is in use (always so on a Bizerba terminal).
    static inline bool ballOn = false;
    static QCoro::Task<> load();

private:
    BallPrefs() = delete;
};

class BallLeituraPrefs
{
    Q_DISABLE_COPY_MOVE(BallLeituraPrefs)
public:
    static QCoro::Task<> load();

private:
    BallLeituraPrefs() = delete;
};

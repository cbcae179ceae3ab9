#pragma once
// The employees' enrolled fingerprints, handed one by one to the fingerprint service.

#include <QCoroTask>
#include <QString>

class BioRepository
{
public:
    BioRepository() = default;
    Q_DISABLE_COPY_MOVE(BioRepository)

    // Always gives "" and never fails: a failure stops the loading, is logged, and leaves the
    // templates handed on before it loaded. Waits at most 15 s for the list.
    QCoro::Task<QString> retornaDigitais();
};

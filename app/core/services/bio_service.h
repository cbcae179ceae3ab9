#pragma once
// The fingerprint service's entry for enrolled templates. The reader drivers plug in behind it;
// until they do, it only keeps count of the templates it was given.

#include <QCoroTask>
#include <QString>

class BioService
{
public:
    BioService() = delete;

    // Keeps the template of employee `codFun` and loads it into whichever reader is present.
    static QCoro::Task<> addDigitalAvailableReader(qint64 codFun, QString fingerprintTemplate);

    // How many templates were handed in since start.
    static inline int templatesRecebidos = 0;
};

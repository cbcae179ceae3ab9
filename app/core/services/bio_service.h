#pragma once
// The fingerprint service's entry for enrolled templates. The reader drivers plug in behind it;
// until they do, it only keeps count of the templates it was given.

#include "platform/context.h"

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

    // Runs one fingerprint identification over the screen of `context`; when it completes, codFun
    // holds the employee's code ("-1" not recognised, "" no result) and senha that employee's
    // password. Until a reader driver is present it completes at once without a result.
    static QCoro::Task<> getUser(platform::ScreenContext &context);

    static inline QString codFun;
    // Whoever reads codFun and needs no password empties this at once.
    static inline QString senha;
};

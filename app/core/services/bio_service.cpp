#include "core/services/bio_service.h"

QCoro::Task<> BioService::addDigitalAvailableReader(qint64 codFun, QString fingerprintTemplate)
{
    Q_UNUSED(codFun);
    Q_UNUSED(fingerprintTemplate);
    ++templatesRecebidos;
    co_return;
}

QCoro::Task<> BioService::getUser(platform::ScreenContext &context)
{
    Q_UNUSED(context);
    codFun.clear();
    senha.clear();
    co_return;
}

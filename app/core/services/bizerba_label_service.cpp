#include "core/services/bizerba_label_service.h"

QCoro::Task<std::optional<QString>> BizerbaLabelService::imprimirEtiquetaItem(QString, QString, double, double, double,
                                                                              double, QString)
{
    co_return std::nullopt;
}

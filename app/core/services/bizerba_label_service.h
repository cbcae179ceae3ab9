#pragma once
// Labels of items weighed on a Bizerba scale terminal, printed through the host. The label work
// fills it in; until then it prints nothing and has nothing to say.

#include <QCoroTask>
#include <QString>
#include <optional>

class BizerbaLabelService
{
public:
    BizerbaLabelService() = delete;

    // Prints the label of one item; gives a message to show, or none.
    static QCoro::Task<std::optional<QString>> imprimirEtiquetaItem(QString comanda, QString descricao, double pesoKg,
                                                                    double precoKg, double taraKg, double total, QString obs);
};

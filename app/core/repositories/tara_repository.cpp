#include "core/repositories/tara_repository.h"

#include "core/services/store_server.h"
#include "platform/console.h"
#include "platform/errors.h"

QCoro::Task<> TaraRepository::retornaTaras()
{
    try {
        const auto response = co_await StoreServer::get(StoreServer::address(QStringLiteral("func_GetProdutoTara")));
        taras->clear();
        auto read = rules::readRows<ProdTara>(StoreServer::replyJson(response));
        for (auto &row : read.rows)
            taras->push_back(std::move(row));
        read.rethrowFailure();
    } catch (...) {
        platform::console(QStringLiteral("[TaraRepository] Erro ao buscar taras: ") + platform::errorText(std::current_exception()));
    }
}

QString TaraRepository::getTaraPorProduto(const QString &codProd)
{
    for (const auto &tara : *taras) {
        if (tara && tara->codProd == codProd)
            return tara->vlrTara;
    }
    return {};
}

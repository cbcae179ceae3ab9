#pragma once
// The store-server writes of the catalogue set-up (categories, product-to-category links,
// observations) and its one read of its own (the departments). A write succeeds only when the
// whole body is {"result":["777"]}; anything else (another result, HTML, "[]", "{}") is a failure
// that carries the server's first "result" text when there is one.

#include "mapClass/categorias.h"
#include "mapClass/depart.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

struct CatalogWrite
{
    bool ok = false;
    // The server's first "result" text when it was a text other than "777"; else empty.
    QString message;
};

class CatalogAdmin
{
public:
    CatalogAdmin() = delete;

    static inline const QString kSucesso = QStringLiteral("{\"result\":[\"777\"]}");

    // Judges a write's reply body.
    static CatalogWrite judge(const QString &body);

    // {"DESCRICAO","IMAGEM_BASE64","CHK_ATIVO":"T","ORDEM":"1"}
    static nlohmann::ordered_json novaCategoria(const QString &descricao, const QString &imagem);
    // {"COD_CATEGORIA","DESCRICAO","IMAGEM_BASE64" (null when `imagem` is none),"CHK_ATIVO","ORDEM"}
    static nlohmann::ordered_json categoriaAlterada(const QString &codCategoria, const QString &descricao,
                                                    const std::optional<QString> &imagem, bool ativo, const QString &ordem);
    // One {"COD_PROD","COD_CATEGORIA"} per code, in order.
    static nlohmann::ordered_json linkRows(const std::vector<qint64> &codes, const QString &categoria);

    // POST func_PostCategorias with [row].
    static QCoro::Task<CatalogWrite> postCategoria(nlohmann::ordered_json row);
    // POST func_PostProdutos with the link rows.
    static QCoro::Task<CatalogWrite> alteItemSub(nlohmann::ordered_json rows);

    // GET func_GetDepartamentos. Failures (no connection, a body that is no array of department
    // rows) reach the caller.
    static QCoro::Task<RecordList<Depart>> retornaDerpart();
    // POST func_PostObservacoes/<banco>/ with [{"OBSERVACAO","ID_DEPARTAMENTO"}].
    static QCoro::Task<CatalogWrite> addObsPre(QString observacao, QString idDepartamento);
    // POST func_PostObservacoes/<banco> with [{"COD_OBS","CHK_ATIVO":"F"}].
    static QCoro::Task<CatalogWrite> desativaObs(QString codObs);
};

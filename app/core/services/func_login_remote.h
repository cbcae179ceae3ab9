#pragma once
// Looks up an employee badge on the store server. Whatever goes wrong ends as one message for the
// attendant; the lookup itself never fails.

#include "mapClass/login.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Exactly one of the two is set.
struct FuncLoginResult
{
    std::optional<Login> login;
    std::optional<QString> erro;
};

class FuncLoginRemote
{
public:
    FuncLoginRemote() = delete;

    static inline const QString kNaoIdentificado =
        QStringLiteral("Vendedor não identificado ou código de barras inválido.");

    // A hung server must not hold the badge login (and every later badge) for good.
    static constexpr qint64 kTimeoutMillis = 15000;

    // Blanks, tabs and line breaks removed, trimmed, upper case; one leading "V" dropped only
    // when `dropV` is set (the server knows badges without it).
    static QString normalize(const QString &code, bool dropV);

    static QCoro::Task<FuncLoginResult> fetchByBarcode(QString code);
};

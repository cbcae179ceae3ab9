#pragma once
// Checks an employee's code and password on the store server before a removal is authorised.
// The password goes only into the request body; nothing here logs the request or its reply.

#include <QCoroTask>
#include <QString>

class LoginService
{
public:
    LoginService() = delete;

    static inline const QString kIncorretos = QStringLiteral("Usuário ou senha incorretos! Tente novamente!");
    static inline const QString kAutorizado = QStringLiteral("Processo autorizado.");
    static inline const QString kNaoAutorizado = QStringLiteral("Processo não autorizado.");

    // A reply shorter than this cannot hold an employee row: the server's way of saying "wrong".
    static constexpr qsizetype kMinimumRowLength = 210;

    // One of kIncorretos, "" (the server answered another status), kAutorizado or kNaoAutorizado.
    // A lost connection or a reply that is not a JSON array of rows reaches the caller.
    static QCoro::Task<QString> loginAuth(QString codFunc, QString senha);
};

#pragma once
// Codes the server hands out (list, printer, department) go back into addresses, filters and
// bodies. Only plain ASCII digits may: anything else could change what a filter asks for.

#include <QString>

namespace ServerCodes {

// At least one ASCII digit and nothing else ("٣", " 1", "1)" are not codes).
inline bool isCode(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

inline const QString kCodigoInvalido = QString::fromUtf8("Código inválido recebido do servidor.");

} // namespace ServerCodes

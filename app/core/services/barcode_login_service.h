#pragma once
// Identifies the employee from a badge scanned outside any identification dialog.

#include <QCoroTask>
#include <QString>
#include <optional>

class BarcodeLoginService
{
public:
    BarcodeLoginService() = delete;

    static inline const QString kSomenteBiometria = QStringLiteral(
        "A autenticação por código de barras está desabilitada, pois a opção \"Somente autenticação biométrica\" está ativa.");

    // A repeat of the same badge within this window is ignored.
    static constexpr qint64 kRepeatWindowMillis = 2000;

    // True while a lookup started here runs; a badge scanned meanwhile is dropped.
    static inline bool ocupado = false;
    // The last badge accepted for a lookup, normalised with its "V".
    static inline QString ultimoCodigo;
    // When that lookup started, on the monotonic application clock (a corrected wall clock must
    // neither reopen nor stretch the window).
    static inline std::optional<qint64> ultimaLeitura;

    // Gives the message to show in the message bar, or nothing.
    static QCoro::Task<std::optional<QString>> tryLogin(QString code);
};

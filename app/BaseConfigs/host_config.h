#pragma once
// The terminal's process-wide configuration. Every screen and service reads these fields
// directly; the configuration record, the local options and the settings page write them.

#include <QString>

struct HostConfig
{
    HostConfig() = delete;

    // Store server host, optionally ":" and a port, exactly as it goes into request addresses.
    // Until the configuration record is read it points at the local demo server.
    static inline QString hostname = QStringLiteral("127.0.0.1:8081");
    // The database segment after each function name in request addresses.
    static inline QString banco = QStringLiteral("T");
    static inline QString CNPJ;
    static inline QString deviceId;
    static inline QString balancaMac;

    // Local options ("configs").
    static inline bool taxa = false;
    static inline bool usaTaxaServico = false;
    static inline bool identificaVendedor = false;
    static inline bool vendedorSempre = false;
    static inline QString lista = QStringLiteral("1");
    static inline bool sBio = false;
    static inline bool impAtiva = true;
    static inline bool bloqueDigit = false;
    static inline bool notShowKds = false;
    static inline bool loginCodBarras = false;
    static inline bool nfcAtivo = false;

    // The value of the "authorization" header of every store-server request: HTTP Basic with the
    // store-server credentials. Worked out at its first use and kept for the life of the process.
    // Never log or show it.
    static const QString &auth();
};

// The scale is a Bluetooth scale ("balancaTipo" "B" in the configuration record), not a serial one.
inline bool ballBlue = false;

#pragma once
// The terminal's receipt-printer kind: which printer the comanda receipt goes to. Chosen on the
// consumed-items screen and kept as a preference ("selectedPrinterType", the kind's name).

#include <QString>
#include <optional>

// In this order; the values are stable.
enum class TipoImpressora { internaD2 = 0, internaM10 = 1, externaUSB = 2 };

namespace tipo_impressora {

inline constexpr TipoImpressora all[] = {TipoImpressora::internaD2, TipoImpressora::internaM10,
                                         TipoImpressora::externaUSB};

// The bare name ("externaUSB"), as stored and as the device services report printer types.
QString name(TipoImpressora kind);
// The kind of that exact name.
std::optional<TipoImpressora> fromName(const QString &name);

} // namespace tipo_impressora

class PrinterPrefs
{
public:
    PrinterPrefs() = delete;

    static inline const QString key = QStringLiteral("selectedPrinterType");

    // The kind in force for this process.
    static inline TipoImpressora _current = TipoImpressora::internaD2;

    // Reads the stored kind: a name that matches no kind (or a value that is not a text) selects
    // internaD2; nothing stored keeps the kind in force.
    static void load();
    // Puts `kind` in force at once, then stores its name. A store that cannot be written leaves
    // the kind in force for this run only.
    static void save(TipoImpressora kind);

    // "Interna (D2)", "Interna (M10)" or "Massung Printer".
    static QString label(TipoImpressora kind);
    static QString label() { return label(_current); }
};

/*
 * Maps each printer kind to the name kept in the preferences and to its screen label, and keeps
 * the kind in force in step with that store. load reads a stored name back through fromName, and
 * save sets the kind in memory before writing name(kind).
 */
#include "core/services/printer_prefs.h"

#include "platform/preferences.h"

namespace tipo_impressora {

QString name(TipoImpressora kind)
{
    switch (kind) {
    case TipoImpressora::internaD2:
        return QStringLiteral("internaD2");
    case TipoImpressora::internaM10:
        return QStringLiteral("internaM10");
    case TipoImpressora::externaUSB:
        return QStringLiteral("externaUSB");
    }
    // Reached only with a value outside the three enumerators, such as a cast integer; the empty
    // name it gives matches no kind in fromName.
    return {};
}

std::optional<TipoImpressora> fromName(const QString &text)
{
    // Scans `all` in order and compares exactly, case included, so "externausb" gives nullopt.
    for (const TipoImpressora kind : all) {
        if (name(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace tipo_impressora

void PrinterPrefs::load()
{
    auto &preferences = platform::Preferences::instance();
    if (!preferences.contains(key))
        return;
    const std::optional<QString> stored = preferences.getString(key);
    _current = stored ? tipo_impressora::fromName(*stored).value_or(TipoImpressora::internaD2)
                      : TipoImpressora::internaD2;
}

void PrinterPrefs::save(TipoImpressora kind)
{
    _current = kind;
    platform::Preferences::instance().setString(key, tipo_impressora::name(kind));
}

QString PrinterPrefs::label(TipoImpressora kind)
{
    switch (kind) {
    case TipoImpressora::internaD2:
        return QStringLiteral("Interna (D2)");
    case TipoImpressora::internaM10:
        return QStringLiteral("Interna (M10)");
    case TipoImpressora::externaUSB:
        return QStringLiteral("Massung Printer");
    }
    return {};
}

#pragma once
// A stand-in for the Bizerba OPOS controls: a scale (SimOposScale) and a label printer
// (SimOposPrinter) registered under the real controls' CLSIDs, driven by a JSON script.
//
// They check what a real control would refuse: dispatch ids, kinds, argument counts and types,
// the logical device name and the UnifiedPOS state (closed, opened, claimed, enabled), answering
// DISP_E_* or an OPOS result code. The script sets, per member, a result code, the
// ResultCodeExtended that follows it, a failing HRESULT and the printer's text at 105; the
// weights DirectIO(900) replies; a claim delay; failures of CoInitializeEx. Every call lands in
// a journal, in source order and typed (in memory, and as JSON lines in the script's "journal").
// The printer renders each printed page as label-NNNNNN.png (with a JSON beside it) in its spool.

#include "win32/com.h"

#include <QJsonObject>
#include <QString>
#include <vector>

namespace opossim {

struct JournalEntry
{
    QString device;   // "scale" or "printer"
    win32::DISPID dispid = 0;
    QString member;   // as UnifiedPOS names it
    QString kind;     // "method", "get" or "put"
    std::vector<win32::Variant> args; // source order; by-reference values copied as passed
    win32::HRESULT hr = win32::S_OK;
    qint32 result = 0; // the method's result code
};

// The latest calls, oldest first. Memory holds at most kJournalLimit of them (a scale polled for a
// day would otherwise keep every poll): past it the oldest half is let go. The script's journal
// file keeps every call.
inline constexpr std::size_t kJournalLimit = 4096;
const std::vector<JournalEntry> &Journal();
void ClearJournal();
// An entry's arguments as one line of text, e.g. `DirectIO(I4 4, I4& 0, BSTR& "x")`.
QString Describe(const JournalEntry &entry);

// Registers both classes for `script`; false with the reason (nothing registered) when the
// script is not usable.
bool Register(const QJsonObject &script, QString *error);
// Registers from the JSON file named by QUILLO_OPOS_SIM; without it nothing is registered.
// A file that cannot be used registers nothing and says why on the console.
void RegisterFromEnvironment();
// Removes both classes and the CoInitializeEx hook.
void Unregister();

} // namespace opossim

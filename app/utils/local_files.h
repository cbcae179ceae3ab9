#pragma once
// The terminal's small JSON files ("infoReg", "configs", "ball"), each named after a key and kept
// in the user's documents folder as <documents>/<name>.json.

#include <QString>
#include <nlohmann/json.hpp>

class LocalFiles
{
public:
    // The file's path; the file need not exist.
    QString _getTempFile(const QString &name) const;

    // The whole file as UTF-8 text. Never fails: when the file cannot be read (no documents
    // folder, no file, content that is not UTF-8) it logs "erro" and gives the text "erro".
    QString readData2(const QString &name) const;

    // Writes the map as compact JSON, replacing the file whole; gives the file's path. The new
    // content replaces the old one only once it is completely written, so a crash or power cut
    // mid-write leaves the previous file intact. Creates the documents folder when it is missing.
    // Throws platform::AppError when the file cannot be written.
    QString saveTempFile(const nlohmann::ordered_json &map, const QString &name) const;
};

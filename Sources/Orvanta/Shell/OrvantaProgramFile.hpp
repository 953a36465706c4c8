#pragma once
// Reading and writing `.sb` program files: whole, strict UTF-8, regular files only, written
// atomically (the old file stays intact when a write fails; its mode is kept; a link is
// written through to its target).
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace OrvantaProgramFile {

// Programs larger than this are refused rather than loaded into the editor.
inline constexpr std::int64_t maximumSize = 16 * 1024 * 1024;

struct Failure {
    QString description; // a full sentence, e.g. "No such file or directory."
};

std::variant<QString, Failure> read(const QString& path);
// Nothing on success.
std::optional<Failure> write(const QString& path, const QString& text);

} // namespace OrvantaProgramFile

/*
 * Resolves community-extension namespace names to the built-in namespaces that serve them, using
 * one fixed alias table and a locale-free case-insensitive comparison.
 */
#include "Core/BasicLibraryNamespaceCompatibility.hpp"

#include "Foundation/BasicUnicode.hpp"

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

namespace BasicLibraryNamespaceCompatibility {

const std::vector<std::pair<std::string, std::string>>& aliases()
{
    // Built once on first use. Several aliases may share one canonical namespace.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"LDArray", "Arrays"},
        {"LDColours", "Colors"},
        {"LDMath", "Math"},
        {"MathPlus", "Math"},
        {"TextPlus", "Text"},
        {"FilePlus", "Files"},
        {"PowerDate", "DateTime"},
        {"LDDateTime", "DateTime"},
        {"PowerFiles", "Files"},
        {"LDFile", "Files"},
        {"LDSort", "Sort"},
        {"DataExtension", "Data"},
        {"PowerInformation", "System"},
        {"PowerUtility", "System"},
        {"PowerMouse", "Mouse"},
        {"PowerNetwork", "Network"},
        {"PowerAudio", "Audio"},
        {"PowerClipboard", "Clipboard"},
        {"PowerKeyboard", "Keyboard"},
        {"PowerPorts", "Serial"},
    };
    return table;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // ASCII texts compare byte by byte after folding only A to Z. Any other text falls back to
    // full lower-casing, which may change lengths.
    if (BasicUnicode::isASCII(a) && BasicUnicode::isASCII(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (asciiLower(a[i]) != asciiLower(b[i])) return false;
        return true;
    }
    return BasicUnicode::lowercased(a) == BasicUnicode::lowercased(b);
}

std::optional<std::string> canonicalNamespace(std::string_view name)
{
    // An exact match is tried across the whole table before any case-insensitive one; for example,
    // "ldmath" misses the first pass and gives Math in the second.
    for (const auto& [alias, canonical] : aliases())
        if (alias == name) return canonical;
    for (const auto& [alias, canonical] : aliases())
        if (equalIgnoringCase(alias, name)) return canonical;
    return std::nullopt;
}

} // namespace BasicLibraryNamespaceCompatibility

#pragma once
// Snippets and signature help for the code editor.
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicSignatureHelp.hpp"
#include "EditorServices/BasicSnippets.hpp"
#include "EditorServices/BasicUTF16Range.hpp"

#include <optional>
#include <string_view>
#include <vector>

struct BasicEditorAssistance {
    // The fixed snippet catalogue, built once on first use (safe from any thread).
    static const std::vector<BasicCodeSnippet>& snippets();

    // The call around the caret (a UTF-16 offset into the editor's text) and its active
    // argument; nothing when the caret is in no open call or the callee matches no entry.
    static std::optional<BasicSignatureHelp> signatureHelp(std::u16string_view utf16Text,
                                                           BasicUTF16Offset caretUTF16Offset,
                                                           const std::vector<BasicLibraryEntry>& entries);
};

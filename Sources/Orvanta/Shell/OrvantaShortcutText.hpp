#pragma once
// Shortcut texts as users of this desktop read them: the layout's key glyphs (⌘ ⌥ ⇧ ⌃) become
// Ctrl, Alt, Shift and Meta, joined with "+" ("⌘⇧L" → "Ctrl+Shift+L").
#include <QString>

namespace OrvantaShortcutText {
QString display(const QString& glyphs);
// A command's help text: "New (Ctrl+N)".
QString helpText(const QString& title, const QString& glyphs);
} // namespace OrvantaShortcutText

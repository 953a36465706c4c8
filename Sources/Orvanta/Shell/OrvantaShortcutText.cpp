/*
 * Converts glyph shortcut text into modifier names joined with "+". Modifiers come out in the
 * table's order, not the input's, so "⌃⌥Space" becomes "Meta+Alt+Space". Every copy of a glyph is
 * removed, so a repeated glyph yields one name.
 */
#include "Shell/OrvantaShortcutText.hpp"

#include <QStringList>

namespace {
struct Modifier {
    QChar glyph;
    const char* name;
};
// Qt's order of modifiers in shortcut texts.
constexpr Modifier modifiers[] = {
    {QChar(0x2318), "Ctrl"}, {QChar(0x2303), "Meta"}, {QChar(0x2325), "Alt"}, {QChar(0x21E7), "Shift"}};
} // namespace

QString OrvantaShortcutText::display(const QString& glyphs)
{
    QString rest = glyphs;
    QStringList parts;
    for (const Modifier& modifier : modifiers) {
        if (rest.contains(modifier.glyph)) {
            parts.append(QString::fromLatin1(modifier.name));
            rest.remove(modifier.glyph);
        }
    }
    rest = rest.trimmed();
    if (rest.startsWith(QStringLiteral("+ "))) rest = rest.mid(2); // "⌘⌥ + click"
    // A single remaining key is uppercased, so "⌘d" gives "Ctrl+D" and "⌘/" stays "Ctrl+/". Longer
    // keys such as "click" or "↑ / ↓" are kept as written, so "⌘⌥ + click" gives "Ctrl+Alt+click".
    if (!rest.isEmpty()) parts.append(rest.size() == 1 ? rest.toUpper() : rest);
    return parts.join(u'+');
}

QString OrvantaShortcutText::helpText(const QString& title, const QString& glyphs)
{
    return title + QStringLiteral(" (") + display(glyphs) + u')';
}

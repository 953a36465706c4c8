/*
 * Maps raw key events to the editor's commands. Every modifier except Shift, Ctrl, Alt and Meta is
 * ignored, so keypad and other flags never change the result, and each shortcut needs an exact set
 * of modifiers.
 */
#include "Editor/BasicEditorKeys.hpp"

std::optional<int> BasicEditorArrowKey::direction(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Up) return -1;
    if (event.key() == Qt::Key_Down) return 1;
    return std::nullopt;
}

namespace BasicEditorKeys {

Qt::KeyboardModifiers relevantModifiers(const QKeyEvent& event)
{
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

Shortcut editorShortcut(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = relevantModifiers(event);
    // Every editor shortcut needs Ctrl; without it the answer is none at once.
    if (!(mods & Qt::ControlModifier)) return Shortcut::none;
    const bool alt = mods & Qt::AltModifier, meta = mods & Qt::MetaModifier, shift = mods & Qt::ShiftModifier;
    // With Ctrl+Alt, Up adds a caret above and Down adds one below; Ctrl+Alt+Left, or adding Shift
    // or Meta, gives none.
    if (alt && !meta && !shift) {
        if (const auto direction = BasicEditorArrowKey::direction(event))
            return *direction < 0 ? Shortcut::addCaretAbove : Shortcut::addCaretBelow;
        return Shortcut::none;
    }
    if (meta && !alt && !shift && event.key() == Qt::Key_G) return Shortcut::selectAllOccurrences;
    if (!alt && !meta && !shift && event.key() == Qt::Key_D) return Shortcut::selectNextOccurrence;
    // Shift is allowed here: Ctrl+Shift+/ arrives as Key_Question and still toggles comments.
    if (!alt && !meta && (event.key() == Qt::Key_Slash || event.key() == Qt::Key_Question))
        return Shortcut::toggleComments;
    return Shortcut::none;
}

bool isManualCompletion(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Space) return false;
    const Qt::KeyboardModifiers mods = relevantModifiers(event);
    // The sets must match exactly, so Ctrl+Shift+Space is not manual completion.
    return mods == (Qt::MetaModifier | Qt::AltModifier) || mods == Qt::ControlModifier;
}

bool isCaretMovingKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
    }
}

bool isReturn(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

bool isFind(const QKeyEvent& event)
{
    return event.key() == Qt::Key_F && relevantModifiers(event) == Qt::ControlModifier;
}

} // namespace BasicEditorKeys

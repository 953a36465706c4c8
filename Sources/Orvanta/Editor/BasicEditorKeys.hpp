#pragma once
// The editor's reading of key events. Qt's mapping: command → Ctrl, option → Alt,
// control → Meta, shift → Shift; keypad and other modifiers never matter.
#include <QKeyEvent>

#include <optional>

namespace BasicEditorArrowKey {
// -1 for Up, +1 for Down, none otherwise.
std::optional<int> direction(const QKeyEvent& event);
} // namespace BasicEditorArrowKey

namespace BasicEditorKeys {

enum class Shortcut { none, addCaretAbove, addCaretBelow, selectAllOccurrences, selectNextOccurrence, toggleComments };

// Only Shift, Ctrl, Alt and Meta.
Qt::KeyboardModifiers relevantModifiers(const QKeyEvent& event);

// Ctrl+Alt+Up/Down, Ctrl+Meta+G, Ctrl+D, Ctrl+/ (also with Shift, which arrives as "?").
Shortcut editorShortcut(const QKeyEvent& event);

// Meta+Alt+Space, and Ctrl+Space.
bool isManualCompletion(const QKeyEvent& event);

// Home, End, Page Up, Page Down and the arrows: they clear extra carets first.
bool isCaretMovingKey(const QKeyEvent& event);

bool isReturn(const QKeyEvent& event);

// Ctrl+F: the find and replace bar.
bool isFind(const QKeyEvent& event);

} // namespace BasicEditorKeys

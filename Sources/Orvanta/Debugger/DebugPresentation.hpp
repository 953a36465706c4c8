#pragma once
// What the Debug panel says about a snapshot: the status title and colour, and the text of the
// line the program stands at.
#include "Core/BasicDebugSnapshot.hpp"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

class OrvantaMainWindowState;

namespace DebugPresentation {

QString statusTitle(const BasicDebugSnapshot& snapshot);
// A run that ended with an error never shows the success colour.
QColor statusColour(const BasicDebugSnapshot& snapshot);
QString stepCountText(const BasicDebugSnapshot& snapshot);
// "Steps.sb:3"
QString locationText(const BasicDebugSnapshot& snapshot);

// The 1-based line of `text` without its line end, numbered as the interpreter numbers lines
// (a line feed, a carriage return and the pair of both each end one line); absent past the end.
std::optional<QString> sourceLine(const QString& text, std::int64_t line);
// The paused line's text from the active document, absent when the program stands elsewhere.
std::optional<QString> sourcePreview(const OrvantaMainWindowState& state, const BasicDebugSnapshot& snapshot);

} // namespace DebugPresentation

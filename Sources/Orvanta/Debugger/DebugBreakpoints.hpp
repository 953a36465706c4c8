#pragma once
// The window's breakpoints: one set for every document, filed under the document source name
// (the file's name, else the tab's name). The active document's share is derived on demand, so
// it follows tab switches, saves and renames at once. GUI thread only.
#include "Core/BasicDebugBreakpoint.hpp"

#include <QString>

#include <set>
#include <vector>

class OrvantaMainWindowState;

namespace DebugBreakpoints {

// The name the active document's program runs under.
QString activeSourceName(const OrvantaMainWindowState& state);
// The active document's breakpoints, by ascending line.
std::vector<BasicDebugBreakpoint> activeDocumentBreakpoints(const OrvantaMainWindowState& state);
std::set<int> activeDocumentBreakpointLines(const OrvantaMainWindowState& state);

// Adds the active document's breakpoint at `line` (raised to 1), or removes it; tells the
// session; sets the status line.
void toggle(OrvantaMainWindowState& state, int line);
// A gutter click or the context menu: caret to the line, then `toggle`.
void toggleFromEditor(OrvantaMainWindowState& state, int line);
// The remove button of the panel's list; the status line stays.
void remove(OrvantaMainWindowState& state, const BasicDebugBreakpoint& breakpoint);

} // namespace DebugBreakpoints

/*
 * Keeps the window's single set of breakpoints, keyed by source name and line, and derives the
 * active document's share from it. Each change is mirrored to the debug session when one is
 * running, and the debug field is touched so that views refresh.
 */
#include "Debugger/DebugBreakpoints.hpp"

#include "Core/BasicDebugSession.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include <algorithm>

using Field = OrvantaStateField;

QString DebugBreakpoints::activeSourceName(const OrvantaMainWindowState& state)
{
    // The active document's title is the name that breakpoints are filed under and matched by.
    return state.activeDocument().title();
}

std::vector<BasicDebugBreakpoint> DebugBreakpoints::activeDocumentBreakpoints(const OrvantaMainWindowState& state)
{
    const std::string name = activeSourceName(state).toStdString();
    std::vector<BasicDebugBreakpoint> breakpoints;
    for (const BasicDebugBreakpoint& breakpoint : state.debugBreakpoints)
        if (breakpoint.sourceName == name) breakpoints.push_back(breakpoint);
    // Sorts by line; the stable sort keeps the set's order among breakpoints on the same line.
    std::stable_sort(breakpoints.begin(), breakpoints.end(),
                     [](const BasicDebugBreakpoint& a, const BasicDebugBreakpoint& b) { return a.line < b.line; });
    return breakpoints;
}

std::set<int> DebugBreakpoints::activeDocumentBreakpointLines(const OrvantaMainWindowState& state)
{
    std::set<int> lines;
    for (const BasicDebugBreakpoint& breakpoint : activeDocumentBreakpoints(state))
        lines.insert(static_cast<int>(std::clamp<std::int64_t>(breakpoint.line, 1, INT32_MAX)));
    return lines;
}

void DebugBreakpoints::toggle(OrvantaMainWindowState& state, int line)
{
    const int raised = std::max(line, 1);
    const BasicDebugBreakpoint breakpoint{activeSourceName(state).toStdString(), raised};
    const bool inserted = state.debugBreakpoints.insert(breakpoint).second;
    // The insert fails only when the breakpoint already exists, so a second toggle on the same
    // line removes it.
    if (!inserted) state.debugBreakpoints.erase(breakpoint);
    // `inserted` tells the session whether the breakpoint was added or removed.
    if (state.debugSession) state.debugSession->setBreakpoint(breakpoint, inserted);
    state.touch(Field::debug);
    state.set(
        state.statusMessage,
        (inserted ? QStringLiteral("Breakpoint added at line ") : QStringLiteral("Breakpoint removed from line ")) +
            QString::number(raised),
        Field::statusMessage);
}

void DebugBreakpoints::toggleFromEditor(OrvantaMainWindowState& state, int line)
{
    // The caret moves and the line scrolls into view before the toggle, so the status message
    // refers to a visible line.
    state.set(state.cursorLine, line, Field::cursor);
    state.editorHandle->revealLine(line);
    toggle(state, line);
}

void DebugBreakpoints::remove(OrvantaMainWindowState& state, const BasicDebugBreakpoint& breakpoint)
{
    state.debugBreakpoints.erase(breakpoint);
    if (state.debugSession) state.debugSession->setBreakpoint(breakpoint, false);
    state.touch(Field::debug);
}

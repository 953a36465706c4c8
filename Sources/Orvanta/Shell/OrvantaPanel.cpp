/*
 * Maps panels and workspaces to their titles, and titles back to values by trying every value in
 * turn.
 */
#include "Shell/OrvantaPanel.hpp"

QString rawValue(OrvantaPanel panel)
{
    switch (panel) {
    case OrvantaPanel::output: return QStringLiteral("Output");
    case OrvantaPanel::libraries: return QStringLiteral("Libraries");
    case OrvantaPanel::help: return QStringLiteral("Quick Help");
    case OrvantaPanel::files: return QStringLiteral("Files");
    case OrvantaPanel::debug: return QStringLiteral("Debug");
    }
    // Reached only for a value outside the enumeration, which gets an empty title.
    return {};
}

QString rawValue(OrvantaWorkspace workspace)
{
    // Any value other than the editor is reported as the Library Builder.
    return workspace == OrvantaWorkspace::editor ? QStringLiteral("Code Editor") : QStringLiteral("Library Builder");
}

std::optional<OrvantaPanel> orvantaPanelFromRawValue(const QString& raw)
{
    // The comparison is exact, so "quick help" yields none while "Quick Help" yields the help
    // panel.
    for (OrvantaPanel panel : allOrvantaPanels)
        if (rawValue(panel) == raw) return panel;
    return std::nullopt;
}

std::optional<OrvantaWorkspace> orvantaWorkspaceFromRawValue(const QString& raw)
{
    for (OrvantaWorkspace workspace : allOrvantaWorkspaces)
        if (rawValue(workspace) == raw) return workspace;
    return std::nullopt;
}

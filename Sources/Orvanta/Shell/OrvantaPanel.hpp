#pragma once
// The side panels and the workspaces, with their raw values (the titles users see).
#include <QString>

#include <array>
#include <optional>

enum class OrvantaPanel { output, libraries, help, files, debug };
enum class OrvantaWorkspace { editor, libraryBuilder };

inline constexpr std::array<OrvantaPanel, 5> allOrvantaPanels{
    OrvantaPanel::output, OrvantaPanel::libraries, OrvantaPanel::help, OrvantaPanel::files, OrvantaPanel::debug};
inline constexpr std::array<OrvantaWorkspace, 2> allOrvantaWorkspaces{OrvantaWorkspace::editor,
                                                                      OrvantaWorkspace::libraryBuilder};

QString rawValue(OrvantaPanel panel);
QString rawValue(OrvantaWorkspace workspace);
// Exact, case-sensitive; none for any other text.
std::optional<OrvantaPanel> orvantaPanelFromRawValue(const QString& raw);
std::optional<OrvantaWorkspace> orvantaWorkspaceFromRawValue(const QString& raw);

#pragma once
// Puts the library workshop into a main window: the window's library catalog, the workshop page
// with its handlers, the host-link flow of native libraries and the command ribbon.
class LibraryBuilderWorkspace;
class OrvantaMainWindow;

namespace WorkshopInstallation {

// Returns the workshop (a child of the window's Library Builder page).
LibraryBuilderWorkspace* install(OrvantaMainWindow& window);

} // namespace WorkshopInstallation

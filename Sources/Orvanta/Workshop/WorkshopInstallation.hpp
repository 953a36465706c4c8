#pragma once
// Puts the library workshop into a main window: its page and the ribbon's Online Shelf command.
class LibraryBuilderWorkspace;
class OrvantaMainWindow;

namespace WorkshopInstallation {

// Returns the workshop (a child of the window's Library Builder page).
LibraryBuilderWorkspace* install(OrvantaMainWindow& window);

} // namespace WorkshopInstallation

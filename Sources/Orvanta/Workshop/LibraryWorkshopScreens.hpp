#pragma once
// Puts the workshop's screens into its slots: the welcome and create screens, each in a vertical
// scroll view, and the project view of an open package.
class LibraryBuilderWorkspace;

namespace LibraryWorkshopScreens {

void install(LibraryBuilderWorkspace& workspace);

} // namespace LibraryWorkshopScreens

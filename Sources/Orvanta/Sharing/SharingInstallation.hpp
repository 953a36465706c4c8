#pragma once
// Puts project sharing into a main window: while the window's state holds a sharing mode, the
// code sharing sheet of that mode is shown over it; closing the sheet clears the mode.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"

#include <functional>

class OrvantaMainWindow;

namespace SharingInstallation {

using ClientFactory = std::function<ORVRegistryClient()>;

// The registry at its production address over the shared session.
ORVRegistryClient productionClient();

void install(OrvantaMainWindow& window, ClientFactory makeClient = productionClient);

} // namespace SharingInstallation

#pragma once
// The one serial queue that runs the dependency reviews of every workshop, one after another.
#include <functional>

namespace LibraryWorkshopDependencyQueue {

// Thread label: "io.orvanta.orvanta.library-dependency-inspection".
void submit(std::function<void()> job);

} // namespace LibraryWorkshopDependencyQueue

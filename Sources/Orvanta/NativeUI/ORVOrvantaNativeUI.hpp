#pragma once
// The native UI service of native libraries: form windows and sheets, menus, context menus, text
// prompts and progress panels. The capability router asks it for the consent detail, whether a
// request merely continues a progress panel of the same library, and to perform a request. Any
// thread may call; the user interface and the two stores live on the GUI thread.
#include "Capabilities/ORVOSNativeUIRecords.hpp"

#include <string>
#include <vector>

class NativeProgressPanelController;

namespace ORVOrvantaNativeUI {
std::string consentDetail(const std::string& capability, const std::string& operation,
                          const std::vector<std::uint8_t>& payload, const std::string& nameSpace);
bool isProgressContinuation(const std::string& capability, const std::string& operation,
                            const std::vector<std::uint8_t>& payload, const std::string& nameSpace);
std::vector<std::uint8_t> perform(const std::string& capability, const std::string& operation,
                                  const std::vector<std::uint8_t>& payload, const std::string& nameSpace);

// The open panel of a session, for inspection on the GUI thread; null when none.
NativeProgressPanelController* progressPanel(const std::string& identifier);
} // namespace ORVOrvantaNativeUI

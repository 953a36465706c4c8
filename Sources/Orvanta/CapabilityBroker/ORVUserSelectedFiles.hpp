#pragma once
// The capability "files.user-selected": a library reads or writes one file, or lists one folder,
// that the user picks in an Open or Save panel for that request. The library never names a path.
// Called by the capability router on its own queue; the panels run on the GUI thread while the
// router waits, the file work on the calling thread.
#include <cstdint>
#include <string>
#include <vector>

namespace ORVUserSelectedFiles {
inline constexpr const char* capability = "files.user-selected";

// The consent sentence; decodes and checks the payload first (its errors as they are).
std::string consentDetail(const std::string& operation, const std::vector<std::uint8_t>& payload);

// Performs the operation after consent and answers the encoded reply; throws
// ORVBrokerError cases, decoding errors and platform errors.
std::vector<std::uint8_t> perform(const std::string& operation, const std::vector<std::uint8_t>& payload,
                                  const std::string& nameSpace);
} // namespace ORVUserSelectedFiles

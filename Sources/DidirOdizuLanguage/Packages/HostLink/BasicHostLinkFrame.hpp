#pragma once
// Frames of the link between the application and a Brisola process: a 4-byte big-endian length,
// then one JSON object. A frame over the limit, a truncated frame or text that is not one JSON
// object is a broken link, and the reader closes it.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class BasicHostLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace BasicHostLinkFrame {

inline constexpr std::uint32_t maximumFrameBytes = 80u * 1024 * 1024;
inline constexpr int interfaceVersion = 1;
inline constexpr std::string_view hostInterface = "ORVBrisolaProtocol";
inline constexpr std::string_view brokerInterface = "ORVNativeLibraryCapabilityBrokerProtocol";

// The length prefix followed by the compact JSON text.
std::string encode(const nlohmann::json& message);
// Reads one frame from a blocking descriptor; none at a clean end of file before the first byte
// of a frame. Throws BasicHostLinkError for a broken frame or a failed read.
std::optional<nlohmann::json> read(int fd);
// Writes one whole frame; throws BasicHostLinkError when the peer is gone.
void write(int fd, const nlohmann::json& message);

// {"t":"hello","interface":…,"version":1} and, from Brisola, the confinement layers in force.
nlohmann::json hello(std::string_view interfaceName, const std::vector<std::string>& confinement = {});
// True when the message is a hello of that interface and version 1.
bool isHello(const nlohmann::json& message, std::string_view interfaceName);

} // namespace BasicHostLinkFrame

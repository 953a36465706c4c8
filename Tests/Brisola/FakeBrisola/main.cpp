// A stand-in for Brisola that misbehaves on purpose, for the application side's tests. Its mode
// is the name of the folder it is started from (tests start it through a symbolic link):
//   silent      sends nothing and waits for end of file
//   wronghello  greets with another interface
//   garbage     answers the first call with bytes that are no frame
//   oversized   answers the first call with a length over the frame limit
//   unknownid   answers every call first under an id nobody asked, then properly
//   flood       sends 5,000 capability requests right after the hellos, then behaves
//   scripted    behaves, with answers chosen by namespace (see answer())
// In every answering mode "invoke" of member "Sent" returns the selectors received so far.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <unistd.h>

#include "Foundation/BasicBase64.hpp"
#include "Packages/BasicLibraryRPCValue.hpp"
#include "Packages/HostLink/BasicHostLinkFrame.hpp"

namespace {

constexpr int linkFD = 3; // the link Brisola receives
std::vector<std::string> received;

std::string decoded(const nlohmann::json& text)
{
    const auto bytes = BasicBase64::decode(text.get<std::string>()).value_or(std::vector<std::uint8_t>{});
    return std::string(bytes.begin(), bytes.end());
}

nlohmann::json answer(const nlohmann::json& call)
{
    const std::string selector = call["m"];
    const auto& a = call["a"];
    if (selector.starts_with("loadLinkedPackage")) {
        const std::string ns = nlohmann::json::parse(decoded(a[0]))["namespace"];
        if (ns == "NoNamespace") return {true, nullptr, nullptr};
        if (ns == "LinkFails") return {false, nullptr, "linked failure"};
        if (ns == "Mismatch") return {true, "Other", nullptr};
        if (ns == "CaseOnly") return {true, "CASEONLY", nullptr};
        return {false, nullptr, nullptr};
    }
    if (selector.starts_with("loadPackage")) return {nlohmann::json::parse(decoded(a[0]))["namespace"], nullptr};
    if (selector.starts_with("invoke")) {
        const std::string member = a[1];
        std::string list;
        for (const auto& name : received) list += (list.empty() ? "" : ",") + name.substr(0, name.find("With"));
        if (member == "Sent")
            return {true, BasicBase64::encode(BasicLibraryRPCValue(BasicRuntimeValue::string(list)).encode()), nullptr};
        if (member == "HandledWithoutValue") return {true, nullptr, nullptr};
        return {false, nullptr, nullptr};
    }
    if (selector.starts_with("getProperty")) return {true, nullptr, nullptr};
    return {false, nullptr};
}

} // namespace

int main(int, char** argv)
{
    const std::string mode = std::filesystem::path(argv[0]).parent_path().filename().string();
    try {
        if (mode == "silent") {
            while (BasicHostLinkFrame::read(linkFD)) { }
            return 0;
        }
        BasicHostLinkFrame::write(
            linkFD,
            BasicHostLinkFrame::hello(mode == "wronghello" ? "SomethingElse" : BasicHostLinkFrame::hostInterface));
        if (!BasicHostLinkFrame::read(linkFD)) return 0;
        if (mode == "flood")
            for (int i = 0; i < 5000; ++i)
                BasicHostLinkFrame::write(
                    linkFD,
                    {{"t", "call"},
                     {"id", 100000 + i},
                     {"m", "requestCapabilityWithRequestID:namespace:capability:operation:payload:reply:"},
                     {"a", {"id" + std::to_string(i), "Flood", "system.info", "read", ""}}});
        while (auto message = BasicHostLinkFrame::read(linkFD)) {
            if ((*message)["t"] != "call") continue; // answers to our capability requests
            received.push_back((*message)["m"]);
            if (mode == "garbage") {
                const char junk[] = "\x00\x00\x00\x05hello";
                (void)!::write(linkFD, junk, sizeof junk - 1);
                continue;
            }
            if (mode == "oversized") {
                const std::uint32_t length = htonl(0x7FFFFFFF);
                (void)!::write(linkFD, &length, sizeof length);
                continue;
            }
            if (mode == "unknownid")
                BasicHostLinkFrame::write(linkFD, {{"t", "reply"}, {"id", 987654}, {"r", {true, nullptr, "wrong"}}});
            BasicHostLinkFrame::write(linkFD, {{"t", "reply"}, {"id", (*message)["id"]}, {"r", answer(*message)}});
        }
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

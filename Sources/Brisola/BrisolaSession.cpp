#include "BrisolaSession.hpp"

#include <cstdio>

#include "Packages/HostLink/BasicHostLinkFrame.hpp"

namespace BrisolaSession {

namespace {

void log(const std::string& line)
{
    std::fprintf(stderr, "io.orvanta.orvanta Brisola: %s\n", line.c_str());
}

} // namespace

int serve(int fd, const std::vector<std::string>& confinement)
{
    try {
        BasicHostLinkFrame::write(fd, BasicHostLinkFrame::hello(BasicHostLinkFrame::hostInterface, confinement));
        const auto peerHello = BasicHostLinkFrame::read(fd);
        if (!peerHello)
            return 0;
        if (!BasicHostLinkFrame::isHello(*peerHello, BasicHostLinkFrame::brokerInterface)) {
            log("the application did not expose the broker interface; closing the link.");
            return 1;
        }
        while (const auto message = BasicHostLinkFrame::read(fd)) {
            const auto type = message->find("t");
            const auto selector = message->find("m");
            const auto id = message->find("id");
            if (type == message->end() || *type != "call" || id == message->end() || !id->is_number_integer()
                || selector == message->end() || !selector->is_string()) {
                log("a malformed message arrived; closing the link.");
                return 1;
            }
            if (*selector == "resetWithReply:") {
                BasicHostLinkFrame::write(fd, {{"t", "reply"}, {"id", *id}, {"r", nlohmann::json::array()}});
                continue;
            }
            log("an unknown selector arrived; closing the link.");
            return 1;
        }
        return 0;
    } catch (const BasicHostLinkError& error) {
        log(error.what());
        return 1;
    }
}

} // namespace BrisolaSession

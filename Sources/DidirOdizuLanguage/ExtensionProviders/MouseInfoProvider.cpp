#include "ExtensionProviders/MouseInfoProvider.hpp"

#include "ExtensionProviders/NativeExtensionSupport.hpp"

#include <algorithm>
#include <mutex>

namespace {

std::mutex sharedReaderLock;
MouseInfoProvider::PointerReader& sharedReader()
{
    static MouseInfoProvider::PointerReader reader;
    return reader;
}

} // namespace

void MouseInfoProvider::setSharedPointerReader(PointerReader reader)
{
    std::lock_guard guard(sharedReaderLock);
    sharedReader() = std::move(reader);
}

std::optional<BasicRuntimeValue> MouseInfoProvider::invoke(const std::string& member,
                                                           const std::vector<BasicRuntimeValue>&)
{
    const std::string lower = lowercasedMember(member);
    if (lower != "mousex" && lower != "mousey") return std::nullopt;
    PointerReader reader = reader_;
    if (!reader) {
        std::lock_guard guard(sharedReaderLock);
        reader = sharedReader();
    }
    const MousePointerReading reading = (reader ? reader() : std::nullopt).value_or(MousePointerReading{});
    if (lower == "mousex") return BasicRuntimeValue::number(reading.x);
    return BasicRuntimeValue::number(std::max(0.0, reading.primaryScreenHeight - reading.upwardY));
}

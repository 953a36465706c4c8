/*
 * Answers PowerMouse members from a reading of the pointer. reading() prefers the provider's own
 * reader and otherwise uses a process-wide shared reader guarded by a mutex. A missing reader, or
 * a reader that returns nothing, gives the all-zero MousePointerReading. MouseY turns the
 * bottom-up reading into a top-down value.
 */
#include "ExtensionProviders/MouseInfoProvider.hpp"

#include "Core/BasicProviderMembers.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// Guards every access to the shared reader, which setSharedPointerReader may replace while runs
// are reading it.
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

MousePointerReading MouseInfoProvider::reading() const
{
    // The reader is copied (the shared one under the lock) and then called outside the lock. A
    // slow reader therefore never blocks setSharedPointerReader, and a replacement does not affect
    // a call already under way.
    PointerReader reader = reader_;
    if (!reader) {
        std::lock_guard guard(sharedReaderLock);
        reader = sharedReader();
    }
    return (reader ? reader() : std::nullopt).value_or(MousePointerReading{});
}

namespace {

using Arguments = std::vector<BasicRuntimeValue>;

const BasicProviderMembers<const MouseInfoProvider>& members()
{
    static const BasicProviderMembers<const MouseInfoProvider> rows = {
        {"MouseX",
         [](const MouseInfoProvider& provider, const std::string&, const Arguments&) {
             return BasicRuntimeValue::number(provider.reading().x);
         }},
        {"MouseY",
         [](const MouseInfoProvider& provider, const std::string&, const Arguments&) {
             const MousePointerReading reading = provider.reading();
             // Flips the value to top-down: a screen height of 1080 and upwardY of 1000 give 80.
             // The clamp at 0 means a pointer above that height, or a reading with no screen
             // (height 0), gives 0.
             return BasicRuntimeValue::number(std::max(0.0, reading.primaryScreenHeight - reading.upwardY));
         }},
    };
    return rows;
}

} // namespace

std::optional<BasicRuntimeValue> MouseInfoProvider::invoke(const std::string& member,
                                                           const std::vector<BasicRuntimeValue>& arguments)
{
    // The table's rows take the provider as const, so the as_const view matches their type.
    return basicAnswerMember(members(), std::as_const(*this), member, arguments);
}

std::vector<std::string> MouseInfoProvider::memberNames() { return members().names(); }

// The Sound namespace of the built-in library: every member sends one graphics event and
// returns null; the window does the playing.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Library/BasicMMLSynthesizer.hpp"
#include "Library/BasicSoundMembers.hpp"

#include <cstddef>
#include <string_view>

namespace {

using Kind = BasicSoundMembers::Kind;

// One instantiation per file Kind. Argument 0 is the file path handed to fileEvent. The default
// BasicValue is the null result.
template <Kind kind> BasicValue fileSound(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    runtime.emitGraphics(BasicSoundMembers::fileEvent(kind, call.string(0)));
    return BasicValue();
}

BasicValue setVolume(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The volume number goes to BasicSoundMembers::setVolume as given; nothing is checked here.
    runtime.emitGraphics(BasicSoundMembers::setVolume(call.number(0)));
    return BasicValue();
}

BasicValue playMusic(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // The whole event is built before anything is emitted. A bad MML string or a platform failure
    // sends no event and turns into a runtime error that carries the original message.
    const std::string mml = call.string(0);
    BasicGraphicsEvent event;
    try {
        event = BasicSoundMembers::playMusic(mml);
    } catch (const BasicMMLSynthesizer::MMLError& error) {
        throw runtime.runtimeError(error.what());
    } catch (const BasicPlatformError& error) {
        throw runtime.runtimeError(error.what());
    }
    runtime.emitGraphics(event);
    return BasicValue();
}

// The system sounds, by the event name each sends.
constexpr std::string_view systemSoundNames[] = {"playbellring", "playchime", "playchimes", "playclick"};

template <std::size_t index, bool wait> BasicValue systemSound(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    const BasicSoundMembers::Member member{Kind::systemSound, std::string(systemSoundNames[index]), wait};
    runtime.emitGraphics(BasicSoundMembers::systemSound(member));
    return BasicValue();
}

// Adds two members per sound: the plain name with wait false and name + "AndWait" with wait true.
// For example, addSystemSound<1>(table, "PlayChime") adds Sound.PlayChime and
// Sound.PlayChimeAndWait, both naming "playchime".
template <std::size_t index> void addSystemSound(BasicBuiltinTable& table, std::string_view member)
{
    const std::string name = "Sound." + std::string(member);
    table.addMember(name, systemSound<index, false>);
    table.addMember(name + "AndWait", systemSound<index, true>);
}

} // namespace

void registerSoundBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Sound.Play", fileSound<Kind::play>);
    table.addMember("Sound.PlayAndWait", fileSound<Kind::playAndWait>);
    table.addMember("Sound.Pause", fileSound<Kind::pause>);
    table.addMember("Sound.Stop", fileSound<Kind::stop>);
    table.addMember("Sound.SetVolume", setVolume);
    table.addMember("Sound.PlayMusic", playMusic);
    addSystemSound<0>(table, "PlayBellRing");
    addSystemSound<1>(table, "PlayChime");
    addSystemSound<2>(table, "PlayChimes");
    addSystemSound<3>(table, "PlayClick");
}

/*
 * Answers every PowerAudio member from one static table built on first use. PlaySound resolves its
 * path against the working directory and reports whether the sound service played it. The other
 * five members share one handler that plays the alert sound.
 */
#include "ExtensionProviders/AudioCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "ExtensionProviders/BasicPlatformServices.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"

const BasicProviderMembers<AudioCompatibilityProvider>& AudioCompatibilityProvider::members()
{
    using Provider = AudioCompatibilityProvider;
    const auto playSound = [](Provider& provider, auto&, const auto& arguments) {
        const std::string path = optionalString(arguments, 0);
        const auto service = BasicPlatformServices::soundService();
        // False both when no sound service is installed and when playback fails, so a script
        // cannot tell the two cases apart.
        return BasicRuntimeValue::boolean(service && service->playFile(projectURL(path, provider.workingDirectory_)));
    };
    const auto playAlert = [](Provider&, auto&, auto&) {
        if (const auto service = BasicPlatformServices::soundService()) service->playAlert();
        // Returns true even with no sound service, because playAlert gives nothing to check.
        return BasicRuntimeValue::boolean(true);
    };
    static const BasicProviderMembers<Provider> rows = {
        {"PlaySound", playSound},       {"PlayAsterisk", playAlert}, {"PlayBeep", playAlert},
        {"PlayExclamation", playAlert}, {"PlayHand", playAlert},     {"PlayQuestion", playAlert},
    };
    return rows;
}

std::optional<BasicRuntimeValue> AudioCompatibilityProvider::invoke(const std::string& member,
                                                                    const std::vector<BasicRuntimeValue>& arguments)
{
    return basicAnswerMember(members(), *this, member, arguments);
}

std::vector<std::string> AudioCompatibilityProvider::memberNames() { return members().names(); }

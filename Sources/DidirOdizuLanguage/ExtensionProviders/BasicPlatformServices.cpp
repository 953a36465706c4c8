/*
 * Keeps the installed sound, clipboard and keyboard services in one function-local static record.
 * Each setter and getter holds the same mutex, so installing a service on one thread never
 * overlaps a run reading it on another. Getters return a shared pointer, so a service replaced or
 * removed mid-run stays alive for any caller that already fetched it.
 */
#include "ExtensionProviders/BasicPlatformServices.hpp"

#include <mutex>

namespace {

std::mutex servicesLock;

struct InstalledServices {
    std::shared_ptr<BasicSoundService> sound;
    std::shared_ptr<BasicClipboardService> clipboard;
    std::shared_ptr<BasicKeyboardService> keyboard;
};

// Built on its first call, so it does not depend on the order in which other files are statically
// initialised.
InstalledServices& installed()
{
    static InstalledServices services;
    return services;
}

} // namespace

namespace BasicPlatformServices {

void setSoundService(std::shared_ptr<BasicSoundService> service)
{
    std::lock_guard guard(servicesLock);
    installed().sound = std::move(service);
}

void setClipboardService(std::shared_ptr<BasicClipboardService> service)
{
    std::lock_guard guard(servicesLock);
    installed().clipboard = std::move(service);
}

void setKeyboardService(std::shared_ptr<BasicKeyboardService> service)
{
    std::lock_guard guard(servicesLock);
    installed().keyboard = std::move(service);
}

std::shared_ptr<BasicSoundService> soundService()
{
    std::lock_guard guard(servicesLock);
    return installed().sound;
}

std::shared_ptr<BasicClipboardService> clipboardService()
{
    std::lock_guard guard(servicesLock);
    return installed().clipboard;
}

std::shared_ptr<BasicKeyboardService> keyboardService()
{
    std::lock_guard guard(servicesLock);
    return installed().keyboard;
}

} // namespace BasicPlatformServices

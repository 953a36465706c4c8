/*
 * Keeps the settings file as one JSON object, loaded whole for every read and rewritten whole for
 * every change. Reads call load without a lock and treat anything but a valid object as empty.
 * Changes go through update, which takes WriteLock, loads the file, sets a broken file aside,
 * applies the change to the loaded object and writes the result atomically. Because the file is
 * loaded under the lock, changes made meanwhile by other processes are kept.
 */
#include "Foundation/BasicSettingsStore.hpp"

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileOperations.hpp"
#include "Foundation/BasicUserDirectories.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Settings are a handful of short values; anything larger is not ours.
constexpr std::uintmax_t maximumSettingsBytes = 4 * 1024 * 1024;

enum class FileState { missing, valid, broken };

struct Snapshot {
    FileState state = FileState::missing;
    json object = json::object();
};

Snapshot load(const fs::path& path)
{
    Snapshot snapshot;
    std::string bytes;
    try {
        // A failed read counts as broken only when the file exists; an absent file stays missing
        // and reads as an empty object.
        bytes = BasicBoundedFileReader::read(path, maximumSettingsBytes);
    } catch (...) {
        std::error_code ignored;
        if (fs::exists(path, ignored)) snapshot.state = FileState::broken;
        return snapshot;
    }
    // A result longer than the limit counts as broken and is not parsed.
    if (bytes.size() > maximumSettingsBytes) {
        snapshot.state = FileState::broken;
        return snapshot;
    }
    // Parsing without exceptions yields a discarded value for bad JSON. Valid JSON that is not an
    // object, such as an array, is broken too.
    json parsed = json::parse(bytes, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        snapshot.state = FileState::broken;
        return snapshot;
    }
    snapshot.state = FileState::valid;
    snapshot.object = std::move(parsed);
    return snapshot;
}

// Serialises writers of this process (the mutex) and of other processes (an advisory lock
// on a file beside the settings).
class WriteLock {
public:
    explicit WriteLock(const fs::path& folder) : guard_(mutex())
    {
        // The lock file lives in the settings folder, which is why update creates that folder
        // first. If the file cannot be opened, only the in-process mutex serialises writers. flock
        // is retried when a signal interrupts it.
        fd_ = ::open((folder / ".settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~WriteLock()
    {
        // The destructor body runs before guard_ is destroyed, so the file lock is released before
        // the mutex.
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex shared;
        return shared;
    }
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
};

void setAside(const fs::path& path)
{
    const auto stamp =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside = path;
    // The suffix is the current time in milliseconds since the epoch.
    aside += ".broken-" + std::to_string(stamp);
    std::error_code ignored;
    fs::rename(path, aside, ignored);
}

template <typename Change> void update(Change change)
{
    const fs::path path = BasicSettingsStore::filePath();
    BasicFileOperations::createFolder(path.parent_path());
    WriteLock lock(path.parent_path());
    Snapshot snapshot = load(path);
    if (snapshot.state == FileState::broken) setAside(path);
    // A broken file leaves the snapshot's empty object, so the change starts from nothing. A
    // change returning false, such as removing an absent key, writes nothing.
    if (!change(snapshot.object)) return;
    BasicFileOperations::writeAtomically(path, snapshot.object.dump(2) + "\n");
}

} // namespace

namespace BasicSettingsStore {

fs::path filePath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is an absolute path; an unset or relative value falls
    // back to ~/.config.
    fs::path base =
        (configHome && configHome[0] == '/') ? fs::path(configHome) : BasicUserDirectories::homeDirectory() / ".config";
    return base / "Orvanta" / "settings.json";
}

std::optional<json> read(std::string_view key)
{
    const Snapshot snapshot = load(filePath());
    const auto found = snapshot.object.find(std::string(key));
    if (found == snapshot.object.end()) return std::nullopt;
    return *found;
}

std::string readString(std::string_view key, std::string_view fallback)
{
    const auto value = read(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

bool readBool(std::string_view key, bool fallback)
{
    const auto value = read(key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

double readNumber(std::string_view key, double fallback)
{
    const auto value = read(key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

void write(std::string_view key, const json& value)
{
    update([&](json& object) {
        object[std::string(key)] = value;
        return true;
    });
}

void remove(std::string_view key)
{
    update([&](json& object) { return object.erase(std::string(key)) > 0; });
}

} // namespace BasicSettingsStore

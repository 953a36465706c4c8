/*
 * Launches a Brisola host process, greets it over a host link, then sends it load, invoke and
 * property requests as selector-named calls whose replies are positional JSON lists. Binary fields
 * travel as base64 text, and each reply is checked for an error text first, then for its exact
 * length and field types. A dispatcher thread started after the handshake reads the host's own
 * calls, accepts only capability requests, and hands them to the broker, whose worker replies on
 * the same link. After a failed or timed-out request the session stays unusable until destroyed.
 */
#include "Packages/HostLink/BasicSwiftLibraryXPCSession.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include <unistd.h>

#include "Foundation/BasicBase64.hpp"
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicLibraryRPCValue.hpp"
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"
#include "Packages/HostLink/BasicHostLauncher.hpp"
#include "Packages/HostLink/BasicHostLink.hpp"

namespace fs = std::filesystem;
using RuntimeError = BasicSwiftLibraryRuntimeError;

namespace {

constexpr const char* wrongInterface = "The XPC service does not expose the expected interface.";
constexpr const char* invalidConnection = "The connection to the service was invalidated.";
constexpr const char* interruptedConnection = "The connection to the service was interrupted.";
// Used for any reply of the wrong shape or type, not only for a truly empty one.
constexpr const char* emptyResponse = "The XPC service returned an empty response.";

// Linux only: on failure the empty path makes the Info.json read fail, so the service name falls
// back to the default.
fs::path ownExecutableFolder()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

// Any failure, including a file over maximumManifestBytes or invalid JSON, reads as no info rather
// than an error.
std::optional<nlohmann::json> readInfo(const fs::path& path)
{
    try {
        return BasicJSONCoding::parse(
            BasicBoundedFileReader::readAll(path, BasicBoundedFileReader::maximumManifestBytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The error text of a reply list at `index`: present when it is a text.
std::optional<std::string> errorText(const nlohmann::json& results, std::size_t index)
{
    // Callers check this before requireList, so a reply carrying text at the error position fails
    // as brokerRequestFailed even if its length is wrong.
    if (results.is_array() && index < results.size() && results[index].is_string())
        return results[index].get<std::string>();
    return std::nullopt;
}

void requireList(const nlohmann::json& results, std::size_t count)
{
    // The length must match exactly; invoke, for example, expects three entries: handled flag,
    // value bytes, error.
    if (!results.is_array() || results.size() != count) throw RuntimeError::invalidBridgeResponse(emptyResponse);
}

// Expects the index to be in range, which requireList has already ensured; null means no bytes,
// anything but base64 text is rejected.
std::optional<std::string> bytesAt(const nlohmann::json& results, std::size_t index)
{
    if (results[index].is_null()) return std::nullopt;
    if (!results[index].is_string()) throw RuntimeError::invalidBridgeResponse(emptyResponse);
    auto decoded = BasicBase64::decode(results[index].get<std::string>());
    if (!decoded) throw RuntimeError::invalidBridgeResponse("The XPC service returned malformed bytes.");
    return std::string(decoded->begin(), decoded->end());
}

// Only a JSON boolean passes; a 0 or 1 number is rejected.
bool flag(const nlohmann::json& results, std::size_t index)
{
    if (!results[index].is_boolean()) throw RuntimeError::invalidBridgeResponse(emptyResponse);
    return results[index].get<bool>();
}

} // namespace

std::optional<fs::path> BasicSwiftLibraryXPCSession::defaultSwiftRuntimeFolder()
{
    // The fixed toolchain location is tried before any PATH entry.
    std::vector<fs::path> tools = {"/opt/swift/usr/bin/swift"};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const auto end = rest.find(':');
            const std::string_view folder = rest.substr(0, end);
            // Only absolute PATH entries count; empty and relative entries are skipped, so PATH
            // "/usr/bin::bin:/opt/x" adds /usr/bin/swift and /opt/x/swift.
            if (!folder.empty() && folder.front() == '/') tools.push_back(fs::path(folder) / "swift");
            // With no colon left, end is npos: substr(0, npos) took the whole rest and the loop
            // then ends; a trailing colon also ends it.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    for (const auto& tool : tools) {
        std::error_code error;
        // Symlinks are resolved first, so a /usr/bin/swift linking to /toolchain/usr/bin/swift
        // yields /toolchain/usr/lib/swift/linux.
        const fs::path resolved = fs::canonical(tool, error);
        if (error) continue;
        const fs::path runtime = resolved.parent_path().parent_path() / "lib/swift/linux";
        // The first candidate whose runtime folder exists wins.
        if (fs::is_directory(runtime, error)) return runtime;
    }
    return std::nullopt;
}

std::string BasicSwiftLibraryXPCSession::serviceName(const nlohmann::json& info)
{
    if (info.is_object())
        if (const auto found = info.find("ORVBrisolaServiceName"); found != info.end() && found->is_string())
            return found->get<std::string>();
    return defaultServiceName;
}

std::optional<fs::path> BasicSwiftLibraryXPCSession::hostExecutable(const std::string& name,
                                                                    const fs::path& executableFolder)
{
    std::error_code error;
    // The sibling of the executable's folder, e.g. /App/Contents/MacOS gives
    // /App/Contents/XPCServices.
    const fs::path services = executableFolder.parent_path() / "XPCServices";
    if (fs::is_directory(services, error)) {
        // An exported application: its helpers carry their identifier in Info.json.
        for (const auto& entry : fs::directory_iterator(services, error)) {
            if (entry.path().extension() != ".xpc") continue;
            const auto info = readInfo(entry.path() / "Info.json");
            // A missing or non-text identifier never equals the name, so that helper is skipped.
            if (!info || !info->is_object() || info->value("CFBundleIdentifier", nlohmann::json()) != name) continue;
            const std::string executable = info->value("CFBundleExecutable", std::string("Brisola"));
            // Rejecting empty names, any slash and ".." keeps the executable directly inside the
            // helper folder; a rejected name ends the search with none instead of trying other
            // helpers.
            if (executable.empty() || executable.find('/') != std::string::npos || executable == "..")
                return std::nullopt;
            return entry.path() / executable;
        }
        // When XPCServices exists, the fallback locations below are never tried, even with no
        // match.
        return std::nullopt;
    }
    // Only the default service name may fall back to the Brisola beside this executable.
    if (name != defaultServiceName) return std::nullopt;
    for (const fs::path& candidate :
         {executableFolder / "Brisola", executableFolder.parent_path() / "libexec/orvanta/Brisola"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    return std::nullopt;
}

BasicSwiftLibraryXPCSession::BasicSwiftLibraryXPCSession(const Options& options,
                                                         BasicNativeLibraryCapabilityHandler handler)
    : options_(options), broker_(std::make_unique<BasicNativeLibraryCapabilityBroker>(std::move(handler)))
{
    // A configured executable skips the Info.json and service-name lookup entirely.
    fs::path executable = options.executable;
    if (executable.empty()) {
        const fs::path folder = ownExecutableFolder();
        const std::string name = serviceName(readInfo(folder / "Info.json").value_or(nlohmann::json::object()));
        const auto found = hostExecutable(name, folder);
        if (!found)
            throw RuntimeError::brokerUnavailable("The native library host service '" + name + "' was not found.");
        executable = *found;
    }
    try {
        // An explicit runtime folder overrides the search; when none is given and none is found,
        // an absent folder is passed on.
        process_ = BasicHostLauncher::launch(
            {executable, options.readOnlyFolders,
             options.swiftRuntimeFolder ? options.swiftRuntimeFolder : defaultSwiftRuntimeFolder(),
             options.allowBubblewrap});
    } catch (const std::exception& error) {
        // Every launch failure becomes brokerUnavailable carrying the launcher's message.
        throw RuntimeError::brokerUnavailable(error.what());
    }
    // The session takes over the link from the launched process; the process object is kept for
    // its pid, termination and reaping.
    link_ = std::make_unique<BasicHostLink>(process_->releaseLink());
    // Waits at most helloTimeout; no message means a timeout or a closed link.
    const auto hello = link_->nextMessage(options.helloTimeout);
    if (!hello || !BasicHostLinkFrame::isHello(*hello, BasicHostLinkFrame::hostInterface)) {
        // The constructor is about to throw, so the destructor will not run; end() shuts the link
        // and terminates Brisola now.
        end();
        throw RuntimeError::brokerUnavailable(wrongInterface);
    }
    try {
        link_->send(BasicHostLinkFrame::hello(BasicHostLinkFrame::brokerInterface));
    } catch (const BasicHostLinkError&) {
        end();
        throw RuntimeError::brokerUnavailable(interruptedConnection);
    }
    // Started last, after the hellos, so the dispatcher never sees the greeting; it captures this,
    // so the destructor must join it before members go.
    dispatcher_ = std::thread([this] { dispatch(); });
}

BasicSwiftLibraryXPCSession::~BasicSwiftLibraryXPCSession()
{
    if (link_) link_->shutdown(); // Brisola sees end of file and ends; the dispatcher stops
    // The join precedes resetting broker_ and link_ because the dispatcher thread uses both.
    if (dispatcher_.joinable()) dispatcher_.join();
    broker_.reset(); // waits for a handler still running
    link_.reset();
    process_.reset(); // reaps Brisola and removes its folder
}

// Only shuts down and terminates; link_ and process_ stay owned until the destructor.
void BasicSwiftLibraryXPCSession::end()
{
    if (link_) link_->shutdown();
    if (process_) process_->terminate();
}

pid_t BasicSwiftLibraryXPCSession::hostProcessID() const { return process_ ? process_->pid() : -1; }

void BasicSwiftLibraryXPCSession::setRequestTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard guard(lock_);
    // Takes effect for requests started later.
    options_.requestTimeout = timeout;
}

void BasicSwiftLibraryXPCSession::bindIdentity(const std::string& namespaceName, const std::set<std::string>& declared)
{
    broker_->bindIdentity(namespaceName, declared);
}

// Brisola's calls to the application: capability requests only. The envelope is checked here;
// the handler runs on the broker's worker.
void BasicSwiftLibraryXPCSession::dispatch()
{
    // Loops until the link yields no message, which happens once it is shut down or Brisola closes
    // its end.
    while (auto message = link_->nextMessage()) {
        const auto id = message->find("id");
        // Dropped messages get no reply, since without an integer id there is nothing to answer.
        if (message->value("t", "") != "call" || id == message->end() || !id->is_number_integer())
            continue; // nothing else is expected from Brisola; it is ignored
        // Copied because the message is replaced next iteration while the reply may run later on
        // the broker's worker.
        const nlohmann::json identifier = *id;
        // A raw pointer is enough: the destructor joins this thread and resets broker_, which
        // waits for running handlers, before link_.
        BasicHostLink* link = link_.get();
        auto reply = [link, identifier](BasicNativeLibraryCapabilityBroker::Reply answer) {
            nlohmann::json results = nlohmann::json::array();
            // Replies as [base64 response or null, error text or null].
            results.push_back(answer.response ? nlohmann::json(BasicBase64::encode(*answer.response))
                                              : nlohmann::json());
            results.push_back(answer.error ? nlohmann::json(*answer.error) : nlohmann::json());
            try {
                link->reply(identifier, std::move(results));
            } catch (const BasicHostLinkError&) {
                // Brisola is gone; nobody waits for the answer.
            }
        };
        const auto& arguments = (*message)["a"];
        // Five text arguments in selector order: request id, namespace, capability, operation,
        // base64 payload.
        const bool wellFormed =
            message->value("m", "") == "requestCapabilityWithRequestID:namespace:capability:operation:payload:reply:" &&
            arguments.is_array() && arguments.size() == 5;
        bool allText = wellFormed;
        // Stops at the first argument that is not text.
        for (std::size_t index = 0; allText && index < 5; ++index) allText = arguments[index].is_string();
        std::optional<std::vector<std::uint8_t>> payload;
        if (allText) payload = BasicBase64::decode(arguments[4].get<std::string>());
        if (!allText || !payload) {
            // A malformed request is still answered so Brisola does not wait for a reply that
            // never comes.
            reply({std::nullopt, std::string("The OS capability request is malformed.")});
            continue;
        }
        // Returns at once; the handler runs on the broker's worker, which later calls reply, so
        // the dispatcher keeps reading.
        broker_->requestCapability(arguments[0].get<std::string>(), arguments[1].get<std::string>(),
                                   arguments[2].get<std::string>(), arguments[3].get<std::string>(),
                                   std::string(payload->begin(), payload->end()), std::move(reply));
    }
}

nlohmann::json BasicSwiftLibraryXPCSession::request(std::chrono::milliseconds timeout, const std::string& selector,
                                                    nlohmann::json arguments)
{
    std::lock_guard guard(lock_);
    // invalid_ is sticky: after one failure every later request throws this at once.
    if (invalid_) throw RuntimeError::brokerUnavailable(invalidConnection);
    std::optional<nlohmann::json> results;
    try {
        results = link_->call(selector, std::move(arguments), timeout);
    } catch (const BasicHostLinkError&) {
        // A link error marks the session invalid but leaves the process running until the
        // destructor.
        invalid_ = true;
        throw RuntimeError::brokerUnavailable(interruptedConnection);
    }
    if (!results) {
        invalid_ = true;
        // A timeout also kills Brisola, so a late reply can never be mistaken for the next
        // request's answer.
        end();
        throw RuntimeError::brokerTimeout();
    }
    return std::move(*results);
}

std::pair<bool, std::optional<std::string>>
BasicSwiftLibraryXPCSession::loadLinkedPackage(const std::string& manifestJSON, const std::string& buildMetadataJSON)
{
    // Reply: [linked flag, namespace, error].
    const auto results = request(options_.requestTimeout, "loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:",
                                 {BasicBase64::encode(manifestJSON), BasicBase64::encode(buildMetadataJSON)});
    if (auto error = errorText(results, 2)) throw RuntimeError::brokerRequestFailed(*error);
    requireList(results, 3);
    std::optional<std::string> namespaceName;
    // A namespace that is not text is accepted as none rather than rejected.
    if (results[1].is_string()) namespaceName = results[1].get<std::string>();
    return {flag(results, 0), namespaceName};
}

std::string BasicSwiftLibraryXPCSession::loadPackage(const std::string& manifestJSON,
                                                     const std::string& buildMetadataJSON,
                                                     const std::string& artifactName, const std::string& artifactSHA256,
                                                     const std::string& artifactData)
{
    // Reply: [namespace, error].
    const auto results =
        request(options_.requestTimeout,
                "loadPackageWithManifestJSON:buildMetadataJSON:artifactName:artifactSHA256:artifactData:reply:",
                {BasicBase64::encode(manifestJSON), BasicBase64::encode(buildMetadataJSON), artifactName,
                 artifactSHA256, BasicBase64::encode(artifactData)});
    if (auto error = errorText(results, 1)) throw RuntimeError::brokerRequestFailed(*error);
    requireList(results, 2);
    if (!results[0].is_string()) throw RuntimeError::invalidBridgeResponse(emptyResponse);
    return results[0].get<std::string>();
}

std::optional<BasicRuntimeValue> BasicSwiftLibraryXPCSession::invoke(const std::string& namespaceName,
                                                                     const std::string& member,
                                                                     const std::vector<BasicRuntimeValue>& arguments)
{
    std::vector<BasicLibraryRPCValue> wire;
    wire.reserve(arguments.size());
    for (const auto& argument : arguments) wire.emplace_back(argument);
    const std::string json = BasicLibraryRPCValue::encodeArguments(wire);
    // The limit applies to the JSON before base64, which grows it by a third; e.g. 8388608 bytes
    // of JSON would travel as about 11.2 MB.
    if (json.size() > maximumRPCBytes) throw BasicLibraryRPCError::payloadTooLarge();
    const auto results =
        request(options_.requestTimeout,
                "invokeWithNamespace:member:argumentsJSON:reply:", {namespaceName, member, BasicBase64::encode(json)});
    if (auto error = errorText(results, 2)) throw RuntimeError::brokerRequestFailed(*error);
    requireList(results, 3);
    // False means the library did not handle the member; true without value bytes is treated as a
    // protocol error, unlike getProperty.
    if (!flag(results, 0)) return std::nullopt;
    const auto bytes = bytesAt(results, 1);
    if (!bytes) throw RuntimeError::invalidBridgeResponse("The isolated host returned no value for a handled method.");
    return BasicLibraryRPCValue::decode(*bytes).runtimeValue();
}

std::optional<BasicRuntimeValue> BasicSwiftLibraryXPCSession::getProperty(const std::string& namespaceName,
                                                                          const std::string& property)
{
    const auto results =
        request(options_.requestTimeout, "getPropertyWithNamespace:property:reply:", {namespaceName, property});
    if (auto error = errorText(results, 2)) throw RuntimeError::brokerRequestFailed(*error);
    requireList(results, 3);
    if (!flag(results, 0)) return std::nullopt;
    const auto bytes = bytesAt(results, 1);
    // For properties, handled with null bytes simply reads as no value.
    if (!bytes) return std::nullopt;
    return BasicLibraryRPCValue::decode(*bytes).runtimeValue();
}

bool BasicSwiftLibraryXPCSession::setProperty(const std::string& namespaceName, const std::string& property,
                                              const BasicRuntimeValue& value)
{
    const std::string json = BasicLibraryRPCValue(value).encode();
    if (json.size() > maximumRPCBytes) throw BasicLibraryRPCError::payloadTooLarge();
    const auto results = request(options_.requestTimeout, "setPropertyWithNamespace:property:valueJSON:reply:",
                                 {namespaceName, property, BasicBase64::encode(json)});
    if (auto error = errorText(results, 1)) throw RuntimeError::brokerRequestFailed(*error);
    // Reply: [handled flag, error].
    requireList(results, 2);
    return flag(results, 0);
}

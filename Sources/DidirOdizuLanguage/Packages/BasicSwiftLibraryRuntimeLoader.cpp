/*
 * Turns an approved package folder into a provider backed by its compiled library. load checks the
 * manifest and the build metadata against this machine and against each other. moduleAt then opens
 * the library file once per path and resolves its four entry points. DynamicProvider creates one
 * instance and exchanges JSON text with it through the call entry point. wireValue and
 * runtimeValue convert runtime values to and from the tagged JSON objects used in that exchange.
 */
#include "Packages/BasicSwiftLibraryRuntimeLoader.hpp"

#include <cerrno>
#include <map>
#include <mutex>

#include <dlfcn.h>

#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicSwiftLibraryBuildMetadata.hpp"
#include "Packages/BasicSwiftLibraryManifest.hpp"
#include "Packages/BasicSwiftLibraryRuntimeError.hpp"

namespace fs = std::filesystem;
using Error = BasicSwiftLibraryRuntimeError;

namespace {

// The largest build-metadata file read.
constexpr std::size_t maximumMetadataBytes = 1000000;

using CreateFunction = void* (*)();
using DestroyFunction = void (*)(void*);
using CallFunction = char* (*)(void*, const char*);
using FreeStringFunction = void (*)(char*);

// One opened library file, never closed.
struct Module {
    CreateFunction create;
    DestroyFunction destroy;
    CallFunction call;
    FreeStringFunction freeString;
};

// Returns a reference into a static map guarded by one mutex. std::map never moves its elements
// and no entry is ever erased, so providers can keep the reference. Paths are normalized
// lexically, so a/./lib and a/lib share one entry.
const Module& moduleAt(const fs::path& artifact)
{
    static std::mutex lock;
    static std::map<std::string, Module> modules;
    std::lock_guard guard(lock);
    const std::string key = artifact.lexically_normal().string();
    if (const auto found = modules.find(key); found != modules.end()) return found->second;
    // Clears any earlier loader error, so the message read after a failed dlopen belongs to this
    // call.
    dlerror();
    // RTLD_NOW binds every symbol at open, so unresolved references fail here. RTLD_LOCAL keeps
    // the library's symbols out of the global scope, so lookups go through this handle.
    void* library = dlopen(artifact.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // errno is saved before dlerror runs, because that call may change it.
        const int savedErrno = errno;
        const char* message = dlerror();
        const std::string text = message ? message : "Unknown dynamic loader error.";
        if (savedErrno == EPERM) throw Error::systemPolicyDenied(text);
        throw Error::libraryOpenFailed(text);
    }
    Module module{};
    const auto symbol = [&](const char* name) {
        void* address = dlsym(library, name);
        // A missing symbol throws before the module is cached, so the next request for this path
        // runs dlopen again.
        if (!address) throw Error::missingEntryPoint(name);
        return address;
    };
    module.create = reinterpret_cast<CreateFunction>(symbol("ORV_Library_Create"));
    module.destroy = reinterpret_cast<DestroyFunction>(symbol("ORV_Library_Destroy"));
    module.call = reinterpret_cast<CallFunction>(symbol("ORV_Library_Call"));
    module.freeString = reinterpret_cast<FreeStringFunction>(symbol("ORV_Library_FreeString"));
    return modules.emplace(key, module).first->second;
}

// Each value becomes an object whose kind names its payload key; for example, the number 3 becomes
// {"kind":"number","number":3}. Arrays become an object of their keyed elements, converted
// recursively, and null carries no payload.
nlohmann::json wireValue(const BasicRuntimeValue& value)
{
    switch (value.kind()) {
    case BasicRuntimeValue::Kind::number: return {{"kind", "number"}, {"number", value.numberPayload()}};
    case BasicRuntimeValue::Kind::string: return {{"kind", "string"}, {"string", value.stringPayload()}};
    case BasicRuntimeValue::Kind::boolean: return {{"kind", "boolean"}, {"boolean", value.booleanPayload()}};
    case BasicRuntimeValue::Kind::array: {
        nlohmann::json elements = nlohmann::json::object();
        for (const auto& [key, element] : value.arrayPayload()) elements[key] = wireValue(element);
        return {{"kind", "array"}, {"elements", std::move(elements)}};
    }
    case BasicRuntimeValue::Kind::null: break;
    }
    return {{"kind", "null"}};
}

// The inverse of wireValue. Nesting deeper than 512 levels is rejected. An array whose elements
// are missing or are not an object decodes as an empty array. Any kind other than the five known
// ones throws invalidBridgeResponse.
BasicRuntimeValue runtimeValue(const nlohmann::json& wire, int depth = 0)
{
    if (!wire.is_object() || depth > 512) throw Error::invalidBridgeResponse("A value is not a JSON object.");
    const auto kind = wire.find("kind");
    if (kind == wire.end() || !kind->is_string()) throw Error::invalidBridgeResponse("A value has no kind.");
    const std::string& name = kind->get_ref<const std::string&>();
    const auto payload = [&](const char* key) { return wire.find(key); };
    if (name == "number") {
        const auto number = payload("number");
        if (number == wire.end() || !number->is_number())
            throw Error::invalidBridgeResponse("A number value was missing its payload.");
        return BasicRuntimeValue::number(number->get<double>());
    }
    if (name == "string") {
        const auto text = payload("string");
        if (text == wire.end() || !text->is_string())
            throw Error::invalidBridgeResponse("A string value was missing its payload.");
        return BasicRuntimeValue::string(text->get<std::string>());
    }
    if (name == "boolean") {
        const auto flag = payload("boolean");
        if (flag == wire.end() || !flag->is_boolean())
            throw Error::invalidBridgeResponse("A Boolean value was missing its payload.");
        return BasicRuntimeValue::boolean(flag->get<bool>());
    }
    if (name == "array") {
        BasicRuntimeValue::Array elements;
        if (const auto found = payload("elements"); found != wire.end() && found->is_object())
            for (const auto& [key, element] : found->items())
                elements.insert_or_assign(key, runtimeValue(element, depth + 1));
        return BasicRuntimeValue::array(std::move(elements));
    }
    if (name == "null") return BasicRuntimeValue::null();
    throw Error::invalidBridgeResponse("Unknown value kind '" + name + "'.");
}

// One provider instance inside a module; every call holds its lock.
class DynamicProvider final : public BasicLibraryRuntimeProvider {
public:
    // A null instance makes the constructor throw. The destructor does not run for a failed
    // constructor, so it only ever destroys a real instance.
    explicit DynamicProvider(const Module& module) : module_(module), instance_(module.create())
    {
        if (!instance_) throw Error::providerCreationFailed();
    }
    ~DynamicProvider() override { module_.destroy(instance_); }

    // Sends one request and reads the reply. The response text belongs to the library and is
    // handed back through freeString before any error is thrown; parse errors are caught into
    // failure for that reason. The reply must be an object with a boolean handled. A string error
    // becomes providerCallFailed even when handled is true.
    nlohmann::json call(const nlohmann::json& request)
    {
        std::lock_guard guard(lock_);
        const std::string text = request.dump();
        char* response = module_.call(instance_, text.c_str());
        if (!response) throw Error::invalidBridgeResponse("The provider returned a null response.");
        nlohmann::json decoded;
        std::string failure;
        try {
            decoded = nlohmann::json::parse(response);
            if (!decoded.is_object() || !decoded.contains("handled") || !decoded["handled"].is_boolean())
                failure = "The response has no \"handled\" flag.";
        } catch (const nlohmann::json::exception& error) {
            failure = error.what();
        }
        module_.freeString(response);
        if (!failure.empty()) throw Error::invalidBridgeResponse(failure);
        if (const auto error = decoded.find("error"); error != decoded.end() && error->is_string())
            throw Error::providerCallFailed(error->get<std::string>());
        return decoded;
    }

    // Asks the instance for its namespace. namespaceName() returns an empty string until this has
    // run; load runs it right after construction.
    void loadNamespace()
    {
        const auto response = call({{"operation", "namespace"}});
        if (response["handled"] != true || !response.contains("value"))
            throw Error::invalidBridgeResponse("The provider did not return a namespace string.");
        const auto value = runtimeValue(response["value"]);
        if (value.kind() != BasicRuntimeValue::Kind::string)
            throw Error::invalidBridgeResponse("The provider did not return a namespace string.");
        namespace_ = value.stringPayload();
    }

    std::string namespaceName() const override { return namespace_; }

    // Arguments go out as an array of wire values. A reply that is not handled, or that carries no
    // value, gives nullopt; transport and provider errors propagate.
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override
    {
        nlohmann::json wire = nlohmann::json::array();
        for (const auto& argument : arguments) wire.push_back(wireValue(argument));
        const auto response = call({{"operation", "invoke"}, {"member", member}, {"arguments", std::move(wire)}});
        if (response["handled"] != true || !response.contains("value")) return std::nullopt;
        return runtimeValue(response["value"]);
    }

    // Unlike invoke and setValue, this swallows every exception, so a failing property read looks
    // the same as an unknown property.
    std::optional<BasicRuntimeValue> value(const std::string& property) override
    {
        try {
            const auto response = call({{"operation", "get"}, {"member", property}});
            if (response["handled"] != true || !response.contains("value")) return std::nullopt;
            return runtimeValue(response["value"]);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Returns only the handled flag. A handled reply that carries an error still throws
    // providerCallFailed from call.
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override
    {
        return call({{"operation", "set"}, {"member", property}, {"value", wireValue(newValue)}})["handled"] == true;
    }

private:
    const Module& module_;
    void* instance_;
    // Recursive, so a thread that is already inside call can lock it again without deadlocking.
    std::recursive_mutex lock_;
    std::string namespace_;
};

} // namespace

// The checks run in this order, with the library opened last: approval, manifest validation,
// metadata presence, platform and architecture, artifact name, identity, then artifact presence.
// Platform, architecture and namespace are compared without case; version and product must match
// exactly.
std::unique_ptr<BasicLibraryRuntimeProvider> BasicSwiftLibraryRuntimeLoader::load(const fs::path& package,
                                                                                  bool approvedForRuntime)
{
    if (!approvedForRuntime) throw Error::runtimeApprovalRequired();
    const auto manifest = BasicSwiftLibraryManifest::load(package);
    manifest.validate();
    const fs::path metadataFile = package / "Artifacts" / "build-metadata.json";
    std::error_code error;
    if (!fs::is_regular_file(metadataFile, error)) throw Error::missingBuildMetadata();
    const auto metadata =
        BasicSwiftLibraryBuildMetadata::decode(BasicBoundedFileReader::read(metadataFile, maximumMetadataBytes));
    const auto lowered = [](const std::string& text) { return BasicUnicode::lowercased(text); };
    if (lowered(metadata.platform) != lowered(std::string(BasicSwiftLibraryBuildMetadata::currentPlatform)))
        throw Error::incompatiblePlatform(std::string(BasicSwiftLibraryBuildMetadata::currentPlatform),
                                          metadata.platform);
    const std::string machine = BasicSwiftLibraryBuildMetadata::machineArchitecture();
    if (lowered(metadata.architecture) != lowered(machine))
        throw Error::incompatibleArchitecture(machine, metadata.architecture);
    const std::string suffix(BasicSwiftLibraryBuildMetadata::libraryFileSuffix);
    // The artifact must be a bare file name with the library suffix. Names such as "../x" or
    // "sub/x" differ from their filename() and are rejected.
    if (metadata.artifact.empty() || fs::path(metadata.artifact).filename().string() != metadata.artifact ||
        !lowered(metadata.artifact).ends_with(suffix))
        throw Error::invalidArtifactName(metadata.artifact);
    // Metadata from a build of another namespace, version or product is treated as if no build
    // existed.
    if (lowered(metadata.namespaceName) != lowered(manifest.namespaceName) || metadata.version != manifest.version ||
        metadata.product != manifest.product)
        throw Error::missingBuildMetadata();
    const fs::path artifact = package / "Artifacts" / metadata.artifact;
    if (!fs::is_regular_file(artifact, error)) throw Error::missingBuildMetadata();
    auto provider = std::make_unique<DynamicProvider>(moduleAt(artifact));
    provider->loadNamespace();
    if (lowered(provider->namespaceName()) != lowered(manifest.namespaceName))
        throw Error::namespaceMismatch(manifest.namespaceName, provider->namespaceName());
    return provider;
}

#pragma once
// PowerPorts: serial devices by path. A device is opened for reading and writing without
// becoming the controlling terminal and without touching its line settings; one descriptor per
// path as the program wrote it. Reads wait in short slices, so a Stop ends a waiting Read.
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"
#include "Core/BasicProviderMembers.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

// Where AvailablePorts looks: device nodes under `deviceRoot`, kept when the kernel's tty class
// under `sysTTYRoot` backs them with a real device.
struct SerialPortRoots {
    std::filesystem::path deviceRoot = "/dev";
    std::filesystem::path sysTTYRoot = "/sys/class/tty";
};

class SerialCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    using Roots = SerialPortRoots;

    explicit SerialCompatibilityProvider(std::shared_ptr<const BasicExecutionCancellation> cancellation = nullptr,
                                         Roots roots = {});
    ~SerialCompatibilityProvider() override;
    SerialCompatibilityProvider(const SerialCompatibilityProvider&) = delete;
    SerialCompatibilityProvider& operator=(const SerialCompatibilityProvider&) = delete;

    std::string namespaceName() const override { return "PowerPorts"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // The largest read of one Read call.
    static constexpr std::size_t readChunkBytes = 4096;

private:
    static const BasicProviderMembers<SerialCompatibilityProvider>& members();
    BasicRuntimeValue availablePorts() const;
    BasicRuntimeValue openPort(const std::vector<BasicRuntimeValue>& arguments);
    BasicRuntimeValue write(const std::string& member, const std::vector<BasicRuntimeValue>& arguments, bool newline);
    BasicRuntimeValue read(const std::vector<BasicRuntimeValue>& arguments);
    BasicRuntimeValue close(const std::vector<BasicRuntimeValue>& arguments);

    struct Port; // an open descriptor, shared with reads that are waiting on it
    std::shared_ptr<const BasicExecutionCancellation> cancellation_;
    Roots roots_;
    std::recursive_mutex lock_;
    std::map<std::string, std::shared_ptr<Port>> handles_;
};

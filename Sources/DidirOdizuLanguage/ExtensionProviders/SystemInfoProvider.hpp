#pragma once
// PowerInformation: computer name, system version, memory figures and display name.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <cstdint>
#include <string_view>

class SystemInfoProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "PowerInformation"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // Free plus inactive memory in bytes; 0 when the counters cannot be read.
    static std::uint64_t availablePhysicalMemory();
    // The same figure from the text of a memory information file ("MemFree:", "Inactive:", in kB).
    static std::uint64_t availablePhysicalMemory(std::string_view meminfo);
};

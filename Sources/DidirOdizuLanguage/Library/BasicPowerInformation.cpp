// PowerInformation: facts about the running computer, asked afresh on every call.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Foundation/BasicPlatformWording.hpp"
#include "Foundation/BasicSystemInformation.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

#include <string>

namespace {

BasicValue compName(BasicRuntime&, const BasicBuiltinCall&)
{
    return BasicValue::text(BasicSystemInformation::hostName());
}

BasicValue osName(BasicRuntime&, const BasicBuiltinCall&)
{
    // Joins the platform's fixed operating-system wording and the version text read at call time,
    // with one space between them.
    return BasicValue::text(std::string(BasicPlatformWording::operatingSystem) + " " +
                            BasicSystemInformation::operatingSystemVersion());
}

BasicValue physicalMem(BasicRuntime&, const BasicBuiltinCall&)
{
    // Gives the total installed memory in bytes, as BasicSystemInformation reports it.
    return BasicValue::number(BasicSystemInformation::physicalMemoryBytes());
}

// Always answers 0; no query for free memory is made.
BasicValue availablePhysicalMem(BasicRuntime&, const BasicBuiltinCall&) { return BasicValue::number(0); }

// Always gives the fixed text "Primary Display", whatever screens are attached.
BasicValue displayName(BasicRuntime&, const BasicBuiltinCall&) { return BasicValue::text("Primary Display"); }

} // namespace

// Each member name maps to one handler, and none of the handlers reads an argument.
void registerPowerInformationBuiltins(BasicBuiltinTable& table)
{
    table.addMember("PowerInformation.CompName", compName);
    table.addMember("PowerInformation.OSName", osName);
    table.addMember("PowerInformation.PhysicalMem", physicalMem);
    table.addMember("PowerInformation.AvailablePhysicalMem", availablePhysicalMem);
    table.addMember("PowerInformation.DisplayName", displayName);
}

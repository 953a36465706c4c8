#include "Run/RuntimeSettings.hpp"

#include "Core/BasicExecutionDefaults.hpp"
#include "Foundation/BasicSettingsStore.hpp"

#include <cmath>
#include <limits>

namespace {

// A stored number becomes an integer setting without undefined behaviour: NaN reads as the
// default, anything else saturates (the interpreter clamps it afterwards).
std::int64_t integerSetting(std::string_view key, std::int64_t fallback)
{
    const double value = BasicSettingsStore::readNumber(key, static_cast<double>(fallback));
    if (std::isnan(value)) {
        return fallback;
    }
    if (value >= 9.2e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -9.2e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

RuntimeSettings::Limits RuntimeSettings::readLimits()
{
    return Limits{
        integerSetting(statementBudgetKey, BasicExecutionDefaults::statementBudget),
        BasicSettingsStore::readNumber(dispatchTimeoutSecondsKey, BasicExecutionDefaults::dispatchTimeoutSeconds),
        integerSetting(subroutineDepthLimitKey, BasicExecutionDefaults::subroutineDepthLimit),
    };
}

bool RuntimeSettings::readEnableRawGIPUSB() { return BasicSettingsStore::readBool(enableRawGIPUSBKey, false); }

void RuntimeSettings::writeStatementBudget(std::int64_t value) { BasicSettingsStore::write(statementBudgetKey, value); }

void RuntimeSettings::writeDispatchTimeoutSeconds(double value)
{
    BasicSettingsStore::write(dispatchTimeoutSecondsKey, value);
}

void RuntimeSettings::writeSubroutineDepthLimit(std::int64_t value)
{
    BasicSettingsStore::write(subroutineDepthLimitKey, value);
}

void RuntimeSettings::writeEnableRawGIPUSB(bool value) { BasicSettingsStore::write(enableRawGIPUSBKey, value); }

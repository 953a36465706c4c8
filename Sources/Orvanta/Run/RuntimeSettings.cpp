/*
 * Reads and writes the runtime settings through the settings store. Numbers are read as doubles,
 * and the two integer limits are turned back into 64-bit integers on every read.
 */
#include "Run/RuntimeSettings.hpp"

#include "Core/BasicExecutionDefaults.hpp"
#include "Foundation/BasicNumberText.hpp"
#include "Foundation/BasicSettingsStore.hpp"

namespace {

// A stored number becomes an integer setting without undefined behaviour: out-of-range values
// saturate (the interpreter clamps them afterwards).
std::int64_t integerSetting(std::string_view key, std::int64_t fallback)
{
    // The default is passed to readNumber as a double. A stored value too large for an int64, such
    // as 1e30, becomes the largest int64 value instead of an overflowing cast.
    return BasicNumberText::saturatingInt64(BasicSettingsStore::readNumber(key, static_cast<double>(fallback)));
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

#pragma once
// LDDateTime: dates as day numbers counted from an epoch, parsed from and shown as texts in
// the user's locale and time zone.
#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class DateTimeCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    // Argument failures: DateTimeProviderError, "DateTime.<member> ...".
    static const BasicArgumentForm argumentForm;

    // 1900-01-01 00:00:00 UTC in seconds from the Unix epoch.
    static constexpr double defaultEpoch = -2'208'988'800.0;

    explicit DateTimeCompatibilityProvider(double epochSeconds = defaultEpoch) : epoch_(epochSeconds) { }

    std::string namespaceName() const override { return "LDDateTime"; }
    double epoch() const { return epoch_; }

    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;

    // Seconds from the Unix epoch of a date text (a day number, ISO 8601 internet date-time,
    // the locale's short date and medium time, or one of a few fixed patterns); throws
    // DateTimeProviderError when none reads it.
    double parseDate(const std::string& text) const;
    // Short date and medium time in the user's locale and time zone.
    static std::string displayText(double unixSeconds);

private:
    friend struct DateTimeMemberRows;

    double days(double unixSeconds) const { return (unixSeconds - epoch_) / 86'400.0; }
    double seconds(double dayNumber) const { return epoch_ + dayNumber * 86'400.0; }
    // A reader of one calendar field (a UCalendarDateFields); nothing when the calendar cannot tell.
    using CalendarField = std::function<std::optional<std::int32_t>(int which)>;
    // What `read` makes of the calendar set to the day number, in the user's time zone and
    // locale; 0 when no calendar can be made.
    BasicRuntimeValue component(double dayNumber, BasicRuntimeValue (*read)(const CalendarField& field)) const;
    double oaDate(const std::string& member, const std::vector<BasicRuntimeValue>& arguments) const;

    double epoch_;
};

#pragma once
// PowerDate: the UTC and local clock as texts and a millisecond tick count since start-up.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <ctime>
#include <string>

class DateTimeClockProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "PowerDate"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // "HH:mm:ss" of the given moment in UTC.
    static std::string gmtText(std::time_t moment);
    // The local time of the given moment in the user's locale, medium time style, no date.
    static std::string localTimeText(std::time_t moment);
};

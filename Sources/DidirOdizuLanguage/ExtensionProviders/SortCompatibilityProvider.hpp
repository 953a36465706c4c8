#pragma once
// LDSort: array sorting by index or by value, with a case-sensitivity switch.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <mutex>
#include <string>

class SortCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "LDSort"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override;

    bool isCaseSensitive() const;
    void setCaseSensitive(bool on);

    // The values of `values` under keys "1", "2", ... in ascending order of their text forms.
    static BasicRuntimeValue::Array byValue(const BasicRuntimeValue::Array& values, bool caseSensitive);
    // Code-point comparison in which runs of ASCII digits compare by numeric value.
    static int literalNumericCompare(const std::string& a, const std::string& b);

private:
    mutable std::mutex lock_;
    bool isCaseSensitive_ = false;
};

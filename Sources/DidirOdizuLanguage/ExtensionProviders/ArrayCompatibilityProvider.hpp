#pragma once
// LDArray: named arrays kept for the program for the length of one run, addressed by
// identifiers "LDArray1", "LDArray2", ...; they can be saved to and loaded from JSON files.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

class ArrayCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    explicit ArrayCompatibilityProvider(std::filesystem::path workingDirectory);

    std::string namespaceName() const override { return "LDArray"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();

    // A value of a saved file: "n:", "b:", "z:" or any other "<c>:" prefix, else the whole text.
    static BasicRuntimeValue decode(const std::string& text);
    // The saved-file text of a value.
    static std::string encode(const BasicRuntimeValue& value);
    // The whole saved file of an array: compact JSON, keys in order, slashes escaped.
    static std::string encodeFile(const BasicRuntimeValue::Array& array);

private:
    using Store = std::map<std::string, BasicRuntimeValue::Array>;

    friend struct ArrayMemberRows;

    std::string nextIdentifier();
    BasicRuntimeValue::Array* find(const std::string& identifier);
    BasicRuntimeValue save(const std::string& identifier, const std::string& path);
    BasicRuntimeValue load(const std::string& identifier, const std::string& path);

    std::filesystem::path workingDirectory_;
    std::recursive_mutex lock_;
    Store arrays_;
    std::int64_t nextID_ = 1;
};

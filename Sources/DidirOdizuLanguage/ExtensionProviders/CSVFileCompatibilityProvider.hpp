#pragma once
// LDFile: comma-separated tables, files as arrays of lines, line counts and file times.
#include "Core/BasicLibraryRuntimeProvider.hpp"

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CSVFileCompatibilityProvider : public BasicLibraryRuntimeProvider {
public:
    using Table = std::vector<std::vector<std::string>>;

    // Most cells a transposed table may have: padding short records to the widest one grows with
    // the product of the two, so a few kilobytes of commas and line breaks could fill the memory.
    static constexpr std::size_t maximumTransposedCells = 1'000'000;

    explicit CSVFileCompatibilityProvider(std::filesystem::path workingDirectory, std::string placeholder = "")
        : workingDirectory_(std::move(workingDirectory)), csvPlaceholder_(std::move(placeholder))
    {
    }

    std::string namespaceName() const override { return "LDFile"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override;

    // Records of comma-separated fields; quoted fields may hold commas, quotes and line breaks.
    static Table parseCSV(const std::string& text);
    // Rows joined with line feeds, no final line break; cells quoted where they need it.
    static std::string formatCSV(const BasicRuntimeValue::Array& rows);
    // Pieces between line-break characters, a final empty piece dropped.
    static std::vector<std::string> splitLines(const std::string& text);

private:
    friend struct CSVFileMemberRows;

    std::filesystem::path resolvedPath(const std::string& member,
                                       const std::vector<BasicRuntimeValue>& arguments) const;
    BasicRuntimeValue tableValue(const Table& table) const;

    std::filesystem::path workingDirectory_;
    mutable std::mutex lock_;
    std::string csvPlaceholder_;
};

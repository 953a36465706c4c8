// The review records of a native package's dependencies.
#include <gtest/gtest.h>

#include "Packages/BasicSwiftPackageDependencyInspection.hpp"

#include <nlohmann/json.hpp>

namespace Classification = BasicSwiftPackageDependencyClassificationText;

// Every classification survives a round trip through its raw text, and only bundledORV leaves host
// linking unblocked.
TEST(DependencyInspectionRecordTests, ClassificationsAndRawValues)
{
    using enum BasicSwiftPackageDependencyClassification;
    for (auto classification : {bundledORV, external, unresolved}) {
        EXPECT_EQ(Classification::fromRawValue(Classification::rawValue(classification)), classification);
        EXPECT_EQ(Classification::blocksHostLink(classification), classification != bundledORV);
    }
    // Raw values are case-sensitive: "External" is not "external".
    EXPECT_FALSE(Classification::fromRawValue("External"));
}

TEST(DependencyInspectionRecordTests, IdentityAndJSON)
{
    BasicSwiftPackageDependencyInspection record{"SwiftMath", "path: ../Modules/SwiftMath", std::nullopt,
                                                 BasicSwiftPackageDependencyClassification::external, "Outside."};
    // id() lowercases the name and joins it to the source location with "|".
    EXPECT_EQ(record.id(), "swiftmath|path: ../Modules/SwiftMath");
    nlohmann::json json = record.toJSON();
    // A missing resolvedURL is left out of the JSON rather than written as null.
    EXPECT_FALSE(json.contains("resolvedURL"));
    EXPECT_EQ(json.at("classification"), "external");
    EXPECT_EQ(BasicSwiftPackageDependencyInspection::fromJSON(json), record);

    record.resolvedURL = BasicSwiftPackageDependencyInspection::fileURL("/work/My Modules/Swift%Math");
    json = record.toJSON();
    // fileURL percent-encodes the space as %20 and the percent sign as %25.
    EXPECT_EQ(json.at("resolvedURL"), "file:///work/My%20Modules/Swift%25Math");
    // Unknown keys are ignored when reading.
    json["unknown"] = 3;
    EXPECT_EQ(BasicSwiftPackageDependencyInspection::fromJSON(json), record);

    json["classification"] = "External";
    // A classification in the wrong case, like a missing one, throws a JSON exception.
    EXPECT_THROW(BasicSwiftPackageDependencyInspection::fromJSON(json), nlohmann::json::exception);
    json.erase("classification");
    EXPECT_THROW(BasicSwiftPackageDependencyInspection::fromJSON(json), nlohmann::json::exception);
}

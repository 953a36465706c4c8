// The member rows of a provider: case-insensitive names, listing, and refusal of twins.
#include "ExtensionProviders/ProviderMemberTable.hpp"

#include <gtest/gtest.h>

namespace {

using Table = ProviderMemberTable<int>;

TEST(ProviderMemberTable, NamesAreLowerCasedOnceAndListedInOrder)
{
    const Table table = {{"GetValue", 1}, {"ÄRGER", 2}, {"add", 3}};
    ASSERT_NE(table.find("getvalue"), nullptr);
    EXPECT_EQ(*table.find("getvalue"), 1);
    EXPECT_EQ(*table.find("ärger"), 2);
    // Look-ups take the lower-cased form; the table does not fold a second time.
    EXPECT_EQ(table.find("GetValue"), nullptr);
    EXPECT_EQ(table.find("missing"), nullptr);
    EXPECT_EQ(table.names(), (std::vector<std::string>{"add", "getvalue", "ärger"}));
}

TEST(ProviderMemberTable, ANameRegisteredTwiceInAnyCaseIsRefused)
{
    try {
        const Table table = {{"Sort", 1}, {"SORT", 2}};
        FAIL() << "a twin was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Provider member registered twice: sort");
    }
}

} // namespace

// Member rows: case-insensitive names, listing, and refusal of twins.
#include "Foundation/BasicMemberTable.hpp"

#include <gtest/gtest.h>

namespace {

using Table = BasicMemberTable<int>;

TEST(BasicMemberTable, NamesAreLowerCasedOnceAndListedInOrder)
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

TEST(BasicMemberTable, ANameRegisteredTwiceInAnyCaseIsRefused)
{
    try {
        const Table table = {{"Sort", 1}, {"SORT", 2}};
        FAIL() << "a twin was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Member registered twice: sort");
    }
}

} // namespace

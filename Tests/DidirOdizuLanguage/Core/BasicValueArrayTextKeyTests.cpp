// The table of text keys: many keys, removals mixed with insertions, and the orders it keeps.
#include "Core/BasicValue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives distinct text keys "k0", "k1", and so on.
std::string keyOf(int n) { return "k" + std::to_string(n); }

// Collects keys in the order forEach visits them, which these tests expect to be insertion order.
std::vector<std::string> keysInVisitOrder(const BasicValueArray& array)
{
    std::vector<std::string> keys;
    array.forEach([&](const BasicValueArrayKey& key, const BasicValue&) { keys.push_back(key.toText()); });
    return keys;
}

TEST(BasicValueArrayTextKeys, ManyKeysWrittenRemovedAndWrittenAgainAreAllFound)
{
    BasicValueArray array;
    // Enough keys that the entries and the index take the large-page allocations.
    constexpr int count = 200000;
    // Every key is new, so the size must grow by one per call.
    for (int n = 0; n < count; ++n) array.set(keyOf(n), BasicValue::number(n));
    ASSERT_EQ(array.size(), static_cast<std::size_t>(count));
    // Remove every key but each seventh, so the table compacts itself on the way.
    for (int n = 0; n < count; ++n)
        if (n % 7 != 0) {
            // Each removal must find its key, even while the table compacts between calls.
            ASSERT_TRUE(array.remove(keyOf(n))) << n;
        }
    // Key 1 was removed in the loop, so a second removal reports false.
    EXPECT_FALSE(array.remove(keyOf(1)));
    // Multiples of 7 in 0..199999 number (200000 + 6) / 7 = 28572.
    EXPECT_EQ(array.size(), static_cast<std::size_t>((count + 6) / 7));
    for (int n = 0; n < count; ++n) {
        const BasicValue* found = array.find(keyOf(n));
        if (n % 7 == 0) {
            ASSERT_NE(found, nullptr) << n;
            EXPECT_EQ(found->numberPayload(), n);
        } else {
            EXPECT_EQ(found, nullptr) << n;
        }
    }
    // Every even key is written again with -n: n = 14 is overwritten to -14, n = 21 keeps 21, n =
    // 4 comes back as -4, and n = 3 stays absent.
    for (int n = 0; n < count; n += 2) array.set(keyOf(n), BasicValue::number(-n));
    for (int n = 0; n < count; ++n) {
        const BasicValue* found = array.find(keyOf(n));
        const bool present = n % 2 == 0 || n % 7 == 0;
        ASSERT_EQ(found != nullptr, present) << n;
        if (present) {
            EXPECT_EQ(found->numberPayload(), n % 2 == 0 ? -n : n) << n;
        }
    }
}

TEST(BasicValueArrayTextKeys, KeysAreVisitedInInsertionOrderAndTheArrayTextStaysSorted)
{
    BasicValueArray array;
    for (const char* key : {"pear", "Apple", "fig", "banana", "cherry"})
        array.set(std::string_view(key), BasicValue::number(1));
    // Removing "fig" and writing it again puts it at the end of the visit order, after "date".
    array.remove(std::string_view("fig"));
    array.set(std::string_view("date"), BasicValue::number(2));
    array.set(std::string_view("fig"), BasicValue::number(3));
    EXPECT_EQ(keysInVisitOrder(array), (std::vector<std::string>{"pear", "Apple", "banana", "cherry", "date", "fig"}));
    // The array text ignores insertion order and lists the keys sorted.
    EXPECT_EQ(BasicValue::didirOdizuArrayString(array), "Apple=1;banana=1;cherry=1;date=2;fig=3;pear=1;");
}

TEST(BasicValueArrayTextKeys, EmptyAndCanonicallyEquivalentKeysAreOneKeyEach)
{
    BasicValueArray array;
    array.set(std::string_view(""), BasicValue::text("empty"));
    // Writing the composed spelling after the decomposed one updates that entry's value but keeps
    // its first spelling.
    array.set(std::string_view("Cafe\xCC\x81"), BasicValue::number(1)); // decomposed é
    array.set(std::string_view("Caf\xC3\xA9"), BasicValue::number(2)); // composed é
    EXPECT_EQ(array.size(), 2u);
    // The empty key is an ordinary key with its own entry.
    ASSERT_NE(array.find(std::string_view("")), nullptr);
    EXPECT_EQ(array.find(std::string_view(""))->textPayload(), "empty");
    EXPECT_EQ(array.find(std::string_view("Caf\xC3\xA9"))->numberPayload(), 2);
    EXPECT_EQ(keysInVisitOrder(array), (std::vector<std::string>{"", "Cafe\xCC\x81"}));
    EXPECT_TRUE(array.remove(std::string_view("Caf\xC3\xA9")));
    // Removing by one spelling removes the entry stored under the other.
    EXPECT_EQ(array.find(std::string_view("Cafe\xCC\x81")), nullptr);
    EXPECT_TRUE(array.remove(std::string_view("")));
    EXPECT_TRUE(array.empty());
    // Once the table is empty, a new key is the only one visited, so removed entries leave nothing
    // behind.
    array.set(std::string_view("again"), BasicValue::number(4));
    EXPECT_EQ(keysInVisitOrder(array), (std::vector<std::string>{"again"}));
}

TEST(BasicValueArrayTextKeys, SpellingsOutliveTheCompactionOfTheTable)
{
    // Keys long enough to be kept outside their entry, among short ones, two of them spelled
    // in decomposed form; removing most keys compacts the table.
    const std::string longPrefix = "a key longer than the inline text of an entry ";
    BasicValueArray array;
    array.set(std::string_view("Cafe\xCC\x81"), BasicValue::number(-1));
    // Odd n get the long prefix, so short and long keys alternate.
    for (int n = 0; n < 200; ++n) array.set((n % 2 ? longPrefix : "") + keyOf(n), BasicValue::number(n));
    array.set(longPrefix + "Cafe\xCC\x81", BasicValue::number(-2));
    for (int n = 0; n < 200; ++n)
        if (n % 50 != 1) {
            ASSERT_TRUE(array.remove((n % 2 ? longPrefix : "") + keyOf(n))) << n;
        }
    // Only n = 1, 51, 101 and 151 survive, all odd and so all long keys, between the two
    // decomposed keys written first and last.
    EXPECT_EQ(keysInVisitOrder(array),
              (std::vector<std::string>{"Cafe\xCC\x81", longPrefix + "k1", longPrefix + "k51", longPrefix + "k101",
                                        longPrefix + "k151", longPrefix + "Cafe\xCC\x81"}));
    // Lookups by the composed spelling must still reach entries stored under the decomposed one
    // after compaction.
    EXPECT_EQ(array.find(std::string_view("Caf\xC3\xA9"))->numberPayload(), -1);
    EXPECT_EQ(array.find(longPrefix + "Caf\xC3\xA9")->numberPayload(), -2);
    EXPECT_EQ(array.find(longPrefix + "k151")->numberPayload(), 151);
}

TEST(BasicValueArrayTextKeys, ACopyKeepsItsKeysWhenTheOriginalChanges)
{
    BasicValue original = BasicValue::emptyArray();
    for (int n = 0; n < 100; ++n) original.mutableArray().set(keyOf(n), BasicValue::number(n));
    const BasicValue copy = original;
    // Removes the 34 multiples of 3 from 0 to 99, including 99. Adding "new" then leaves 100 - 34
    // + 1 = 67 keys in original.
    for (int n = 0; n < 100; n += 3) original.mutableArray().remove(keyOf(n));
    original.mutableArray().set(std::string_view("new"), BasicValue::number(0));
    EXPECT_EQ(copy.arrayPayload().size(), 100u);
    EXPECT_EQ(copy.arrayPayload().find(keyOf(99))->numberPayload(), 99);
    EXPECT_EQ(copy.arrayPayload().find(std::string_view("new")), nullptr);
    EXPECT_EQ(original.arrayPayload().find(keyOf(99)), nullptr);
    EXPECT_EQ(original.arrayPayload().size(), 100u - 34u + 1u);
}

} // namespace

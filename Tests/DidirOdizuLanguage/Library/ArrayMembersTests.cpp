/*
 * Exercises the BasicArrayMembers functions, each taking its arguments as a vector of BasicValue.
 * Tests build arrays through makeMutableArray and set, then probe them. Indices and values match
 * by their text form. Keys compare case-sensitively but treat canonically equivalent Unicode as
 * equal. indexOfValue returns the smallest matching key in code point order. A non-array first
 * argument, or missing arguments, give false, zero, null, an empty text or an empty array instead
 * of an error.
 */
#include "Library/BasicArrayMembers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<BasicValue>;

BasicValue number(double value) { return BasicValue::number(value); }
BasicValue text(const char* value) { return BasicValue::text(value); }

// A default BasicValue becomes an array on its first store, which sampleArray relies on.
void store(BasicValue& array, const BasicValue& index, BasicValue element)
{
    array.makeMutableArray().set(index, std::move(element));
}

// a[1] = 10, a[2] = "x"
BasicValue sampleArray()
{
    BasicValue a;
    store(a, number(1), number(10));
    store(a, number(2), text("x"));
    return a;
}

TEST(ArrayMembersTests, InspectionMembersOnAnArray)
{
    const BasicValue a = sampleArray();
    EXPECT_TRUE(BasicArrayMembers::isArray(Arguments{a}));
    // Two entries, one per stored index.
    EXPECT_EQ(BasicArrayMembers::itemCount(Arguments{a}), 2);
    struct Case {
        BasicValue probe;
        bool index;
        bool value;
    };
    // Probes show matching by text: text "1" finds numeric index 1, and text "10" finds numeric
    // value 10. Meanwhile 1.5, True and null match nothing, and "X" misses the value "x".
    const Case cases[] = {
        {number(1), true, false},           {text("1"), true, false},
        {number(2), true, false},           {number(10), false, true},
        {text("10"), false, true},          {text("x"), false, true},
        {number(3), false, false},          {text("X"), false, false},
        {number(1.5), false, false},        {BasicValue::boolean(true), false, false},
        {BasicValue::null(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BasicArrayMembers::containsIndex(Arguments{a, c.probe}), c.index) << c.probe.stringValue();
        EXPECT_EQ(BasicArrayMembers::containsValue(Arguments{a, c.probe}), c.value) << c.probe.stringValue();
    }
    EXPECT_EQ(BasicArrayMembers::value(Arguments{a, number(1)}).stringValue(), "10");
    // Text "2" finds the numeric key 2, and the stored text comes back unchanged.
    EXPECT_TRUE(BasicArrayMembers::value(Arguments{a, text("2")}).isText());
    EXPECT_TRUE(BasicArrayMembers::value(Arguments{a, number(3)}).isNull());
}

TEST(ArrayMembersTests, NonArraysAndMissingArgumentsGiveNeutralResults)
{
    const BasicValue notArrays[] = {number(5), text("a"), BasicValue::boolean(true), BasicValue::null()};
    for (const auto& v : notArrays) {
        EXPECT_FALSE(BasicArrayMembers::isArray(Arguments{v}));
        EXPECT_EQ(BasicArrayMembers::itemCount(Arguments{v}), 0);
        EXPECT_FALSE(BasicArrayMembers::containsIndex(Arguments{v, number(1)}));
        EXPECT_FALSE(BasicArrayMembers::containsValue(Arguments{v, v}));
        EXPECT_TRUE(BasicArrayMembers::value(Arguments{v, number(1)}).isNull());
        // indexOfValue answers with an empty text, not null, when nothing is found.
        EXPECT_EQ(BasicArrayMembers::indexOfValue(Arguments{v, v}), "");
        const BasicValue indices = BasicArrayMembers::allIndices(Arguments{v});
        ASSERT_TRUE(indices.isArray());
        EXPECT_TRUE(indices.arrayPayload().empty());
    }
    const BasicValue a = sampleArray();
    EXPECT_FALSE(BasicArrayMembers::isArray(Arguments{}));
    EXPECT_EQ(BasicArrayMembers::itemCount(Arguments{}), 0);
    // The array is given but the probe argument is missing; each lookup still returns its neutral
    // result.
    EXPECT_FALSE(BasicArrayMembers::containsIndex(Arguments{a}));
    EXPECT_FALSE(BasicArrayMembers::containsValue(Arguments{a}));
    EXPECT_TRUE(BasicArrayMembers::value(Arguments{a}).isNull());
    EXPECT_EQ(BasicArrayMembers::indexOfValue(Arguments{a}), "");
    EXPECT_TRUE(BasicArrayMembers::allIndices(Arguments{}).isArray());
}

TEST(ArrayMembersTests, KeysAreCaseSensitiveAndCanonicallyEquivalent)
{
    BasicValue a;
    store(a, text("Name"), text("v"));
    store(a, text("caf\u00E9"), text("w"));
    EXPECT_TRUE(BasicArrayMembers::containsIndex(Arguments{a, text("Name")}));
    // Keys are neither case-folded nor trimmed, so "name" and "Name " both miss "Name".
    EXPECT_FALSE(BasicArrayMembers::containsIndex(Arguments{a, text("name")}));
    EXPECT_FALSE(BasicArrayMembers::containsIndex(Arguments{a, text("Name ")}));
    // Precomposed "café" and e plus a combining accent are canonically equivalent, so the
    // decomposed probe finds the key.
    EXPECT_TRUE(BasicArrayMembers::containsIndex(Arguments{a, text("cafe\u0301")}));
    EXPECT_TRUE(BasicArrayMembers::containsValue(Arguments{a, text("v")}));
    EXPECT_FALSE(BasicArrayMembers::containsValue(Arguments{a, text("V")}));
}

TEST(ArrayMembersTests, IndexOfValueReturnsTheSmallestKeyInCodePointOrder)
{
    struct Case {
        std::vector<std::pair<const char*, BasicValue>> entries;
        BasicValue searched;
        std::string expected;
    };
    // Worked orders: "10" sorts before "2" because '1' precedes '2'. "B" precedes "a" and "b"
    // since upper-case letters have lower code points. '-' precedes '1', so "-1" wins. Values also
    // compare by text: True matches "True", null matches "", and 0.5 matches "0.5".
    const std::vector<Case> cases = {
        {{{"2", number(5)}, {"10", number(5)}}, number(5), "10"}, // "10" < "2" as text
        {{{"b", text("x")}, {"B", text("x")}, {"a", text("x")}}, text("x"), "B"},
        {{{"k", number(1)}, {"j", BasicValue::boolean(true)}}, text("True"), "j"},
        {{{"k", number(1)}, {"j", BasicValue::null()}}, text(""), "j"},
        {{{"k", number(0.5)}}, text("0.5"), "k"},
        {{{"k", number(5)}}, number(6), ""},
        {{{"-1", number(5)}, {"1", number(5)}}, number(5), "-1"},
    };
    for (const auto& c : cases) {
        BasicValue a;
        for (const auto& [key, element] : c.entries) store(a, text(key), element);
        EXPECT_EQ(BasicArrayMembers::indexOfValue(Arguments{a, c.searched}), c.expected) << a.stringValue();
    }
    // A non-array first argument finds nothing, even when it equals the searched value.
    EXPECT_EQ(BasicArrayMembers::indexOfValue(Arguments{number(5), number(5)}), "");
}

TEST(ArrayMembersTests, NestedArraysCompareByTheirArrayText)
{
    BasicValue inner;
    store(inner, number(1), text("a"));
    BasicValue outer;
    store(outer, text("k"), inner);
    // The inner array's text is "1=a;", and containsValue compares against that text.
    EXPECT_TRUE(BasicArrayMembers::containsValue(Arguments{outer, text("1=a;")}));
    // Searching with the inner array itself matches through the same text.
    EXPECT_EQ(BasicArrayMembers::indexOfValue(Arguments{outer, inner}), "k");
}

TEST(ArrayMembersTests, AllIndicesMapsEveryKeyToItsText)
{
    BasicValue a;
    store(a, text("a"), number(1));
    store(a, text("b"), number(2));
    store(a, number(7), number(3));
    const BasicValue indices = BasicArrayMembers::allIndices(Arguments{a});
    // Keys come out in code point order, "7" before the letters, and each maps to its own key.
    EXPECT_EQ(indices.stringValue(), "7=7;a=a;b=b;");
    const BasicValue* seven = indices.arrayPayload().find("7");
    ASSERT_NE(seven, nullptr);
    // The numeric key 7 becomes the text "7", not a number.
    EXPECT_TRUE(seven->isText());
}

} // namespace

/*
 * Checks BasicRuntimeValue, the value form passed to and from libraries, both on its own and
 * against BasicValue. Each table-driven test builds values through the static factories and
 * compares stringValue, numberValue, operator== or a conversion result with an expected column.
 * The conversion tests go from BasicRuntimeValue to BasicValue and back. They therefore depend on
 * both constructors and on BasicValue::toRuntimeValue keeping every kind and every key spelling.
 * The last test pins the depth at which either direction throws BasicValueNestingError.
 */
#include "Core/BasicRuntimeValue.hpp"
#include "Core/BasicValue.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using RV = BasicRuntimeValue;
// NaN shows that payload equality never treats NaN as equal to itself, unlike
// BasicValue::operatorEquals.
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(BasicRuntimeValueForms, TextAndNumberFormsForProviders)
{
    // Each row pairs a value with its expected text form and its number form; std::nullopt means
    // no number form, as for a text with a leading space, an array or null.
    const struct {
        RV value;
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {RV::number(0.1 + 0.2), "0.30000000000000004", 0.1 + 0.2},
        {RV::number(-0.0), "0", -0.0},
        {RV::string("12"), "12", 12},
        {RV::string(" 12"), " 12", std::nullopt},
        {RV::string("0x1A"), "0x1A", 26},
        {RV::boolean(true), "True", 1},
        {RV::boolean(false), "False", 0},
        {RV::array({{"1", RV::string("a")}}), "[Array]", std::nullopt},
        {RV::null(), "", std::nullopt},
    };
    // The text is streamed with the number check so a failing row can be told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.stringValue(), c.text);
        EXPECT_EQ(c.value.numberValue(), c.number) << c.text;
    }
}

TEST(BasicRuntimeValueEquality, SameCaseAndEqualPayloads)
{
    // The two spellings are canonically equivalent but differ byte for byte, so string and key
    // equality must not compare raw bytes.
    const std::string composed = "caf\xc3\xa9";
    const std::string decomposed = "cafe\xcc\x81";
    // Equality needs the same kind and equal payloads: number 1 differs from string "1" and from
    // true, null differs from the empty string, and case still counts. Arrays compare key by key
    // and value by value, deeply, so a differing size or nested key makes them unequal.
    const struct {
        RV left;
        RV right;
        bool equal;
    } cases[] = {
        {RV::number(nan), RV::number(nan), false},
        {RV::number(0.0), RV::number(-0.0), true},
        {RV::number(1), RV::string("1"), false},
        {RV::number(1), RV::boolean(true), false},
        {RV::string(composed), RV::string(decomposed), true},
        {RV::string("a"), RV::string("A"), false},
        {RV::null(), RV::null(), true},
        {RV::null(), RV::string(""), false},
        {RV::array({}), RV::array({}), true},
        {RV::array({{composed, RV::number(1)}}), RV::array({{decomposed, RV::number(1)}}), true},
        {RV::array({{"1", RV::number(1)}}), RV::array({{"1", RV::string("1")}}), false},
        {RV::array({{"1", RV::number(1)}}), RV::array({{"1", RV::number(1)}, {"2", RV::null()}}), false},
        {RV::array({{"k", RV::array({{"x", RV::null()}})}}), RV::array({{"k", RV::array({{"x", RV::null()}})}}), true},
        {RV::array({{"k", RV::array({{"x", RV::null()}})}}), RV::array({{"k", RV::array({{"y", RV::null()}})}}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.left.stringValue() << " / " << c.right.stringValue();
        // Checked in both orders so equality is shown to be symmetric.
        EXPECT_EQ(c.right == c.left, c.equal);
    }
}

TEST(BasicRuntimeValueConversion, RoundTripKeepsEveryCaseAndKey)
{
    // Keys "1", "+1" and "01" share an integer value yet must stay three entries; the empty key
    // and a nested empty array must survive too.
    const RV original = RV::array({
        {"1", RV::number(1.5)},
        {"+1", RV::string("plus")},
        {"01", RV::boolean(false)},
        {"name", RV::null()},
        {"-7", RV::array({{"inner", RV::string("x")}, {"2", RV::array({})}})},
        {"", RV::string("empty key")},
    });
    const BasicValue interpreted(original);
    ASSERT_TRUE(interpreted.isArray());
    EXPECT_EQ(interpreted.arrayPayload().size(), 6u);
    EXPECT_TRUE(interpreted.element(BasicValue::number(1))->isNumber());
    EXPECT_TRUE(interpreted.element(BasicValue::text("name"))->isNull());
    const std::string text = interpreted.stringValue();
    // Integer-valued keys are written first in numeric order, so "-7" leads. Its inner array
    // writes "2=" with the empty array's empty text, then "inner=x;", then the closing ";". Among
    // the other keys the empty key sorts before "name".
    EXPECT_EQ(text.rfind("-7=2=;inner=x;;", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - std::string(";=empty key;name=;").size()), ";=empty key;name=;") << text;

    const RV back(interpreted);
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.arrayPayload().size(), 6u);
    // Both conversion paths, the constructor and toRuntimeValue, must agree with the original.
    EXPECT_EQ(interpreted.toRuntimeValue(), original);
}

TEST(BasicRuntimeValueConversion, ScalarsMapCaseToCase)
{
    for (const RV& value :
         {RV::number(-2.5), RV::string("t\xc3\xa9xt long enough for the heap"), RV::boolean(true), RV::null()}) {
        const BasicValue interpreted(value);
        EXPECT_EQ(RV(interpreted), value);
        // Comparing through int requires the two kind enumerations to number their cases alike.
        EXPECT_EQ(static_cast<int>(interpreted.kind()), static_cast<int>(value.kind()));
    }
}

TEST(BasicRuntimeValueConversion, CopiesAreIndependent)
{
    RV original = RV::array({{"a", RV::array({{"b", RV::number(1)}})}});
    RV copy = original;
    // Replacing the copy must leave the nested array reached through original untouched.
    copy = RV::array({{"a", RV::number(2)}});
    EXPECT_EQ(original.arrayPayload().at("a").arrayPayload().at("b"), RV::number(1));
    // arrayPayload on a non-array yields an empty array rather than failing.
    EXPECT_TRUE(RV::number(3).arrayPayload().empty());
}

TEST(BasicRuntimeValueConversion, TooDeepArraysAreRefusedInBothDirections)
{
    RV deep = RV::string("bottom");
    // The loop runs maximumConversionDepth + 1 times, one level past the limit, so converting to
    // BasicValue throws.
    for (int level = 0; level <= BasicValue::maximumConversionDepth; ++level) deep = RV::array({{"1", deep}});
    EXPECT_THROW(BasicValue{deep}, BasicValueNestingError);

    RV fits = RV::string("bottom");
    // With exactly maximumConversionDepth levels the conversion succeeds and round-trips.
    for (int level = 0; level < BasicValue::maximumConversionDepth; ++level) fits = RV::array({{"1", fits}});
    const BasicValue converted(fits);
    EXPECT_EQ(RV(converted), fits);

    BasicValue tooDeep = converted;
    // Wrapping the converted value in one more array makes it one level too deep for the way back.
    tooDeep = BasicValue::array([&] {
        BasicValueArray elements;
        elements.setInteger(1, converted);
        return elements;
    }());
    try {
        (void)RV(tooDeep);
        FAIL() << "expected a nesting error";
    } catch (const BasicValueNestingError& error) {
        // The message text is checked exactly, so it is part of what callers see.
        EXPECT_STREQ(error.what(), "Arrays nested more than 256 levels deep cannot be passed to or from a library.");
    }
}

} // namespace

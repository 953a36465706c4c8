/*
 * Tests the JSON wire form of library RPC values, in both directions. A runtime value is wrapped
 * as a wire value, encoded to text, decoded back, and checked again when runtimeValue() validates
 * it and converts it back. Decoding errors come out as BasicJSONCodingError, while payloads that
 * do not fit their kind, and oversized element maps, come out as BasicLibraryRPCError. The tests
 * also cover encoding failures for non-finite numbers, limits on nesting depth, argument lists
 * checked against maximumPayloadBytes, and the wording and equality of the error values.
 */
#include "Packages/BasicJSONCodingError.hpp"
#include "Packages/BasicLibraryRPCValue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Kind = BasicLibraryRPCValue::Kind;

// Calls runtimeValue() only for its validation and returns the description of the
// BasicLibraryRPCError it throws, or "(no error)" when conversion succeeds; an exception of any
// other type escapes and fails the test.
std::string rpcMessage(const BasicLibraryRPCValue& value)
{
    try {
        value.runtimeValue();
    } catch (const BasicLibraryRPCError& error) {
        return error.errorDescription();
    }
    return "(no error)";
}

// Builds count number entries keyed by the decimal text of 1 through count, each holding its own
// key's value, so numbers(3) gives "1":1, "2":2 and "3":3, and numbers(0) gives an empty map.
BasicLibraryRPCValue::Elements numbers(std::size_t count)
{
    BasicLibraryRPCValue::Elements entries;
    for (std::size_t i = 1; i <= count; ++i)
        entries.emplace_hint(entries.end(), std::to_string(i), BasicLibraryRPCValue(Kind::number, double(i)));
    return entries;
}

// Covers an empty array, an empty key holding an empty string, an escaped quote with non-ASCII
// text, a negative fraction and numbers near both ends of the double range, so that text escaping
// and number precision both have to survive the trip.
TEST(LibraryRPCValueTests, RuntimeValuesSurviveTheRoundTripThroughJSON)
{
    BasicRuntimeValue::Array inner{{"x", BasicRuntimeValue::number(-0.25)}, {"", BasicRuntimeValue::string("")}};
    BasicRuntimeValue::Array outer{{"1", BasicRuntimeValue::number(5)},
                                   {"name", BasicRuntimeValue::string("te\"xt ✓")},
                                   {"flag", BasicRuntimeValue::boolean(false)},
                                   {"nothing", BasicRuntimeValue::null()},
                                   {"nested", BasicRuntimeValue::array(inner)},
                                   {"tiny", BasicRuntimeValue::number(5e-324)},
                                   {"big", BasicRuntimeValue::number(1.7976931348623157e308)}};
    const BasicRuntimeValue cases[] = {BasicRuntimeValue::number(3.141592653589793),
                                       BasicRuntimeValue::string("héllo"),
                                       BasicRuntimeValue::boolean(true),
                                       BasicRuntimeValue::null(),
                                       BasicRuntimeValue::array({}),
                                       BasicRuntimeValue::array(outer)};
    for (const auto& original : cases) {
        const BasicLibraryRPCValue wire(original);
        EXPECT_EQ(wire.runtimeValue(), original);
        const BasicLibraryRPCValue reread = BasicLibraryRPCValue::decode(wire.encode());
        // The encoded text is streamed on failure so a mismatch shows what was written.
        EXPECT_EQ(reread, wire) << wire.encode();
        EXPECT_EQ(reread.runtimeValue(), original);
    }
}

// The nested case compares parsed JSON, so key order does not matter there; the last two compare
// exact text, which shows that absent payloads are left out rather than written as null, that an
// empty array still writes "elements":{}, and that keys come out sorted.
TEST(LibraryRPCValueTests, WritesOnlyTheKindAndPresentPayloads)
{
    BasicRuntimeValue::Array entries{{"1", BasicRuntimeValue::number(5)}, {"name", BasicRuntimeValue::string("text")}};
    const auto written = nlohmann::json::parse(BasicLibraryRPCValue(BasicRuntimeValue::array(entries)).encode());
    EXPECT_EQ(written,
              nlohmann::json::parse(R"({"kind":"array","elements":{"1":{"kind":"number","number":5},)"
                                    R"("name":{"kind":"string","string":"text"}}})"));
    EXPECT_EQ(BasicLibraryRPCValue(BasicRuntimeValue::null()).encode(), R"({"kind":"null"})");
    EXPECT_EQ(BasicLibraryRPCValue(BasicRuntimeValue::array({})).encode(), R"({"elements":{},"kind":"array"})");
}

// Constructor arguments run kind, number, string, boolean, elements. Each case either leaves out
// its kind's payload, gives a non-finite number, or adds a payload that belongs to another kind.
// The message names the declared kind, not the extra payload, so {Kind::boolean, 1.0, nullopt,
// true} fails as a Boolean because of the stray 1.0. The string case with 0.0 shows that the
// number's presence, not its value, is what counts.
TEST(LibraryRPCValueTests, PayloadsThatDoNotFitTheKindAreRefusedWithTheKindsMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        BasicLibraryRPCValue value;
        const char* message;
    } cases[] = {
        {{Kind::number}, "Invalid number payload."},
        {{Kind::number, nan}, "Invalid number payload."},
        {{Kind::number, -infinity}, "Invalid number payload."},
        {{Kind::number, 1.0, std::nullopt, std::nullopt, BasicLibraryRPCValue::Elements{}}, "Invalid number payload."},
        {{Kind::number, 1.0, std::string("1")}, "Invalid number payload."},
        {{Kind::string}, "Invalid string payload."},
        {{Kind::string, 0.0, std::string("a")}, "Invalid string payload."},
        {{Kind::boolean, 1.0, std::nullopt, true}, "Invalid Boolean payload."},
        {{Kind::boolean}, "Invalid Boolean payload."},
        {{Kind::array, 1.0}, "Invalid array payload."},
        {{Kind::array, std::nullopt, std::string(), std::nullopt, BasicLibraryRPCValue::Elements{}},
         "Invalid array payload."},
        {{Kind::null, std::nullopt, std::string()}, "Invalid null payload."},
        {{Kind::null, std::nullopt, std::nullopt, std::nullopt, BasicLibraryRPCValue::Elements{}},
         "Invalid null payload."},
    };
    for (const auto& [value, message] : cases) {
        const BasicLibraryRPCValue before = value;
        EXPECT_EQ(rpcMessage(value), message);
        // NaN never compares equal to itself, so the unchanged-value check would fail for the NaN
        // case even when nothing changed.
        if (!(value.number && std::isnan(*value.number))) {
            EXPECT_EQ(value, before); // the check leaves the value unchanged
        }
    }
}

// The failing entry sits two arrays deep: "b" is a null that carries a Boolean. The caller
// receives exactly the invalidValue error for the null, with no array-level message wrapped around
// it.
TEST(LibraryRPCValueTests, AnEntrysOwnErrorIsThrownUnchanged)
{
    BasicLibraryRPCValue::Elements entries{{"a", BasicLibraryRPCValue(Kind::number, 1.0)},
                                           {"b", BasicLibraryRPCValue(Kind::null, std::nullopt, std::nullopt, true)}};
    BasicLibraryRPCValue::Elements outer{
        {"inner", BasicLibraryRPCValue(Kind::array, std::nullopt, std::nullopt, std::nullopt, entries)}};
    try {
        BasicLibraryRPCValue(Kind::array, std::nullopt, std::nullopt, std::nullopt, outer).runtimeValue();
        FAIL() << "expected an error";
    } catch (const BasicLibraryRPCError& error) {
        EXPECT_EQ(error, BasicLibraryRPCError::invalidValue("Invalid null payload."));
    }
}

// A missing elements key, an empty object and a JSON null all read as an empty array.
TEST(LibraryRPCValueTests, ArrayWithoutOrWithEmptyElementsIsAnEmptyArray)
{
    for (const char* json :
         {R"({"kind":"array"})", R"({"kind":"array","elements":{}})", R"({"kind":"array","elements":null})"})
        EXPECT_EQ(BasicLibraryRPCValue::decode(json).runtimeValue(), BasicRuntimeValue::array({})) << json;
}

// A map of 100000 entries converts, but 100001 fails with payloadTooLarge even though entry "1" is
// malformed, so the count is checked before any entry. The outer map of three entries holds 300000
// numbers in total and still converts, because each map's size is checked on its own.
TEST(LibraryRPCValueTests, EntryLimitCountsOneMapAtATimeAndComesBeforeTheEntries)
{
    const BasicLibraryRPCValue full(Kind::array, std::nullopt, std::nullopt, std::nullopt, numbers(100000));
    EXPECT_EQ(full.runtimeValue().arrayPayload().size(), 100000u);

    auto tooMany = numbers(100001);
    // Assigning to an existing key replaces that entry, so the map still has 100001 entries.
    tooMany["1"] = BasicLibraryRPCValue(Kind::number); // malformed, yet the size is reported
    try {
        BasicLibraryRPCValue(Kind::array, std::nullopt, std::nullopt, std::nullopt, tooMany).runtimeValue();
        FAIL() << "expected payloadTooLarge";
    } catch (const BasicLibraryRPCError& error) {
        EXPECT_EQ(error.errorCase(), BasicLibraryRPCError::Case::payloadTooLarge);
        EXPECT_STREQ(error.what(), "The extension request exceeded the IPC payload limit.");
    }

    BasicLibraryRPCValue::Elements three;
    for (const char* key : {"a", "b", "c"}) three.emplace(key, full);
    EXPECT_EQ(BasicLibraryRPCValue(Kind::array, std::nullopt, std::nullopt, std::nullopt, three)
                  .runtimeValue()
                  .arrayPayload()
                  .size(),
              3u);
}

TEST(LibraryRPCValueTests, DecodingIsStrictAboutKindAndPayloadTypesButIgnoresUnknownKeys)
{
    // Each text has one fault: a kind in the wrong case, a missing or non-string kind, a payload
    // of the wrong JSON type, elements given as a list, an unknown nested kind, a top level that
    // is not an object, truncated or empty text, or an invalid UTF-8 byte inside a string.
    for (const char* bad :
         {R"({"kind":"Number","number":1})", R"({"number":1})", R"({"kind":7})", R"({"kind":"number","number":"1"})",
          R"({"kind":"boolean","boolean":1})", R"({"kind":"string","string":5})", R"({"kind":"array","elements":[]})",
          R"({"kind":"array","elements":{"a":{"kind":"nope"}}})", R"([])", R"("kind")", R"({"kind":"null")", "",
          "{\"kind\":\"string\",\"string\":\"\xff\"}"})
        EXPECT_THROW(BasicLibraryRPCValue::decode(bad), BasicJSONCodingError) << bad;

    // An unknown key is skipped. A null number decodes as an absent payload, so it fails later in
    // runtimeValue() rather than in decode.
    const auto extra = BasicLibraryRPCValue::decode(R"({"kind":"number","number":2,"colour":"red"})");
    EXPECT_EQ(extra.runtimeValue(), BasicRuntimeValue::number(2));
    const auto nullNumber = BasicLibraryRPCValue::decode(R"({"kind":"number","number":null})");
    EXPECT_FALSE(nullNumber.number.has_value());
    EXPECT_EQ(rpcMessage(nullNumber), "Invalid number payload.");
}

// encode() refuses NaN nested inside an array as well as infinity at the top level, and reports it
// as a JSON coding error rather than an RPC error.
TEST(LibraryRPCValueTests, NonFiniteNumbersCannotBeWritten)
{
    BasicLibraryRPCValue::Elements entries{{"x", BasicLibraryRPCValue(Kind::number, std::nan(""))}};
    EXPECT_THROW(BasicLibraryRPCValue(Kind::array, std::nullopt, std::nullopt, std::nullopt, entries).encode(),
                 BasicJSONCodingError);
    EXPECT_THROW(BasicLibraryRPCValue(BasicRuntimeValue::number(std::numeric_limits<double>::infinity())).encode(),
                 BasicJSONCodingError);
}

// Covers 200000 levels of bare JSON arrays and 100000 levels of wire arrays. Both decode and
// decodeArguments have to throw a coding error instead of recursing that deep.
TEST(LibraryRPCValueTests, DeeplyNestedJSONIsRefusedWithoutExhaustingTheStack)
{
    std::string deepArrays(200000, '[');
    deepArrays += std::string(200000, ']');
    EXPECT_THROW(BasicLibraryRPCValue::decode(deepArrays), BasicJSONCodingError);
    EXPECT_THROW(BasicLibraryRPCValue::decodeArguments(deepArrays), BasicJSONCodingError);

    std::string deepValues;
    for (int i = 0; i < 100000; ++i) deepValues += R"({"kind":"array","elements":{"a":)";
    deepValues += R"({"kind":"null"})";
    for (int i = 0; i < 100000; ++i) deepValues += "}}";
    EXPECT_THROW(BasicLibraryRPCValue::decode(deepValues), BasicJSONCodingError);

    // Nesting as deep as a program's arrays may go still reads and converts.
    std::string moderate;
    for (int i = 0; i < 300; ++i) moderate += R"({"kind":"array","elements":{"a":)";
    moderate += R"({"kind":"number","number":1})";
    for (int i = 0; i < 300; ++i) moderate += "}}";
    EXPECT_TRUE(BasicLibraryRPCValue::decode(moderate).runtimeValue().isArray());
}

// The list round trip compares element by element, so the order is kept.
TEST(LibraryRPCValueTests, ArgumentListsKeepOrderAndRespectThePayloadLimit)
{
    const std::vector<BasicLibraryRPCValue> arguments{BasicLibraryRPCValue(BasicRuntimeValue::string("a")),
                                                      BasicLibraryRPCValue(BasicRuntimeValue::number(2)),
                                                      BasicLibraryRPCValue(BasicRuntimeValue::null())};
    EXPECT_EQ(BasicLibraryRPCValue::decodeArguments(BasicLibraryRPCValue::encodeArguments(arguments)), arguments);

    // The overhead is the encoded size of one empty-string argument. Each 'x' needs no escaping
    // and adds exactly one byte, so fits bytes of 'x' land on the limit exactly. With a limit of
    // 1000 and an overhead of 40, 960 would fit and 961 would throw.
    const std::string overhead =
        BasicLibraryRPCValue::encodeArguments({BasicLibraryRPCValue(BasicRuntimeValue::string(""))});
    const std::size_t fits = BasicLibraryRPCValue::maximumPayloadBytes - overhead.size();
    EXPECT_EQ(
        BasicLibraryRPCValue::encodeArguments({BasicLibraryRPCValue(BasicRuntimeValue::string(std::string(fits, 'x')))})
            .size(),
        BasicLibraryRPCValue::maximumPayloadBytes);
    EXPECT_THROW(BasicLibraryRPCValue::encodeArguments(
                     {BasicLibraryRPCValue(BasicRuntimeValue::string(std::string(fits + 1, 'x')))}),
                 BasicLibraryRPCError);
}

// capabilityNotRequested quotes the capability inside a fixed sentence, and invalidValue returns
// its text unchanged. Equality compares both the case and the argument, so the same text under two
// cases gives unequal errors.
TEST(LibraryRPCValueTests, ErrorMessagesAndEquality)
{
    const auto capability = BasicLibraryRPCError::capabilityNotRequested("files.user-selected");
    EXPECT_EQ(capability.errorDescription(), "The library did not declare the OS capability 'files.user-selected'.");
    EXPECT_EQ(BasicLibraryRPCError::invalidValue("Some text").errorDescription(), "Some text");
    EXPECT_EQ(capability, BasicLibraryRPCError::capabilityNotRequested("files.user-selected"));
    EXPECT_FALSE(capability == BasicLibraryRPCError::capabilityNotRequested("network.client"));
    EXPECT_FALSE(BasicLibraryRPCError::invalidValue("x") == BasicLibraryRPCError::capabilityNotRequested("x"));
}

} // namespace

/*
 * Exercises BasicValue, the value type the evaluator works with, and the BasicNumberText helpers
 * used for its numbers. Tests are grouped by feature: number formatting and parsing, text forms
 * and truth, and the sorted array text. Further groups cover key lookup and storage, copy-on-write
 * sharing of arrays and texts, and character counting. The last groups cover the operator forms of
 * equality and ordering and saturating integer conversion. Most tests are tables of inputs with
 * expected results; BasicRuntimeValue appears where its text form or conversion differs from
 * BasicValue's.
 */
#include "Core/BasicRuntimeValue.hpp"
#include "Core/BasicValue.hpp"
#include "Foundation/BasicNumberText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN and the infinities feed the formatting, parsing, truth and conversion tables.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Builds an array by setting text keys in list order, so a repeated key would overwrite the
// earlier value.
BasicValue arrayOf(std::initializer_list<std::pair<const char*, BasicValue>> entries)
{
    BasicValue array = BasicValue::emptyArray();
    for (const auto& [key, value] : entries) array.mutableArray().set(std::string_view(key), value);
    return array;
}

// ----- number to text -----------------------------------------------------------------------

TEST(BasicValueNumberText, FormatsLikeTheLanguagePrintsNumbers)
{
    // Integer-valued doubles that fit in 64 signed bits print as plain integers, so -2^63 does
    // while 2^63 and 2^64 switch to exponent form. Other values use the shortest digits that read
    // back, with exponent form for small magnitudes such as 1e-05 and for large ones such as
    // 1e+20. -0 prints as 0 and NaN of either sign as nan.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {42, "42"},
        {-7, "-7"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {0.5, "0.5"},
        {10.0 / 2, "5"},
        {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.00000015, "1.5e-07"},
        {-0.00000015, "-1.5e-07"},
        {123456.789, "123456.789"},
        {1e15 + 0.5, "1000000000000000.5"},
        {-2.75, "-2.75"},
        {9223372036854775808.0, "9.223372036854776e+18"}, // 2^63
        {9223372036854774784.0, "9223372036854774784"}, // largest double below 2^63
        {-9223372036854775808.0, "-9223372036854775808"}, // -2^63
        {-9223372036854777856.0, "-9.223372036854778e+18"}, // next double below -2^63
        {18446744073709551616.0, "1.8446744073709552e+19"}, // 2^64
        {1e20, "1e+20"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {nan, "nan"},
        {-nan, "nan"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    // The helper and both value types must give the same text.
    for (const auto& c : cases) {
        EXPECT_EQ(BasicNumberText::format(c.value), c.text) << c.text;
        EXPECT_EQ(BasicValue::number(c.value).stringValue(), c.text) << c.text;
        EXPECT_EQ(BasicRuntimeValue::number(c.value).stringValue(), c.text) << c.text;
    }
}

TEST(BasicValueNumberText, FormattedTextsReadBackAsTheSameNumber)
{
    // Includes the largest finite double, whose text must parse back without overflowing.
    for (double value : {0.1 + 0.2, 1.0 / 3, 1e-7, 123456.789, 9.87654321e-5, 1.7976931348623157e308}) {
        const std::optional<double> parsed = BasicNumberText::parse(BasicNumberText::format(value));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, value);
    }
}

// ----- number form of texts -----------------------------------------------------------------

TEST(BasicValueNumberForm, AcceptsExactlyWholeNumericTexts)
{
    // The whole text must be a number: one optional sign, then decimal or hexadecimal digits with
    // an optional exponent, or an infinity word in any letter case. Any whitespace, separator,
    // trailing letter or doubled sign gives no number form. An exponent too large yields infinity
    // rather than failing.
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"12", 12},
        {"+12", 12},
        {"-12", -12},
        {"1.5e3", 1500},
        {"1.5E-3", 0.0015},
        {".5", 0.5},
        {"5.", 5},
        {"0x1A", 26},
        {"0X1a", 26},
        {"0x1p3", 8},
        {"-0x1.8p1", -3},
        {"inf", inf},
        {"-Infinity", -inf},
        {"INF", inf},
        {"1e400", inf},
        {" 12", std::nullopt},
        {"\t12", std::nullopt},
        {"\n12", std::nullopt},
        {"12 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1,5", std::nullopt},
        {"1 000", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"0x", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"\xd9\xa1\xd9\xa2", std::nullopt}, // Arabic-Indic digits
        {"infinite", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> parsed = BasicValue::text(c.text).numberValue();
        // Presence is checked first so a wrong value and a missing value report differently. NaN
        // stays out of the table because EXPECT_EQ never finds NaN equal.
        EXPECT_EQ(parsed.has_value(), c.number.has_value()) << '"' << c.text << '"';
        if (parsed && c.number) {
            EXPECT_EQ(*parsed, *c.number) << c.text;
        }
    }
    // NaN is a valid number form, so it is checked with isnan instead.
    const std::optional<double> notANumber = BasicValue::text("NaN").numberValue();
    ASSERT_TRUE(notANumber);
    EXPECT_TRUE(std::isnan(*notANumber));
    // An embedded NUL leaves bytes unconsumed.
    EXPECT_FALSE(BasicValue::text(std::string("1\0", 2)).numberValue());
    // A long numeric text goes through the same conversion.
    EXPECT_EQ(BasicValue::text(std::string(200, '0') + "7").numberValue(), 7.0);
}

// Booleans read as 1 and 0; null and arrays have no number form.
TEST(BasicValueNumberForm, OtherKinds)
{
    EXPECT_EQ(BasicValue::number(2.5).numberValue(), 2.5);
    EXPECT_EQ(BasicValue::boolean(true).numberValue(), 1.0);
    EXPECT_EQ(BasicValue::boolean(false).numberValue(), 0.0);
    EXPECT_FALSE(BasicValue::null().numberValue());
    EXPECT_FALSE(BasicValue::emptyArray().numberValue());
}

// ----- text forms and truth -----------------------------------------------------------------

TEST(BasicValueTextForm, EachKind)
{
    // Booleans write capitalised and null writes nothing.
    EXPECT_EQ(BasicValue::boolean(true).stringValue(), "True");
    EXPECT_EQ(BasicValue::boolean(false).stringValue(), "False");
    EXPECT_EQ(BasicValue::null().stringValue(), "");
    EXPECT_EQ(BasicValue::text("h\xc3\xa9llo").stringValue(), "h\xc3\xa9llo");
    const BasicValue array = arrayOf({{"1", BasicValue::text("x")}});
    // A BasicValue array's text form lists its entries, while the runtime value writes only a
    // placeholder.
    EXPECT_EQ(array.stringValue(), "1=x;");
    EXPECT_EQ(BasicRuntimeValue(array).stringValue(), "[Array]");
    // textValue converts to the text kind; a number becomes its formatted text.
    EXPECT_EQ(BasicValue::text("abc").textValue().textPayload(), "abc");
    EXPECT_EQ(BasicValue::number(3).textValue().textPayload(), "3");
}

TEST(BasicValueTruth, FollowsTheLanguageRules)
{
    // Numbers are false only when zero, so NaN is true. Texts are false only when empty, so
    // "False" and "0" are true. Every array is true, even an empty one, and null is false.
    const struct {
        BasicValue value;
        bool truth;
    } cases[] = {
        {BasicValue::boolean(true), true},
        {BasicValue::boolean(false), false},
        {BasicValue::number(0), false},
        {BasicValue::number(-0.0), false},
        {BasicValue::number(nan), true},
        {BasicValue::number(-3), true},
        {BasicValue::text(""), false},
        {BasicValue::text("False"), true},
        {BasicValue::text("0"), true},
        {BasicValue::text(" "), true},
        {BasicValue::text(std::string(40, 'x')), true},
        {BasicValue::emptyArray(), true},
        {BasicValue::null(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.truthy(), c.truth) << c.value.stringValue();
}

// ----- array text ---------------------------------------------------------------------------

TEST(BasicValueArrayText, OrdersIntegerKeysNumericallyThenOtherKeys)
{
    // Keys whose text is a signed decimal integer within 64 bits, including forms like "+3" and
    // "007", come first by value. The rest follow in text order, which puts "File1" before "file9"
    // and "file9" before "file10".
    const struct {
        std::vector<const char*> keys;
        const char* expected;
    } cases[] = {
        {{"b", "10", "2", "-1"}, "-1=v;2=v;10=v;b=v;"},
        {{"b", "a", "10", "9", "-1"}, "-1=v;9=v;10=v;a=v;b=v;"},
        {{"file10", "file9", "File1"}, "File1=v;file9=v;file10=v;"},
        {{"1.5", "1", "x"}, "1=v;1.5=v;x=v;"},
        {{"+3", "007", "-2", "1e3"}, "-2=v;+3=v;007=v;1e3=v;"},
        {{"99999999999999999999", "5"}, "5=v;99999999999999999999=v;"}, // too big for 64 bits
        {{"-9223372036854775808", "9223372036854775807"}, "-9223372036854775808=v;9223372036854775807=v;"},
        {{"100000", "3", "-50000"}, "-50000=v;3=v;100000=v;"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        BasicValue array = BasicValue::emptyArray();
        for (const char* key : c.keys) array.mutableArray().set(std::string_view(key), BasicValue::text("v"));
        EXPECT_EQ(array.stringValue(), c.expected);
    }
}

// The three keys share an integer value but stay separate entries. Their relative order is left
// open, so only the length and each piece are checked.
TEST(BasicValueArrayText, EqualIntegerValuesWrittenDifferentlyKeepDistinctEntries)
{
    BasicValue array = BasicValue::emptyArray();
    for (const char* key : {"01", "+1", "1"}) array.mutableArray().set(std::string_view(key), BasicValue::text(key));
    EXPECT_EQ(array.arrayPayload().size(), 3u);
    const std::string text = array.stringValue();
    // All three come before any non-integer key and carry their own values.
    EXPECT_EQ(text.size(), std::string("01=01;+1=+1;1=1;").size());
    for (const char* piece : {"01=01;", "+1=+1;", "1=1;"}) EXPECT_NE(text.find(piece), std::string::npos) << piece;
}

TEST(BasicValueArrayText, ElementsNestedArraysAndSpecialCharactersAreWrittenUnescaped)
{
    const BasicValue inner = arrayOf({{"1", BasicValue::text("a")}, {"2", BasicValue::text("b")}});
    // An element array is written inline after its key: "1=" + "1=a;2=b;" + ";".
    EXPECT_EQ(arrayOf({{"1", inner}}).stringValue(), "1=1=a;2=b;;");

    const BasicValue mixed = arrayOf({
        {"n", BasicValue::number(0.5)},
        {"t", BasicValue::boolean(true)},
        {"z", BasicValue::null()},
        {"k=;", BasicValue::text("v;=")},
    });
    // Nothing is escaped: key "k=;" and value "v;=" appear as they are. That key sorts before "n",
    // null writes nothing after its "=", and true writes True.
    EXPECT_EQ(mixed.stringValue(), "k=;=v;=;n=0.5;t=True;z=;");
}

TEST(BasicValueArrayText, NestingBeyondThirtyTwoLevelsContributesNothing)
{
    // 33 levels: level 0 holds level 1 ... level 32 holds the text "deep".
    BasicValue value = BasicValue::text("deep");
    // Each pass wraps the value in a new array under key "1".
    for (int level = 0; level < 33; ++level) value = arrayOf({{"1", value}});
    std::string expected;
    for (int level = 0; level < 32; ++level) expected += "1=";
    for (int level = 0; level < 32; ++level) expected += ";";
    // Only the outer 32 arrays write their "1=" entries. The 33rd, holding "deep", contributes
    // nothing, so the last "1=" is followed at once by the closing semicolons.
    EXPECT_EQ(value.stringValue(), expected);
    EXPECT_EQ(value.stringValue().find("deep"), std::string::npos);

    // With 32 levels the innermost text is still written.
    BasicValue shallower = BasicValue::text("deep");
    for (int level = 0; level < 32; ++level) shallower = arrayOf({{"1", shallower}});
    EXPECT_NE(shallower.stringValue().find("=deep;"), std::string::npos);
}

// ----- keys and elements --------------------------------------------------------------------

TEST(BasicValueArrayKeys, IndexValuesReachKeysThroughTheirTextForm)
{
    BasicValue array = BasicValue::emptyArray();
    BasicValueArray& elements = array.mutableArray();
    // Non-text indices are keyed by their text form: 1 gives "1", 1.5 gives "1.5", true gives
    // "True", null gives "", -0.0 gives "0" and 1e20 gives "1e+20".
    elements.set(BasicValue::number(1), BasicValue::text("one"));
    elements.set(BasicValue::number(1.5), BasicValue::text("one and a half"));
    elements.set(BasicValue::boolean(true), BasicValue::text("yes"));
    elements.set(BasicValue::null(), BasicValue::text("empty"));
    elements.set(BasicValue::number(-0.0), BasicValue::text("zero"));
    elements.set(BasicValue::number(1e20), BasicValue::text("big"));

    // A text index must match that form exactly. "true", "-0", "01", "+1" and "1.0" find nothing,
    // even though some equal a stored key as numbers.
    const struct {
        BasicValue index;
        const char* expected; // nullptr: absent
    } cases[] = {
        {BasicValue::text("1"), "one"},
        {BasicValue::number(1), "one"},
        {BasicValue::text("1.5"), "one and a half"},
        {BasicValue::text("True"), "yes"},
        {BasicValue::text("true"), nullptr},
        {BasicValue::text(""), "empty"},
        {BasicValue::text("0"), "zero"},
        {BasicValue::number(0), "zero"},
        {BasicValue::text("-0"), nullptr},
        {BasicValue::text("01"), nullptr},
        {BasicValue::text("+1"), nullptr},
        {BasicValue::text("1.0"), nullptr},
        {BasicValue::text("1e+20"), "big"},
        {BasicValue::number(2), nullptr},
    };
    for (const auto& c : cases) {
        const BasicValue* found = array.element(c.index);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.index.stringValue();
        } else {
            ASSERT_NE(found, nullptr) << c.index.stringValue();
            EXPECT_EQ(found->stringValue(), c.expected);
        }
    }
    // element on a non-array finds nothing.
    EXPECT_EQ(BasicValue::number(5).element(BasicValue::number(1)), nullptr);
}

TEST(BasicValueArrayKeys, CanonicallyEquivalentKeysAreOneKeyKeepingTheFirstSpelling)
{
    const std::string composed = "caf\xc3\xa9"; // é as one code point
    const std::string decomposed = "cafe\xcc\x81"; // e + combining acute
    BasicValue array = BasicValue::emptyArray();
    array.mutableArray().set(std::string_view(decomposed), BasicValue::number(1));
    array.mutableArray().set(std::string_view(composed), BasicValue::number(2));
    EXPECT_EQ(array.arrayPayload().size(), 1u);
    // The value is the later one, but the key keeps its first, decomposed spelling.
    EXPECT_EQ(array.stringValue(), decomposed + "=2;");
    BasicValue copy = array;
    // Removing through the composed spelling empties the copy.
    EXPECT_TRUE(copy.mutableArray().remove(std::string_view(composed)));
    EXPECT_TRUE(copy.arrayPayload().empty());
    // Case still matters.
    BasicValue named = arrayOf({{"Name", BasicValue::number(1)}});
    EXPECT_EQ(named.element(BasicValue::text("name")), nullptr);
}

TEST(BasicValueArrayKeys, IntegerKeysSurviveMovesBetweenDenseAndSparseStorage)
{
    BasicValue array = BasicValue::emptyArray();
    BasicValueArray& elements = array.mutableArray();
    // Far keys first, then a fill that grows over them.
    elements.setInteger(5000, BasicValue::text("far"));
    elements.setInteger(-3, BasicValue::text("negative"));
    elements.setInteger(4611686018427387904, BasicValue::text("huge"));
    // The fill skips 5000 so the value first written under that key stays.
    for (std::int64_t i = 0; i < 6000; ++i)
        if (i != 5000) elements.setInteger(i, BasicValue::number(static_cast<double>(i)));
    // The 5999 filled keys plus 5000, -3 and the huge key give 6002.
    EXPECT_EQ(elements.size(), 6002u);
    EXPECT_EQ(elements.findInteger(5000)->stringValue(), "far");
    EXPECT_EQ(elements.findInteger(-3)->stringValue(), "negative");
    // A text lookup reaches an integer-keyed entry, so both key forms share one key space.
    EXPECT_EQ(elements.find(std::string_view("4611686018427387904"))->stringValue(), "huge");
    EXPECT_EQ(elements.findInteger(5999)->numberPayload(), 5999);

    EXPECT_TRUE(elements.removeInteger(10));
    EXPECT_FALSE(elements.removeInteger(10));
    // Removing an absent key reports false and leaves the size unchanged.
    EXPECT_FALSE(elements.remove(BasicValue::number(123456789)));
    EXPECT_EQ(elements.findInteger(10), nullptr);
    EXPECT_EQ(elements.size(), 6001u);

    // forEach must visit each remaining entry exactly once.
    std::size_t visited = 0;
    elements.forEach([&](const BasicValueArrayKey&, const BasicValue&) { ++visited; });
    EXPECT_EQ(visited, 6001u);

    const std::string text = array.stringValue();
    // The text starts with -3 and then follows numeric order, with the removed key 10 missing
    // between 9 and 11 and the huge key last.
    EXPECT_EQ(text.rfind("-3=negative;0=0;1=1;", 0), 0u);
    EXPECT_NE(text.find(";9=9;11=11;"), std::string::npos);
    EXPECT_NE(text.find(";4999=4999;5000=far;5001=5001;"), std::string::npos);
    EXPECT_NE(text.find(";5999=5999;4611686018427387904=huge;"), std::string::npos);
}

TEST(BasicValueArrayKeys, SetAndRemoveElementTurnOtherValuesIntoArrays)
{
    BasicValue value = BasicValue::number(3);
    // setElement on a non-array first replaces it with an array, dropping the number.
    value.setElement(BasicValue::text("k"), BasicValue::number(1));
    EXPECT_EQ(value.stringValue(), "k=1;");
    BasicValue other = BasicValue::text("x");
    // removeElement also turns a text into an array, even though nothing is removed.
    other.removeElement(BasicValue::number(1));
    EXPECT_TRUE(other.isArray());
    EXPECT_TRUE(other.arrayPayload().empty());
}

TEST(BasicValueArrayKeys, SlotCreatesNullElements)
{
    BasicValue array = BasicValue::emptyArray();
    // slot inserts a null element for an absent key and returns a reference to it.
    BasicValue& slot = array.mutableArray().slot(BasicValue::text("k"));
    EXPECT_TRUE(slot.isNull());
    EXPECT_TRUE(array.arrayPayload().contains(BasicValue::text("k")));
    EXPECT_EQ(array.stringValue(), "k=;");
}

// ----- value semantics ----------------------------------------------------------------------

TEST(BasicValueArraySharing, ChangingACopyNeverChangesTheOriginal)
{
    BasicValue original = arrayOf({{"1", arrayOf({{"2", BasicValue::text("inner")}})}, {"x", BasicValue::number(1)}});
    BasicValue copy = original;
    // Writing through slot and makeMutableArray into the copy's nested array must leave the
    // original's nested array untouched.
    copy.mutableArray()
        .slot(BasicValue::number(1))
        .makeMutableArray()
        .set(BasicValue::number(2), BasicValue::text("changed"));
    copy.mutableArray().set(std::string_view("y"), BasicValue::number(2));
    EXPECT_EQ(original.stringValue(), "1=2=inner;;x=1;");
    EXPECT_EQ(copy.stringValue(), "1=2=changed;;x=1;y=2;");

    // Storing an array inside itself stores the value it had, whichever way it is written.
    BasicValue self = arrayOf({{"a", BasicValue::number(1)}});
    // The stored element is the array as it was before the write, so the text shows one level:
    // "a=1;me=" + "a=1;" + ";".
    self.setElement(BasicValue::text("me"), self);
    EXPECT_EQ(self.stringValue(), "a=1;me=a=1;;");
    BasicValue again = arrayOf({{"a", BasicValue::number(1)}});
    again.mutableArray().set(std::string_view("me"), again);
    EXPECT_EQ(again.stringValue(), "a=1;me=a=1;;");
    // A second write stores the two-entry array as it then stood: "a=1;me=" + "a=1;me=a=1;;" +
    // ";".
    again.mutableArray().set(std::string_view("me"), again);
    EXPECT_EQ(again.stringValue(), "a=1;me=a=1;me=a=1;;;");
}

TEST(BasicValueArraySharing, UnsharedArraysChangeInPlace)
{
    BasicValue array = BasicValue::emptyArray();
    // Remembers the storage address so later calls can show whether mutation copied it.
    const BasicValueArray* before = &array.mutableArray();
    for (int i = 1; i <= 1000; ++i) array.mutableArray().set(BasicValue::number(i), BasicValue::number(i));
    // An unshared array is changed in place over 1000 writes.
    EXPECT_EQ(&array.mutableArray(), before);

    BasicValue holder = array;
    EXPECT_NE(&holder.mutableArray(), before); // the shared one is copied first
    EXPECT_EQ(&array.mutableArray(), before); // and the original is unshared again
}

TEST(BasicValueArraySharing, AssignmentFromAnOwnElementIsSafe)
{
    BasicValue value = arrayOf({{"1", arrayOf({{"2", BasicValue::text("kept")}})}});
    // value is assigned from a pointer into its own array, so the element must stay alive while
    // the old array is released.
    value = *value.element(BasicValue::number(1));
    EXPECT_EQ(value.stringValue(), "2=kept;");
    BasicValue other = arrayOf({{"1", BasicValue::text(std::string(30, 'z'))}});
    // Moving out of its own slot must work the same way.
    other = std::move(other.mutableArray().slot(BasicValue::number(1)));
    EXPECT_EQ(other.stringValue(), std::string(30, 'z'));
}

TEST(BasicValueArraySharing, ArraysNestedWithoutBoundAreReleasedAndRefusedAtTheProviderBoundary)
{
    // a[1] = a, repeated: a million levels deep.
    BasicValue nested = BasicValue::emptyArray();
    // Each round moves the previous array into a new one under key 1, so building a million levels
    // needs no recursion.
    for (int i = 0; i < 1000000; ++i) {
        BasicValue outer = BasicValue::emptyArray();
        outer.mutableArray().setInteger(1, std::move(nested));
        nested = std::move(outer);
    }
    EXPECT_EQ(nested.stringValue().size(), 32u * 3); // "1=" x32 then ";" x32
    // Conversion for a library is refused past the nesting limit.
    EXPECT_THROW((void)nested.toRuntimeValue(), BasicValueNestingError);
    nested = BasicValue(); // releasing it must not exhaust the stack
    SUCCEED();
}

// ----- texts --------------------------------------------------------------------------------

TEST(BasicValueText, InlineAndSharedTextsAppendWithoutChangingCopies)
{
    BasicValue text = BasicValue::text("short");
    BasicValue copy = text;
    // Appending to a text whose copy still exists leaves the copy as it was.
    text.appendText(" and now much longer than inline");
    EXPECT_EQ(copy.textPayload(), "short");
    EXPECT_EQ(text.textPayload(), "short and now much longer than inline");

    BasicValue shared = text;
    text.appendText("!");
    EXPECT_EQ(shared.textPayload(), "short and now much longer than inline");
    EXPECT_EQ(text.textPayload(), "short and now much longer than inline!");

    text.appendTextForm(text); // appending itself
    EXPECT_EQ(text.textPayload(), "short and now much longer than inline!short and now much longer than inline!");

    // Each self-append doubles the text: 2, 4, 8, then 16 characters.
    BasicValue small = BasicValue::text("ab");
    small.appendTextForm(small);
    small.appendTextForm(small);
    small.appendTextForm(small);
    EXPECT_EQ(small.textPayload(), "abababababababab");
}

TEST(BasicValueText, AppendingToAnUnsharedTextReusesItsBuffer)
{
    // The evaluator's recipe for s = s + ...: snapshot, evaluate, then append in place when
    // the variable still holds the snapshot.
    BasicValue variable = BasicValue::text(std::string(100, 'a'));
    BasicValue snapshot = variable;
    // A copy is identical to its source and shares its text.
    EXPECT_TRUE(variable.identicalTo(snapshot));
    EXPECT_TRUE(variable.textIsShared());
    snapshot = BasicValue();
    // Releasing the snapshot leaves the variable as sole holder, the condition for appending in
    // place.
    EXPECT_FALSE(variable.textIsShared());
    BasicValue accumulated = std::move(variable);
    int buffersUsed = 0;
    const char* previous = nullptr;
    for (int i = 0; i < 100000; ++i) {
        accumulated.appendTextForm(BasicValue::number(i % 10));
        // A buffer change is counted whenever the data pointer moves.
        if (accumulated.textPayload().data() != previous) ++buffersUsed;
        previous = accumulated.textPayload().data();
    }
    variable = std::move(accumulated);
    // The 100 initial characters plus 100000 one-digit appends give 100100.
    EXPECT_EQ(variable.textPayload().size(), 100100u);
    // The digits i % 10 start right after the 100 initial characters.
    EXPECT_EQ(variable.textPayload().substr(100, 12), "012345678901");
    EXPECT_LT(buffersUsed, 40); // grows geometrically, never a copy per append

    // Two separately made two-character texts count as identical, but two separately made
    // 20-character texts do not. Identity is therefore not plain content equality for longer
    // texts.
    EXPECT_FALSE(BasicValue::text("ab").identicalTo(BasicValue::text("abc")));
    EXPECT_TRUE(BasicValue::text("ab").identicalTo(BasicValue::text("ab")));
    EXPECT_FALSE(BasicValue::text(std::string(20, 'q')).identicalTo(BasicValue::text(std::string(20, 'q'))));
}

TEST(BasicValueText, ConcatenationUsesTextForms)
{
    // Each operand contributes its text form: null adds nothing, true adds True, and an array adds
    // its entry text.
    const struct {
        BasicValue left;
        BasicValue right;
        const char* expected;
    } cases[] = {
        {BasicValue::text("5"), BasicValue::number(3), "53"},
        {BasicValue::boolean(true), BasicValue::text("x"), "Truex"},
        {BasicValue::text("a"), BasicValue::null(), "a"},
        {BasicValue::number(0.1 + 0.2), BasicValue::text("!"), "0.30000000000000004!"},
        {BasicValue::text("k:"), arrayOf({{"1", BasicValue::text("v")}}), "k:1=v;"},
    };
    for (const auto& c : cases) EXPECT_EQ(BasicValue::concatenateTextForms(c.left, c.right).textPayload(), c.expected);

    // Building a long text stays correct across many appends.
    BasicValue built = BasicValue::text("");
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        // Moving built into each call hands the concatenation a left operand no one else holds.
        built = BasicValue::concatenateTextForms(std::move(built), BasicValue::number(i));
        expected += std::to_string(i);
    }
    EXPECT_EQ(built.textPayload(), expected);
}

TEST(BasicValueText, CharacterCountsCountUserPerceivedCharacters)
{
    // CR LF counts as one character, so the second multi-line row is 8 + 1 + 8 + 1 + 1 = 19. The
    // thumbs-up pair is one character before the 14 of the following text.
    const struct {
        std::string text;
        std::size_t count;
        bool ascii;
    } cases[] = {
        {"", 0, true},
        {"hello", 5, true},
        {std::string(100, 'a'), 100, true},
        {"a\r\nb", 3, true}, // CR LF is one character
        {"line one\r\nline two\r\n\r\n", 19, true},
        {"e\xcc\x81", 1, false}, // e + combining acute
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd and more text", 15, false}, // thumbs up + skin tone
    };
    for (const auto& c : cases) {
        const BasicValue value = BasicValue::text(c.text);
        EXPECT_EQ(value.textCharacterCount(), c.count) << c.text;
        EXPECT_EQ(value.textCharacterCount(), c.count) << c.text; // cached
        EXPECT_EQ(value.textIsASCII(), c.ascii) << c.text;
    }
    // The count is taken before the append, so the later check shows the cached count is updated
    // rather than reused.
    BasicValue growing = BasicValue::text(std::string(20, 'x'));
    EXPECT_EQ(growing.textCharacterCount(), 20u);
    growing.appendText("e\xcc\x81");
    EXPECT_FALSE(growing.textIsASCII());
    EXPECT_EQ(growing.textCharacterCount(), 21u);
}

// ----- operators' equality and ordering -----------------------------------------------------

TEST(BasicValueComparison, EqualityComparesTextFormsThenNumbers)
{
    // Operands are equal when their text forms are equal, with canonical equivalence and case
    // kept, or else when both have equal number forms. So 1 and "1.0" match by number, as do "01"
    // and 1, but " 1" has no number form. NaN equals NaN since both write nan. Null against 0
    // compares "" with "0", and null has no number form.
    const struct {
        BasicValue left;
        BasicValue right;
        bool equal;
    } cases[] = {
        {BasicValue::number(1), BasicValue::text("1.0"), true},
        {BasicValue::boolean(true), BasicValue::number(1), true},
        {BasicValue::boolean(true), BasicValue::text("True"), true},
        {BasicValue::text(""), BasicValue::null(), true},
        {BasicValue::text("abc"), BasicValue::text("ABC"), false},
        {BasicValue::number(nan), BasicValue::number(nan), true},
        {BasicValue::number(0.0), BasicValue::number(-0.0), true},
        {BasicValue::number(1), BasicValue::text("1"), true},
        {BasicValue::text("01"), BasicValue::number(1), true},
        {BasicValue::text(" 1"), BasicValue::number(1), false},
        {BasicValue::text("a"), BasicValue::text("A"), false},
        {BasicValue::text("caf\xc3\xa9"), BasicValue::text("cafe\xcc\x81"), true},
        {BasicValue::text("\xe2\x84\xaa"), BasicValue::text("K"), true}, // Kelvin sign is canonically K
        {arrayOf({{"1", BasicValue::text("a")}}), BasicValue::text("1=a;"), true},
        {BasicValue::number(2), BasicValue::number(3), false},
        {BasicValue::null(), BasicValue::number(0), false},
    };
    for (const auto& c : cases) {
        // Checked in both orders so the operator is symmetric.
        EXPECT_EQ(BasicValue::operatorEquals(c.left, c.right), c.equal)
            << c.left.stringValue() << " = " << c.right.stringValue();
        EXPECT_EQ(BasicValue::operatorEquals(c.right, c.left), c.equal);
    }
}

TEST(BasicValueComparison, OrderingNumbersFirstThenStandardTextOrder)
{
    // When both sides have number forms they compare as numbers, so "10" comes after "9".
    // Otherwise the text forms are ordered: "apple" before "Banana", "file10" after "file9", and
    // "abc" after 5. NaN against a number gives 1 in either order, and null orders as the empty
    // text.
    const struct {
        BasicValue left;
        BasicValue right;
        int order;
    } cases[] = {
        {BasicValue::text("10"), BasicValue::text("9"), 1},
        {BasicValue::number(2), BasicValue::number(10), -1},
        {BasicValue::boolean(true), BasicValue::number(1), 0},
        {BasicValue::text("apple"), BasicValue::text("Banana"), -1},
        {BasicValue::text("file10"), BasicValue::text("file9"), 1},
        {BasicValue::number(nan), BasicValue::number(5), 1},
        {BasicValue::number(5), BasicValue::number(nan), 1},
        {BasicValue::text("abc"), BasicValue::number(5), 1},
        {BasicValue::text("caf\xc3\xa9"), BasicValue::text("cafe\xcc\x81"), 0},
        {BasicValue::null(), BasicValue::text(""), 0},
        {BasicValue::null(), BasicValue::text("a"), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BasicValue::operatorCompare(c.left, c.right), c.order)
            << c.left.stringValue() << " vs " << c.right.stringValue();
}

// ----- integer conversions ------------------------------------------------------------------

TEST(BasicValueIntegerConversion, SaturatesAndMapsNaNToZero)
{
    // NaN maps to 0, fractions truncate toward zero, and anything past a type's range clamps to
    // its limit. So 4294967296 fits in 64 bits but saturates to INT32_MAX.
    const struct {
        double value;
        std::int64_t as64;
        std::int32_t as32;
    } cases[] = {
        {nan, 0, 0},
        {inf, INT64_MAX, INT32_MAX},
        {-inf, INT64_MIN, INT32_MIN},
        {1e300, INT64_MAX, INT32_MAX},
        {-1e300, INT64_MIN, INT32_MIN},
        {9223372036854775808.0, INT64_MAX, INT32_MAX},
        {-9223372036854775808.0, INT64_MIN, INT32_MIN},
        {3.9, 3, 3},
        {-3.9, -3, -3},
        {4294967296.0, 4294967296, INT32_MAX},
        {-0.5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BasicNumberText::saturatingInt64(c.value), c.as64) << c.value;
        EXPECT_EQ(BasicNumberText::saturatingInt32(c.value), c.as32) << c.value;
    }
}

} // namespace

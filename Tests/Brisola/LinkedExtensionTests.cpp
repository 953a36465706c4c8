/*
 * Tests the in-process linked extensions that LinkedExtensionRegistry builds from a namespace
 * name. The helper call makes a fresh provider and invokes one member. It flattens the outcome to
 * text: "ok:" with the value, "none" when the member is unknown, or "fail:" with the exception
 * message. Each case then becomes one table row compared as a string. The tests cover
 * case-insensitive lookup, argument conversion and errors for MathHelpers, SwiftMath and
 * ThirdValidation, and their read-only properties.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LinkedExtensions/LinkedExtensionRegistry.hpp"
#include "LinkedExtensions/SwiftMath/SwiftMathProvider.hpp"

namespace {

using Value = BasicRuntimeValue;

// "ok:<value as text>", "none" or "fail:<message>".
std::string call(const std::string& namespaceName, const std::string& member, const std::vector<Value>& arguments)
{
    // A new provider is made for every call, so no state carries over between rows. An unknown
    // namespace gives null and the row reads "no provider".
    auto provider = LinkedExtensionRegistry::make(namespaceName);
    if (!provider) return "no provider";
    try {
        const auto result = provider->invoke(member, arguments);
        if (!result) return "none";
        // Booleans are written out as true or false; every other kind is compared through
        // stringValue.
        if (result->kind() == BasicRuntimeValue::Kind::boolean)
            return std::string("ok:") + (result->booleanPayload() ? "true" : "false");
        return "ok:" + result->stringValue();
    } catch (const std::exception& error) {
        return std::string("fail:") + error.what();
    }
}

} // namespace

TEST(LinkedExtensions, RegistryFindsNamespacesByLowerCase)
{
    for (const char* name : {"MATHHELPERS", "MathHelpers", "mathhelpers"})
        EXPECT_EQ(LinkedExtensionRegistry::make(name)->namespaceName(), "MathHelpers") << name;
    // A leading space, a prefix and the empty name all fail: lookup matches whole names and
    // ignores only case.
    for (const char* name : {" MathHelpers", "Math", "", " system"})
        EXPECT_EQ(LinkedExtensionRegistry::make(name), nullptr) << name;
    // Each make call returns a separate provider object, not a shared instance.
    EXPECT_NE(LinkedExtensionRegistry::make("swiftmath").get(), LinkedExtensionRegistry::make("swiftmath").get());
}

TEST(LinkedExtensions, Members)
{
    // One expected outcome per call, written in the text form that call() produces.
    struct Row {
        std::string namespaceName;
        std::string member;
        std::vector<Value> arguments;
        std::string expected;
    };
    // Numeric text such as "2" and the boolean true count as numbers, so true + 2 gives 3; "two"
    // and "inf" are refused. Extra arguments are ignored, so Add(1, 2, 3) gives 3. A missing
    // argument fails and names its position. Divide checks its divisor first: with no arguments it
    // names argument 2, "x" over 0 reports the zero divisor, and -0.0 counts as zero. A member the
    // namespace lacks gives "none".
    const Row rows[] = {
        {"MathHelpers", "Add", {Value::string("2"), Value::number(3)}, "ok:5"},
        {"MathHelpers", "add", {Value::string("two"), Value::number(3)}, "fail:Expected a number for argument 1."},
        {"MathHelpers", "Add", {Value::number(1)}, "fail:Expected a number for argument 2."},
        {"MathHelpers", "Add", {Value::number(1), Value::number(2), Value::number(3)}, "ok:3"},
        {"MathHelpers", "Add", {Value::boolean(true), Value::number(2)}, "ok:3"},
        {"MathHelpers", "Add", {Value::string("inf"), Value::number(2)}, "fail:Expected a number for argument 1."},
        {"MathHelpers", "Divide", {}, "fail:Expected a number for argument 2."},
        {"MathHelpers",
         "Divide",
         {Value::string("x"), Value::number(0)},
         "fail:Divide cannot use zero as its divisor."},
        {"MathHelpers",
         "Divide",
         {Value::number(1), Value::number(-0.0)},
         "fail:Divide cannot use zero as its divisor."},
        {"MathHelpers", "Divide", {Value::number(7), Value::number(2)}, "ok:3.5"},
        {"MathHelpers", "SQUARE", {Value::number(-4)}, "ok:16"},
        {"MathHelpers", "Cube", {Value::number(2)}, "none"},
        {"SwiftMath", "Square", {}, "fail:Square expects one numeric argument."},
        {"SwiftMath", "Cube", {Value::number(-2)}, "ok:-8"},
        {"SwiftMath", "IsEven", {Value::number(4)}, "ok:true"},
        {"SwiftMath", "IsEven", {Value::number(3)}, "ok:false"},
        {"SwiftMath", "IsEven", {Value::number(2.5)}, "ok:false"},
        {"SwiftMath", "IsEven", {Value::number(0)}, "ok:true"},
        {"SwiftMath", "IsEven", {Value::number(-2)}, "ok:true"},
        {"SwiftMath", "IsEven", {Value::number(1e300)}, "ok:true"},
        {"SwiftMath", "IsEven", {Value::string("nan")}, "ok:false"},
        {"SwiftMath", "IsEven", {Value::string("x")}, "fail:IsEven expects one numeric argument."},
        {"SwiftMath", "Version", {Value::number(1)}, "ok:1.0.0"},
        {"ThirdValidation", "ping", {Value::number(1), Value::number(2)}, "ok:pong"},
        {"ThirdValidation", "Pong", {}, "none"},
    };
    // The namespace and member are streamed on a mismatch so the failing row can be identified.
    for (const auto& row : rows)
        EXPECT_EQ(call(row.namespaceName, row.member, row.arguments), row.expected)
            << row.namespaceName << "." << row.member;
}

TEST(LinkedExtensions, Properties)
{
    auto swiftMath = LinkedExtensionRegistry::make("SwiftMath");
    // Property names ignore case like member names. SwiftMath has Version but no Name, and setting
    // a property returns false.
    EXPECT_EQ(swiftMath->value("VERSION")->stringValue(), "1.0.0");
    EXPECT_FALSE(swiftMath->value("Name").has_value());
    EXPECT_FALSE(swiftMath->setValue(Value::number(1), "Version"));
    EXPECT_FALSE(LinkedExtensionRegistry::make("MathHelpers")->value("Pi").has_value());
    EXPECT_FALSE(LinkedExtensionRegistry::make("ThirdValidation")->setValue(Value::null(), "x"));
    // isEven can also be called statically: infinity and a tiny negative non-integer are not even,
    // in line with the table's 2.5 and "nan" rows.
    EXPECT_FALSE(SwiftMathProvider::isEven(INFINITY));
    EXPECT_FALSE(SwiftMathProvider::isEven(-1e-300));
}

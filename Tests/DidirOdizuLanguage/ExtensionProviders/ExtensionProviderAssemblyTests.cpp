// The providers of one run: their order, their independence between runs, the System slot,
// and the helpers every provider shares.
#include "ExtensionProviderTestSupport.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "Core/BasicExtensionError.hpp"
#include "Core/BasicLibraryRuntimeRegistry.hpp"
#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"
#include "ExtensionProviders/DateTimeProviderError.hpp"
#include "ExtensionProviders/GameWindowProviders.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicUserDirectories.hpp"
#include "GameController/BasicGameControllerProvider.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Value = BasicRuntimeValue;

// A native provider for the System namespace that answers CompName, Shared and its own tag with
// text naming that tag. It returns nullopt for any other member, so a later provider can answer.
// The tag is compared with the lowercased member name, so it must be lowercase.
class NativeSystemProvider : public BasicLibraryRuntimeProvider {
public:
    explicit NativeSystemProvider(std::string tag) : tag_(std::move(tag)) { }
    std::string namespaceName() const override { return "System"; }
    std::optional<Value> invoke(const std::string& member, const std::vector<Value>&) override
    {
        const std::string lower = lowercasedMember(member);
        if (lower == "compname" || lower == tag_ || lower == "shared") return Value::string("native " + tag_);
        return std::nullopt;
    }

private:
    std::string tag_;
};

// Runs work and returns the message of the NativeExtensionError it throws, checking that its kind
// is invalidArguments, or (nothing thrown).
std::string thrownMessage(const std::function<void()>& work)
{
    try {
        work();
    } catch (const NativeExtensionError& error) {
        EXPECT_EQ(error.kind(), NativeExtensionError::Kind::invalidArguments);
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(ExtensionProviderAssembly, MakeReturnsOneProviderPerNamespaceInOrder)
{
    // make returns one provider for each entry of BasicNativeLibraryProviders::namespaces, in the
    // same order.
    const auto providers =
        BasicNativeLibraryProviders::make(std::filesystem::temp_directory_path(), nullptr, nullptr, {});
    ASSERT_EQ(providers.size(), BasicNativeLibraryProviders::namespaces.size());
    for (std::size_t index = 0; index < providers.size(); ++index)
        EXPECT_EQ(providers[index]->namespaceName(), BasicNativeLibraryProviders::namespaces[index]) << index;
    // The registry of a run takes them all, and the community names reach their own provider.
    BasicLibraryRuntimeRegistry registry(providers);
    // The registry finds each provider by its community namespace name, ignoring case, as ldmath
    // shows.
    const std::pair<const char*, const char*> aliases[] = {{"LDArray", "LDArray"},
                                                           {"ldmath", "LDMath"},
                                                           {"MathPlus", "MathPlus"},
                                                           {"TextPlus", "TextPlus"},
                                                           {"LDColours", "LDColours"},
                                                           {"PowerDate", "PowerDate"},
                                                           {"DataExtension", "DataExtension"},
                                                           {"PowerInformation", "PowerInformation"},
                                                           {"PowerMouse", "PowerMouse"}};
    for (const auto& [alias, expected] : aliases) {
        const auto provider = registry.provider(alias);
        ASSERT_NE(provider, nullptr) << alias;
        EXPECT_EQ(provider->namespaceName(), expected);
    }
}

TEST(ExtensionProviderAssembly, EveryRunStartsWithFreshArrays)
{
    // LDArray and Arrays share one counter, which starts again at 1 in every run.
    const std::string program = "TextWindow.WriteLine(LDArray.Create(1) + Arrays.Create(1))\n";
    EXPECT_EQ(runWithExtensions(program).output, "LDArray1LDArray2\n");
    EXPECT_EQ(runWithExtensions(program).output, "LDArray1LDArray2\n");
}

TEST(ExtensionProviderAssembly, NativeSystemProvidersFollowPowerInformationInTheGivenOrder)
{
    // System.CompName equals PowerInformation.CompName, so PowerInformation answers first. The
    // native providers then answer in the order given, so Shared, which both of them know, comes
    // from the first.
    const auto providers = BasicNativeLibraryProviders::make(
        std::filesystem::temp_directory_path(), nullptr, nullptr,
        {std::make_shared<NativeSystemProvider>("first"), std::make_shared<NativeSystemProvider>("second")});
    const auto run = runWithProviders(R"(
TextWindow.WriteLine(System.CompName() = PowerInformation.CompName())
TextWindow.WriteLine(System.First())
TextWindow.WriteLine(System.Second())
TextWindow.WriteLine(System.Shared())
)",
                                      providers);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "True\nnative first\nnative second\nnative first\n");
}

TEST(ExtensionProviderAssembly, GameControllerSlotUsesTheGivenStateOrAFreshOne)
{
    auto state = std::make_shared<BasicGameControllerState>();
    // Position 16 of make's list holds the game controller provider. A given state is used as is,
    // and null makes a new state.
    const auto shared = BasicNativeLibraryProviders::make("/tmp", nullptr, state, {});
    const auto* given = dynamic_cast<BasicGameControllerProvider*>(shared.at(16).get());
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->state(), state);
    const auto fresh = BasicNativeLibraryProviders::make("/tmp", nullptr, nullptr, {});
    const auto* own = dynamic_cast<BasicGameControllerProvider*>(fresh.at(16).get());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->state(), nullptr);
    EXPECT_NE(own->state(), state);
}

TEST(ExtensionProviderAssembly, ArgumentReadersNameTheMemberAndPosition)
{
    // Indexes count from 0, but messages count from 1. A missing argument is reported as not
    // numeric, and so are infinity and arrays. Numeric text is parsed, and true reads as 1.
    // argString takes a value's text form: 3 for a number, empty for null, [Array] for an array.
    EXPECT_EQ(thrownMessage([] { argString({}, 0, "Read"); }), "Read is missing argument 1.");
    EXPECT_EQ(thrownMessage([] { argString({Value::string("a")}, 2, "Write"); }), "Write is missing argument 3.");
    EXPECT_EQ(thrownMessage([] { argNumber({Value::string("abc")}, 0, "Abs"); }),
              "Abs expects a numeric argument at position 1.");
    EXPECT_EQ(thrownMessage([] { argNumber({}, 1, "Max"); }), "Max expects a numeric argument at position 2.");
    EXPECT_EQ(thrownMessage([] { argNumber({Value::number(std::numeric_limits<double>::infinity())}, 0, "Abs"); }),
              "Abs expects a numeric argument at position 1.");
    EXPECT_EQ(thrownMessage([] { argNumber({Value::array({})}, 0, "Abs"); }),
              "Abs expects a numeric argument at position 1.");
    EXPECT_EQ(argNumber({Value::string("12.5")}, 0, "Abs"), 12.5);
    EXPECT_EQ(argNumber({Value::boolean(true)}, 0, "Abs"), 1);
    EXPECT_EQ(argString({Value::number(3)}, 0, "Read"), "3");
    EXPECT_EQ(argString({Value::boolean(false), Value::null()}, 1, "Read"), "");
    EXPECT_EQ(argString({Value::array({})}, 0, "Read"), "[Array]");
}

// Each message form throws its provider's error type with its provider's text.
TEST(ExtensionProviderAssembly, ArgumentReadersThrowTheErrorOfTheirMessageForm)
{
    enum class Thrown { native, dateTime, extension, other, nothing };
    const auto thrown = [](const std::function<void()>& work) -> std::pair<Thrown, std::string> {
        try {
            work();
        } catch (const NativeExtensionError& error) {
            return {error.kind() == NativeExtensionError::Kind::invalidArguments ? Thrown::native : Thrown::other,
                    error.what()};
        } catch (const DateTimeProviderError& error) {
            return {Thrown::dateTime, error.what()};
        } catch (const BasicExtensionError& error) {
            return {error.kind() == BasicExtensionError::Kind::invalidManifest ? Thrown::extension : Thrown::other,
                    error.what()};
        } catch (...) {
            return {Thrown::other, ""};
        }
        return {Thrown::nothing, ""};
    };
    struct Case {
        const BasicArgumentForm& form;
        bool number;
        std::size_t index;
        Thrown type;
        std::string message;
    };
    // The argument form picks both the error type and the message prefix. The plain provider form
    // adds no prefix. The date-time form prefixes DateTime. and throws DateTimeProviderError. The
    // game controls form prefixes GameControls. and throws a BasicExtensionError of kind
    // invalidManifest.
    const std::vector<Case> cases = {
        {BasicArgumentForm::provider, false, 1, Thrown::native, "Add is missing argument 2."},
        {BasicArgumentForm::provider, true, 0, Thrown::native, "Add expects a numeric argument at position 1."},
        {DateTimeCompatibilityProvider::argumentForm, false, 1, Thrown::dateTime,
         "DateTime.Add is missing argument 2."},
        {DateTimeCompatibilityProvider::argumentForm, true, 0, Thrown::dateTime,
         "DateTime.Add expects a numeric argument at position 1."},
        {GameControlsProvider::argumentForm, false, 1, Thrown::extension, "GameControls.Add is missing argument 2."},
        {GameControlsProvider::argumentForm, true, 0, Thrown::extension,
         "GameControls.Add expects a numeric argument at position 1."},
    };
    // There is one text argument, so index 1 is missing and index 0 is not numeric.
    const std::vector<Value> arguments = {Value::string("x")};
    for (const auto& c : cases) {
        const auto [type, message] = thrown([&] {
            if (c.number)
                argNumber(arguments, c.index, "Add", c.form);
            else
                argString(arguments, c.index, "Add", c.form);
        });
        EXPECT_EQ(type, c.type) << c.message;
        EXPECT_EQ(message, c.message);
    }
    // With a form, argInteger reports a non-number with the same message as argNumber.
    EXPECT_EQ(thrown([&] { argInteger(arguments, 0, "Add", DateTimeCompatibilityProvider::argumentForm); }).second,
              "DateTime.Add expects a numeric argument at position 1.");
}

TEST(ExtensionProviderAssembly, IntegerAndOptionalArgumentReaders)
{
    const std::vector<Value> arguments = {Value::number(-2.9), Value::number(1e300), Value::string("7.5"),
                                          Value::array({{"1", Value::string("a")}})};
    // argInteger truncates toward zero, so -2.9 gives -2. It clamps 1e300 to the largest long
    // long, and it parses numeric text, so 7.5 gives 7.
    EXPECT_EQ(argInteger(arguments, 0, "Mid"), -2);
    EXPECT_EQ(argInteger(arguments, 1, "Mid"), std::numeric_limits<long long>::max());
    EXPECT_EQ(argInteger(arguments, 2, "Mid"), 7);
    EXPECT_EQ(optionalString(arguments, 2), "7.5");
    // optionalString gives empty text past the end. optionalArray gives null for a missing or
    // non-array argument, and otherwise a pointer to the argument's own payload.
    EXPECT_EQ(optionalString(arguments, 4), "");
    EXPECT_EQ(optionalArray(arguments, 2), nullptr);
    EXPECT_EQ(optionalArray(arguments, 4), nullptr);
    ASSERT_NE(optionalArray(arguments, 3), nullptr);
    EXPECT_EQ(optionalArray(arguments, 3), &arguments[3].arrayPayload());
}

TEST(ExtensionProviderAssembly, ProjectPathsResolveAgainstTheWorkingDirectory)
{
    const std::filesystem::path base = "/Users/u/prog";
    // projectURL drops a drive letter, turns backslashes into slashes, and resolves . and ..
    // against base. It also drops a trailing slash. A path starting with a slash stays absolute,
    // and .. never climbs above /. 1: is no drive, ~ is the home folder, and empty text gives
    // base.
    const std::pair<const char*, std::string> cases[] = {
        {"C:\\Temp\\a.txt", "/Users/u/prog/Temp/a.txt"},
        {"c:/x", "/Users/u/prog/x"},
        {"sub/../b.txt", "/Users/u/prog/b.txt"},
        {"./a/./b/", "/Users/u/prog/a/b"},
        {"/tmp/x", "/tmp/x"},
        {"\\tmp\\y", "/tmp/y"},
        {"../../../..", "/"},
        {"1:/x", "/Users/u/prog/1:/x"},
        {"~/x", (BasicUserDirectories::homeDirectory() / "x").lexically_normal().string()},
        {"~", BasicUserDirectories::homeDirectory().lexically_normal().string()},
        {"", "/Users/u/prog"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(projectURL(path, base).string(), expected) << path;
}

TEST(ExtensionProviderAssembly, SortedArrayRenumbersValuesKeepingTheirKind)
{
    const Value::Array values = {{"a", Value::number(10)}, {"b", Value::number(9)}, {"c", Value::string("x")}};
    // With numeric set, numbers sort by value ahead of texts. Keys become 1, 2, 3, and each value
    // keeps its kind.
    const Value::Array numeric = sortedArray(values, true);
    EXPECT_EQ(numeric, (Value::Array{{"1", Value::number(9)}, {"2", Value::number(10)}, {"3", Value::string("x")}}));
    const Value::Array texts = {
        {"a", Value::string("10")}, {"b", Value::string("9")}, {"c", Value::string("b")}, {"d", Value::string("A")}};
    // Without numeric, texts sort to 9, 10, A, b, the same order LDArray.Sort gives.
    EXPECT_EQ(sortedArray(texts, false),
              (Value::Array{{"1", Value::string("9")},
                            {"2", Value::string("10")},
                            {"3", Value::string("A")},
                            {"4", Value::string("b")}}));
    EXPECT_TRUE(sortedArray({}, true).empty());
    // An ordering that mixes numbers and texts is not transitive; sorting must still finish
    // with every value present exactly once.
    Value::Array mixed;
    // Every third value is text, either nan or z followed by the index, and the rest are numbers.
    // Comparisons across kinds can disagree, yet keys 1 to 200 must each appear exactly once.
    for (int index = 0; index < 200; ++index)
        mixed.emplace("k" + std::to_string(index),
                      index % 3 ? Value::number((index * 37) % 101)
                                : Value::string(index % 2 ? "nan" : "z" + std::to_string(index)));
    const auto sorted = sortedArray(mixed, true);
    ASSERT_EQ(sorted.size(), mixed.size());
    for (std::size_t position = 1; position <= sorted.size(); ++position)
        EXPECT_EQ(sorted.count(std::to_string(position)), 1u);
}

} // namespace

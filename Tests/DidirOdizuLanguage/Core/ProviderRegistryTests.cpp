/*
 * Exercises how runtime providers are registered and found by namespace: the registry rejects
 * invalid names and case-insensitive duplicates, lookups ignore case but not surrounding spaces,
 * and compatibility aliases resolve either to the matching member of a composite or to the whole
 * composite. Composite providers are checked to ask their members in order, stopping at the first
 * answer or exception. The bounded-wait helper is checked to add elapsed time to its counter only
 * for members that a wait-aware provider marks. RecordingProvider counts invocations and keeps
 * writes, so each test can see which inner provider was reached.
 */
#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "Core/BasicExtensionError.hpp"
#include "Core/BasicLibraryNamespaceCompatibility.hpp"
#include "Core/BasicLibraryRuntimeBoundedExternalWaitProvider.hpp"
#include "Core/BasicLibraryRuntimeRegistry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A provider that answers one member and one property, and records what it was asked.
class RecordingProvider : public BasicLibraryRuntimeProvider {
public:
    // member is the one name this provider answers for invoke, value and setValue; with the empty
    // default it answers only an empty member name. throws makes invoke and setValue raise
    // std::runtime_error instead, so composites can be checked for stopping at an error.
    RecordingProvider(std::string ns, std::string member = "", bool throws = false)
        : ns_(std::move(ns)), member_(std::move(member)), throws_(throws)
    {
    }
    std::string namespaceName() const override { return ns_; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member, const std::vector<BasicRuntimeValue>&) override
    {
        // Counted before the throw check, so a failing call still shows up in invocations; the
        // composite tests use this to prove which providers were never asked.
        ++invocations;
        if (throws_) throw std::runtime_error(ns_ + " failed");
        // The answer is the provider's own namespace string, so a test can tell from the result
        // alone which member of a composite replied.
        if (member == member_) return BasicRuntimeValue::string(ns_);
        return std::nullopt;
    }
    std::optional<BasicRuntimeValue> value(const std::string& property) override
    {
        // Appending " value" keeps property reads distinct from invoke results; value never
        // throws, unlike invoke and setValue.
        if (property == member_) return BasicRuntimeValue::string(ns_ + " value");
        return std::nullopt;
    }
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override
    {
        if (throws_) throw std::runtime_error(ns_ + " refused");
        // Returning false means the property is not this provider's, which lets the composite move
        // on to the next provider; stored is left untouched.
        if (property != member_) return false;
        stored = newValue;
        return true;
    }
    // Public so tests can read how often invoke ran; starts at 0.
    int invocations = 0;
    // Last value written through setValue; default-constructed, which the tests read as null when
    // no write happened.
    BasicRuntimeValue stored;

private:
    std::string ns_;
    std::string member_;
    bool throws_;
};

// A provider using only the defaults for properties.
class CallOnlyProvider : public BasicLibraryRuntimeProvider {
public:
    // Overrides only namespaceName and invoke, so value and setValue fall back to the base-class
    // defaults checked in the SetValue test.
    std::string namespaceName() const override { return "Calls"; }
    std::optional<BasicRuntimeValue> invoke(const std::string&, const std::vector<BasicRuntimeValue>&) override
    {
        return BasicRuntimeValue::null();
    }
};

// Shorthand for a non-throwing RecordingProvider; the empty default member means it answers no
// non-empty member.
std::shared_ptr<RecordingProvider> provider(const std::string& ns, const std::string& member = "")
{
    return std::make_shared<RecordingProvider>(ns, member);
}

// Builds a registry from providers and returns the BasicExtensionError message; an empty string
// means construction succeeded, and any other exception type propagates out of the test.
std::string registrationError(const std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>& providers)
{
    try {
        BasicLibraryRuntimeRegistry registry(providers);
    } catch (const BasicExtensionError& error) {
        return error.what();
    }
    return "";
}

TEST(ProviderRegistry, RegistrationValidatesAndRejectsDuplicates)
{
    // Each case lists namespaces registered together in order, with the expected error text, empty
    // for success. Duplicates are reported with the trimmed spelling of the later name ('FILES'
    // clashes with ' Files '), and an all-whitespace name is reported as empty, so trimming comes
    // before validation.
    const struct {
        std::vector<std::string> namespaces;
        const char* error;
    } cases[] = {
        {{"Math", "math"}, "An extension named 'math' is already registered."},
        {{" Files ", "FILES"}, "An extension named 'FILES' is already registered."},
        {{"2D"}, "Invalid extension namespace '2D'."},
        {{"My-Lib"}, "Invalid extension namespace 'My-Lib'."},
        {{""}, "Invalid extension namespace ''."},
        {{" \t\n"}, "Invalid extension namespace ''."},
        {{"Caf\xc3\xa9"}, "Invalid extension namespace 'Caf\xc3\xa9'."},
        {{"\xe2\x80\x83Spaced\xe2\x80\x83"}, ""}, // em spaces are trimmed
        {{"_private", "Lib_2", "Math"}, ""},
    };
    // The streamed first namespace labels a failing case in the gtest output.
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers;
        for (const auto& ns : c.namespaces) providers.push_back(provider(ns));
        EXPECT_EQ(registrationError(providers), c.error) << c.namespaces.front();
    }

    // Incremental registration stores the trimmed, lower-cased name as the key, so ' Files ' is
    // found under 'files'.
    BasicLibraryRuntimeRegistry registry;
    registry.registerProvider(provider(" Files "));
    EXPECT_EQ(registry.providersByNamespace().count("files"), 1u);
    // FAIL() is reached only if the duplicate was accepted; the error's kind and payload (the
    // normalized name) are checked rather than its text.
    try {
        registry.registerProvider(provider("files"));
        FAIL();
    } catch (const BasicExtensionError& error) {
        EXPECT_EQ(error.kind(), BasicExtensionError::Kind::duplicateNamespace);
        EXPECT_EQ(error.payload(), "files");
    }
}

// Lookup lower-cases the requested name but does not trim it, unlike registration: 'SORT' hits
// while ' sort' misses.
TEST(ProviderRegistry, LookupIsCaseInsensitiveAndUntrimmed)
{
    auto sort = provider("Sort");
    BasicLibraryRuntimeRegistry registry({sort});
    EXPECT_EQ(registry.provider("SORT"), sort);
    EXPECT_EQ(registry.provider("sort"), sort);
    EXPECT_EQ(registry.provider(" sort"), nullptr);
    EXPECT_EQ(registry.provider("Lists"), nullptr);
    // LDSort is an alias of Sort.
    EXPECT_EQ(registry.provider("ldsort"), sort);
}

// Math is a composite of MathPlus and LDMath, Serial holds PowerPorts, and Colors holds a provider
// named Palette.
TEST(ProviderRegistry, AliasesReachTheMatchingMemberOfACompositeOrTheWholeComposite)
{
    auto mathPlus = provider("MathPlus", "Cube");
    auto ldMath = provider("LDMath", "Power");
    auto math = std::make_shared<BasicCompositeLibraryRuntimeProvider>(
        "Math", std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>{mathPlus, ldMath});
    auto ports = provider("PowerPorts", "Open");
    auto serial = std::make_shared<BasicCompositeLibraryRuntimeProvider>(
        "Serial", std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>{ports});
    auto colors = std::make_shared<BasicCompositeLibraryRuntimeProvider>(
        "Colors", std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>{provider("Palette")});

    // With only Math registered, names of its members return those members and 'Math' returns the
    // composite. The PowerPorts alias finds nothing because its composite is absent.
    BasicLibraryRuntimeRegistry withoutSerial({math});
    EXPECT_EQ(withoutSerial.provider("mathplus"), mathPlus);
    EXPECT_EQ(withoutSerial.provider("LDMATH"), ldMath);
    EXPECT_EQ(withoutSerial.provider("Math"), math);
    EXPECT_EQ(withoutSerial.provider("Lists"), nullptr);
    EXPECT_EQ(withoutSerial.provider("PowerPorts"), nullptr);

    BasicLibraryRuntimeRegistry registry({math, serial, colors});
    EXPECT_EQ(registry.provider("PowerPorts"), ports);
    // No member named LDColours inside Colors: the whole composite answers.
    EXPECT_EQ(registry.provider("LDColours"), colors);

    // LDMath.Power reaches only the LDMath provider; Math.Power walks the composite.
    EXPECT_EQ(registry.provider("LDMath")->invoke("Power", {}), BasicRuntimeValue::string("LDMath"));
    // Zero shows that the LDMath lookup returned the inner provider itself, so MathPlus was never
    // asked.
    EXPECT_EQ(mathPlus->invocations, 0);
    // Through the composite, MathPlus is asked first and returns nullopt for Power, then LDMath
    // answers; the counter goes from 0 to 1.
    EXPECT_EQ(registry.provider("Math")->invoke("Power", {}), BasicRuntimeValue::string("LDMath"));
    EXPECT_EQ(mathPlus->invocations, 1);
}

TEST(ProviderRegistry, NamespacesAreLowerCasedAndSorted)
{
    // Input order Sort, audio, Colors comes back as lower-cased names in sorted order.
    BasicLibraryRuntimeRegistry registry({provider("Sort"), provider("audio"), provider("Colors")});
    EXPECT_EQ(registry.namespaces(), (std::vector<std::string>{"audio", "colors", "sort"}));
}

TEST(ProviderRegistry, CanonicalNamespacesOfAliases)
{
    using BasicLibraryNamespaceCompatibility::canonicalNamespace;
    // Pins the size of the alias table, so adding or removing an alias must update this count.
    EXPECT_EQ(BasicLibraryNamespaceCompatibility::aliases().size(), 20u);
    // Alias matching ignores case but not a trailing space. A canonical name such as Math is not
    // itself an alias and gives nullopt.
    const struct {
        const char* name;
        std::optional<std::string> canonical;
    } cases[] = {
        {"LDMath", "Math"},
        {"ldmath", "Math"},
        {"LDMATH", "Math"},
        {"PowerPorts", "Serial"},
        {"LDColours", "Colors"},
        {"DataExtension", "Data"},
        {"PowerInformation", "System"},
        {"Math", std::nullopt},
        {"LDMath ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(canonicalNamespace(c.name), c.canonical) << c.name;
}

TEST(CompositeProvider, AsksProvidersInOrderAndStopsAtTheFirstAnswerOrError)
{
    // Trace: first answers invoke X, so second stays at 0; both return nullopt for Y, which raises
    // second to 1.
    auto first = provider("A", "X");
    auto second = provider("B", "X");
    BasicCompositeLibraryRuntimeProvider composite("Both", {first, second});
    EXPECT_EQ(composite.namespaceName(), "Both");
    EXPECT_EQ(composite.invoke("X", {}), BasicRuntimeValue::string("A"));
    EXPECT_EQ(second->invocations, 0);
    EXPECT_EQ(composite.invoke("Y", {}), std::nullopt);
    EXPECT_EQ(second->invocations, 1);
    EXPECT_EQ(composite.value("X"), BasicRuntimeValue::string("A value"));
    EXPECT_EQ(composite.value("Y"), std::nullopt);

    // failing throws on every invoke and setValue. The checks on never show that the exception
    // propagates at once, with no fallback to later providers.
    auto failing = std::make_shared<RecordingProvider>("Broken", "X", true);
    auto never = provider("Never", "X");
    BasicCompositeLibraryRuntimeProvider broken("Broken", {failing, never});
    EXPECT_THROW(broken.invoke("X", {}), std::runtime_error);
    EXPECT_EQ(never->invocations, 0);
    EXPECT_THROW(broken.setValue(BasicRuntimeValue::number(1), "X"), std::runtime_error);
    EXPECT_TRUE(never->stored.isNull());
}

TEST(CompositeProvider, SetValueReportsWhetherAnyProviderHandledTheWrite)
{
    // The composite's setValue returns true when a provider accepts the write (Q goes to second)
    // and false when none does (R).
    auto first = provider("A", "P");
    auto second = provider("B", "Q");
    BasicCompositeLibraryRuntimeProvider composite("Both", {first, second});
    EXPECT_TRUE(composite.setValue(BasicRuntimeValue::number(7), "Q"));
    EXPECT_EQ(second->stored, BasicRuntimeValue::number(7));
    EXPECT_FALSE(composite.setValue(BasicRuntimeValue::number(8), "R"));

    // With the base defaults, value yields nullopt and setValue returns false for any property.
    CallOnlyProvider defaults;
    EXPECT_EQ(defaults.value("Anything"), std::nullopt);
    EXPECT_FALSE(defaults.setValue(BasicRuntimeValue::number(1), "Anything"));
}

TEST(CompositeProvider, CompatibilityProviderSearchesNestedComposites)
{
    // compatibilityProvider matches names case-insensitively, first against the composite's own
    // name and then recursively against its members. It returns nested composites as well as
    // leaves, and nullptr when nothing matches.
    auto inner = provider("LDMath");
    auto nested = std::make_shared<BasicCompositeLibraryRuntimeProvider>(
        "Inner", std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>{inner});
    auto outer = std::make_shared<BasicCompositeLibraryRuntimeProvider>(
        "Math", std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>>{provider("Other"), nested});
    EXPECT_EQ(outer->compatibilityProvider("MATH"), outer);
    EXPECT_EQ(outer->compatibilityProvider("ldmath"), inner);
    EXPECT_EQ(outer->compatibilityProvider("inner"), nested);
    EXPECT_EQ(outer->compatibilityProvider("MathPlus"), nullptr);

    // A composite on the stack, not held by a shared_ptr, still returns a pointer to itself for
    // its own name; only the raw pointer is compared.
    BasicCompositeLibraryRuntimeProvider unowned("Plain", {});
    EXPECT_EQ(unowned.compatibilityProvider("plain").get(), &unowned);
}

// Marks Wait and Fail as bounded external waits; invoke sleeps 30 ms for every member, and Fail
// then throws.
class WaitingProvider : public BasicLibraryRuntimeBoundedExternalWaitProvider {
public:
    std::string namespaceName() const override { return "Device"; }
    bool isBoundedExternalWaitMethod(const std::string& member) const override
    {
        return member == "Wait" || member == "Fail";
    }
    std::optional<BasicRuntimeValue> invoke(const std::string& member, const std::vector<BasicRuntimeValue>&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (member == "Fail") throw std::runtime_error("device gone");
        return BasicRuntimeValue::null();
    }
};

TEST(BoundedWaitProvider, OnlyMarkedMembersOfAdoptingProvidersCountAsExcludedWaiting)
{
    WaitingProvider device;
    // excluded accumulates seconds across calls; the bounds 0.025 to 5.0 leave room for timer
    // slack around the 30 ms sleep.
    double excluded = 0;
    EXPECT_EQ(BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(device, "Wait", {}, excluded),
              BasicRuntimeValue::null());
    EXPECT_GE(excluded, 0.025);
    EXPECT_LT(excluded, 5.0);

    const double afterWait = excluded;
    // Time spent before the exception is still added, so this call raises excluded by at least
    // 0.025 more.
    EXPECT_THROW(BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(device, "Fail", {}, excluded),
                 std::runtime_error);
    EXPECT_GE(excluded - afterWait, 0.025);

    // An unmarked member of a wait-aware provider, and a Wait member on a plain provider, both
    // leave excluded unchanged even though each invoke runs.
    const double afterFail = excluded;
    (void)BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(device, "Other", {}, excluded);
    EXPECT_EQ(excluded, afterFail);

    auto plain = provider("Plain", "Wait");
    EXPECT_EQ(BasicLibraryRuntimeBoundedExternalWaitProvider::invokeMeasuringWait(*plain, "Wait", {}, excluded),
              BasicRuntimeValue::string("Plain"));
    EXPECT_EQ(excluded, afterFail);
}

} // namespace

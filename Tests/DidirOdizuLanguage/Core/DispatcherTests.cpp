// The built-in dispatcher: resolution order, providers, argument readers and their messages.
#include "RuntimeTestSupport.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicCompositeLibraryRuntimeProvider.hpp"
#include "Core/BasicExtensionError.hpp"
#include "Core/BasicLibraryRuntimeBoundedExternalWaitProvider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A provider that records what it was asked and answers a few members and properties.
class RecordingProvider : public BasicLibraryRuntimeBoundedExternalWaitProvider {
public:
    // The name given here is what namespaceName reports, and the registry matches qualified calls
    // against it.
    explicit RecordingProvider(std::string name) : name_(std::move(name)) { }

    std::string namespaceName() const override { return name_; }

    // Every member asked for is recorded in calls, including ones it does not handle. Returning
    // std::nullopt leaves the call unanswered, and the dispatcher then reports it as an unknown
    // method, as the Missing case in the second test shows.
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override
    {
        calls.push_back(member);
        received = arguments;
        // Echo gives back its first argument unchanged, or an empty value when it was called with
        // none.
        if (member == "Echo") return arguments.empty() ? BasicRuntimeValue() : arguments.front();
        // The thrown text becomes the language error's message, placed at the calling statement.
        if (member == "Fail") throw std::runtime_error("The device is not connected.");
        if (member == "Wait") {
            // Sleeps 200 ms, which is longer than the 0.1 s timeout the clock test sets. The run
            // survives only because isBoundedExternalWaitMethod marks this member.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return BasicRuntimeValue::number(1);
        }
        return std::nullopt;
    }
    // Only Answer is readable here. Property reads go through this method and never through
    // invoke, so they do not appear in calls.
    std::optional<BasicRuntimeValue> value(const std::string& property) override
    {
        if (property == "Answer") return BasicRuntimeValue::number(42);
        return std::nullopt;
    }
    // Accepts only Setting. For any other property it returns false, and the test shows the
    // runtime still reads back the value it was given, as with Device.Other = 5.
    bool setValue(const BasicRuntimeValue& newValue, const std::string& property) override
    {
        if (property != "Setting") return false;
        setting = newValue;
        return true;
    }
    // Only the member marked here has its time excluded from the execution clock.
    bool isBoundedExternalWaitMethod(const std::string& member) const override { return member == "Wait"; }

    // The fields are public so that tests can inspect what the provider received after a run.
    std::vector<std::string> calls;
    std::vector<BasicRuntimeValue> received;
    std::optional<BasicRuntimeValue> setting;

private:
    std::string name_;
};

TEST(DispatcherTest, RegisteringTheSameNamespaceTwiceInAnyCaseFails)
{
    // The two names differ only in case, so the registry treats them as the same namespace.
    std::vector<std::shared_ptr<BasicLibraryRuntimeProvider>> providers{std::make_shared<RecordingProvider>("Math"),
                                                                        std::make_shared<RecordingProvider>("math")};
    try {
        // The constructor itself throws, so the registry is never built and FAIL is not reached.
        BasicLibraryRuntimeRegistry registry(providers);
        FAIL() << "no error";
    } catch (const std::exception& error) {
        // The message quotes the later registration, spelled as that provider gave it.
        EXPECT_STREQ(error.what(), "An extension named 'math' is already registered.");
    }
}

TEST(DispatcherTest, ProvidersAnswerCallsPropertiesAndWritesAfterBuiltinsAndSubs)
{
    auto provider = std::make_shared<RecordingProvider>("Device");
    RuntimeRun run;
    // The registry is swapped in before run, so the compiled program sees the provider.
    run.runtime->extensionRegistry = BasicLibraryRuntimeRegistry({provider});
    // The lower-case device.Echo still reaches the provider, so namespace matching ignores case.
    // The array a passes through Echo and is written as k=1;. Reading Answer, writing Setting and
    // reading it back all go through value and setValue.
    run.run("a[\"k\"] = 1\n"
            "TextWindow.WriteLine(device.Echo(a))\n"
            "TextWindow.WriteLine(Device.Answer)\n"
            "Device.Setting = \"on\"\n"
            "TextWindow.WriteLine(Device.Setting)\n"
            "Device.Other = 5\n"
            "TextWindow.WriteLine(Device.Other)\n"
            "Device.Missing()\n");
    // Each WriteLine adds a newline. Device.Missing() writes nothing and ends the run with the
    // error checked next.
    EXPECT_EQ(run.runtime->output, "k=1;\n42\non\n5\n");
    EXPECT_EQ(run.errorMessage(),
              "Unknown method 'Device.Missing'. The library may not be implemented yet or its "
              "extension provider did not handle it.");
    // Only the two method calls reach invoke. The property read and the two writes do not appear
    // in the list.
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"Echo", "Missing"}));
    ASSERT_TRUE(provider->setting);
    EXPECT_EQ(provider->setting->stringValue(), "on");
}

TEST(DispatcherTest, ProviderFailureCarriesTheCallingStatementsLocation)
{
    auto provider = std::make_shared<RecordingProvider>("Device");
    RuntimeRun run;
    run.runtime->extensionRegistry = BasicLibraryRuntimeRegistry({provider});
    run.run("x = 1\n  y = Device.Fail()\n");
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->message, "The device is not connected.");
    EXPECT_EQ(run.error->token.line, 2);
    EXPECT_EQ(run.error->token.column, 3);
}

TEST(DispatcherTest, MarkedProviderWaitsAreNotCountedAgainstTheClock)
{
    auto provider = std::make_shared<RecordingProvider>("Device");
    RuntimeRun run;
    run.runtime->extensionRegistry = BasicLibraryRuntimeRegistry({provider});
    // A limit of 0.1 s against the 200 ms sleep in Wait: without the exclusion the run would time
    // out.
    run.runtime->executionTimeout = 0.1;
    run.run("x = Device.Wait()\ny = 2");
    EXPECT_FALSE(run.error) << run.report();
    // At least 0.15 s of the 0.2 s sleep is recorded as excluded wait time.
    EXPECT_GE(run.runtime->dispatchExcludedWaitSeconds, 0.15);
}

TEST(DispatcherTest, NamesWithoutProviderOrPointAreUnknown)
{
    // The first call has a qualified name that no provider owns. The second has no point in its
    // name at all.
    for (const char* call : {"Nowhere.Thing()", "Lonely()"}) {
        RuntimeRun run;
        run.run(call);
        EXPECT_TRUE(run.errorMessage().starts_with("Unknown method '")) << call;
    }
}

TEST(DispatcherTest, SubOfABuiltinNamespaceIsNeverReachedThroughTheBuiltinName)
{
    // The built-in member answers first even when a Sub has the same qualified key.
    RuntimeRun run;
    // Sub keys are stored as the lower-cased qualified name. This empty Sub shares its key with
    // the built-in.
    run.runtime->subroutines["textwindow.write"] = BasicSubroutine{};
    run.run("TextWindow.Write(\"built-in\")");
    EXPECT_EQ(run.runtime->output, "built-in");
}

TEST(DispatcherTest, ArgumentReadersAndTheirMessages)
{
    BasicRuntime runtime;
    // The second text carries a trailing space, which the string reader keeps but the number
    // reader rejects.
    const std::vector<BasicValue> two{BasicValue::text("12"), BasicValue::text("12 ")};
    const std::span<const BasicValue> arguments(two);
    // The lambda runs the read and gives back the BasicLanguageError message, or "no error" when
    // nothing is thrown.
    auto message = [](auto&& read) {
        try {
            read();
        } catch (const BasicLanguageError& error) {
            return error.message;
        }
        return std::string("no error");
    };
    // Indexes are 0-based, so index 1 is the second value, read as text with its trailing space
    // kept.
    EXPECT_EQ(runtime.stringArgument(arguments, 1, "Shapes.Move"), "12 ");
    // Index 2 is past the two values. The message counts from 1, so it names argument 3.
    EXPECT_EQ(message([&] { runtime.stringArgument(arguments, 2, "Shapes.Move"); }),
              "Shapes.Move is missing argument 3.");
    EXPECT_EQ(runtime.argumentNumber(arguments, 0, "Shapes.Move"), 12);
    // Numbers are not trimmed, so "12 " fails even though "12" reads as 12.
    EXPECT_EQ(message([&] { runtime.argumentNumber(arguments, 1, "Shapes.Move"); }),
              "Shapes.Move requires a number; received '12 '.");
    // The member name is echoed exactly as passed, lower case included.
    EXPECT_EQ(message([&] { runtime.argumentNumber(arguments, 5, "shapes.move"); }),
              "shapes.move is missing argument 6.");
    // Asking for 6 when only 2 are present fails on the count before any value is read. Asking for
    // 2 fails on the second value instead.
    EXPECT_EQ(message([&] { runtime.numericArguments(arguments, 6, "GraphicsWindow.DrawLine"); }),
              "GraphicsWindow.DrawLine expects 6 numeric arguments.");
    EXPECT_EQ(message([&] { runtime.numericArguments(arguments, 2, "GraphicsWindow.DrawLine"); }),
              "GraphicsWindow.DrawLine requires a number; received '12 '.");
    // With a count of 1 only the first value is read, so the bad second one is never checked.
    EXPECT_EQ(runtime.numericArguments(arguments, 1, "X"), std::vector<double>{12});
    const std::vector<BasicValue> odd{BasicValue(), BasicValue::emptyArray(), BasicValue::boolean(true)};
    // An empty value and an empty array both show as '' in the message, while boolean true reads
    // as the number 1.
    EXPECT_EQ(message([&] { runtime.argumentNumber(odd, 0, "M"); }), "M requires a number; received ''.");
    EXPECT_EQ(message([&] { runtime.argumentNumber(odd, 1, "M"); }), "M requires a number; received ''.");
    EXPECT_EQ(runtime.argumentNumber(odd, 2, "M"), 1);
}

TEST(DispatcherTest, BooleanCoercionTable)
{
    struct Case {
        BasicValue value;
        bool expected;
    };
    // Text is trimmed, including a non-breaking space and an em space, and matched without regard
    // to case against yes, on, 1 and true. Any non-zero number is true, but the text "2" is false.
    const Case cases[] = {
        {BasicValue::text("  Yes \n"), true},
        {BasicValue::text("ON"), true},
        {BasicValue::text("1"), true},
        {BasicValue::text("TRUE"), true},
        {BasicValue::number(2), true},
        {BasicValue::boolean(true), true},
        {BasicValue::text("2"), false},
        {BasicValue::text("no"), false},
        {BasicValue::text(""), false},
        {BasicValue(), false},
        {BasicValue::number(0), false},
        {BasicValue::emptyArray(), false},
        {BasicValue::text("\u00a0on\u2003"), true},
    };
    // The value's text is streamed so that a failure shows which case failed.
    for (const Case& c : cases) EXPECT_EQ(BasicRuntime::booleanValue(c.value), c.expected) << c.value.stringValue();
}

TEST(DispatcherTest, GraphicsEventBookkeeping)
{
    RuntimeRun run;
    BasicRuntime& runtime = *run.runtime;
    // Showing a message is not counted as a render operation.
    runtime.emitGraphics(BasicGraphicsEvent::showMessage("hi", "title"));
    EXPECT_EQ(runtime.renderOperationCount, 0);
    runtime.emitGraphics(BasicGraphicsEvent::clear());
    EXPECT_EQ(runtime.renderOperationCount, 1);
    EXPECT_FALSE(runtime.observedReentrantRendering);
    // The configuration event counts as a render operation. All three events still reach the
    // test's recorder.
    runtime.emitGraphicsConfiguration();
    EXPECT_EQ(runtime.renderOperationCount, 2);
    EXPECT_EQ(run.graphicsEvents.size(), 3u);
    // A handler that renders while it is being called marks re-entrant rendering.
    runtime.graphicsWindowHandler = [&](const BasicGraphicsEvent& event) {
        if (std::holds_alternative<BasicGraphicsEvent::ShowMessage>(event.value))
            runtime.emitGraphics(BasicGraphicsEvent::clear());
    };
    runtime.emitGraphics(BasicGraphicsEvent::showMessage("a", "b"));
    EXPECT_TRUE(runtime.observedReentrantRendering);
    // The callback depth returns to 0 once the nested emit unwinds.
    EXPECT_EQ(runtime.graphicsCallbackDepth, 0);
}

TEST(DispatcherTest, TableRejectsDuplicateRegistrations)
{
    BasicBuiltinTable table;
    // Names are lower-cased when added, so "foo.BAR" collides with "Foo.Bar" and addMember throws
    // std::logic_error.
    table.addMember("Foo.Bar", [](BasicRuntime&, const BasicBuiltinCall&) { return BasicValue(); });
    EXPECT_THROW(table.addMember("foo.BAR", [](BasicRuntime&, const BasicBuiltinCall&) { return BasicValue(); }),
                 std::logic_error);
    EXPECT_NE(table.member("foo.bar"), nullptr);
    // member does not lower-case its argument, so callers must pass the lower-cased key.
    EXPECT_EQ(table.member("Foo.Bar"), nullptr); // look-ups take the lower-cased name
    // The shared table already holds the built-in members, under lower-cased names.
    EXPECT_NE(BasicBuiltinTable::shared().member("textwindow.writeline"), nullptr);
}

} // namespace

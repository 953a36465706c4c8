// Input events applied to a run: the input state, the handlers they run and what a failing
// handler leaves behind.
#include "Core/BasicRuntimeBox.hpp"
#include "Core/BasicRuntimeEventSession.hpp"
#include "Core/BasicRuntimeTimerDriver.hpp"
#include "Interpreter/BasicInterpreter.hpp"
#include "Library/BasicLibraryState.hpp"
#include "RuntimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Input = BasicGraphicsInputEvent;

// A program run whose handlers are then fed input directly.
struct InputRun : RuntimeRun {
    // Runs the program's main part at construction and expects it to finish without an error,
    // printing the source if it does not. Tests then feed events to the handlers that program
    // registered.
    explicit InputRun(std::string_view source)
    {
        run(source);
        EXPECT_EQ(errorMessage(), "") << source;
    }

    // Handles one event; returns the handler's error message, or "".
    std::string send(const Input& event)
    {
        // Only BasicLanguageError is caught. It is stored in error so a test can read its
        // execution context afterwards, and its message is returned. A successful event leaves
        // error as it was and returns the empty string.
        try {
            runtime->handleGraphicsInput(event);
        } catch (const BasicLanguageError& thrown) {
            error = thrown;
            return thrown.message;
        }
        return "";
    }

    // Puts a control straight into the library state without running program code. It adds a shape
    // to graphicsShapes, appends its id to graphicsShapeOrder and records a BasicControlRecord
    // with empty text. The order list matters: the click test shows that when shapes overlap, the
    // one added later takes the hit.
    void addControl(const std::string& id, BasicControlRecord::Kind kind, double x, double y, double w, double h,
                    bool visible = true)
    {
        BasicGraphicsShape shape;
        shape.id = id;
        // Only buttons get a button shape. Every other kind, multilineTextBox included, becomes a
        // text-box shape.
        shape.kind = kind == BasicControlRecord::Kind::button ? BasicGraphicsShape::Kind::button
                                                              : BasicGraphicsShape::Kind::textBox;
        shape.x = x, shape.y = y, shape.width = w, shape.height = h, shape.isVisible = visible;
        BasicLibraryState::of(*runtime).graphicsShapes[id] = shape;
        BasicLibraryState::of(*runtime).graphicsShapeOrder.push_back(id);
        BasicLibraryState::of(*runtime).controls[id] = BasicControlRecord{kind, "", id};
    }
};

// Each handler writes one line naming its event plus the value that event sets. The output
// therefore records which handlers ran, in which order, and what state they saw.
constexpr const char* loggingHandlers = R"(
Sub OnDown
  TextWindow.WriteLine("down " + GraphicsWindow.MouseX + "," + GraphicsWindow.MouseY + " " + GraphicsWindow.LastMouseButton)
EndSub
Sub OnClicked
  TextWindow.WriteLine("clicked " + Controls.LastClickedButton)
EndSub
Sub OnText
  TextWindow.WriteLine("text " + GraphicsWindow.LastText)
EndSub
Sub OnTyped
  TextWindow.WriteLine("typed " + Controls.LastTypedTextBox)
EndSub
GraphicsWindow.MouseDown = OnDown
Controls.ButtonClicked = OnClicked
GraphicsWindow.TextInput = OnText
Controls.TextTyped = OnTyped
)";

TEST(InputHandlingTests, MouseDownHandlerDrawsWhereTheMouseWasPressed)
{
    InputRun run(R"(
Sub OnDown
  GraphicsWindow.FillEllipse(GraphicsWindow.MouseX - 5, GraphicsWindow.MouseY - 5, 10, 10)
EndSub
GraphicsWindow.MouseDown = OnDown)");
    EXPECT_EQ(run.send(Input::mouseDown(120, 80, "left")), "");
    ASSERT_EQ(run.graphicsEvents.size(), 1u);
    const auto* draw = std::get_if<BasicGraphicsEvent::Draw>(&run.graphicsEvents[0].value);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->command.kind, BasicGraphicsCommand::Kind::filledEllipse);
    // The ellipse's corner is offset 5 from the press: 120 - 5 = 115 and 80 - 5 = 75.
    EXPECT_EQ(draw->command.x, 115);
    EXPECT_EQ(draw->command.y, 75);
}

TEST(InputHandlingTests, EventsUpdateTheInputStateWithOrWithoutHandlers)
{
    InputRun run("x = 1");
    BasicRuntime& r = *run.runtime;
    // Saved so the end of the test can count one dispatch per event, even though this program
    // registers no handler.
    const std::int64_t dispatches = r.executionDispatchSequence;

    // Button names are matched without regard to case, but the last button keeps the case it was
    // sent in.
    run.send(Input::mouseDown(1, 2, "Right"));
    EXPECT_TRUE(r.graphicsRightButtonDown);
    EXPECT_EQ(r.graphicsLastMouseButton, "Right");
    run.send(Input::mouseDown(1, 2, "back"));
    run.send(Input::mouseDown(1, 2, "Forward"));
    // "back" and "Forward" set the X1 and X2 flags checked below. The effect of "button7" is not
    // checked here, though it still counts as a dispatch.
    run.send(Input::mouseDown(1, 2, "button7"));
    EXPECT_TRUE(r.graphicsX1ButtonDown);
    EXPECT_TRUE(r.graphicsX2ButtonDown);
    // Lower-case "right" releases the button pressed as "Right", and the release also moves the
    // recorded position to 3,4.
    run.send(Input::mouseUp(3, 4, "right"));
    EXPECT_FALSE(r.graphicsRightButtonDown);
    EXPECT_EQ(r.graphicsMouseX, 3);
    // Wheel deltas are stored as sent, fractions and signs included, and the wheel event also
    // updates the position.
    run.send(Input::scrollWheel(5, 6, -1.5, 2));
    EXPECT_EQ(r.graphicsMouseY, 6);
    EXPECT_EQ(r.graphicsMouseWheelDeltaX, -1.5);
    EXPECT_EQ(r.graphicsMouseWheelDeltaY, 2);
    // Leaving the window still records the exit point.
    run.send(Input::mouseExit(7, 8));
    EXPECT_EQ(r.graphicsMouseX, 7);

    // Keys are kept lower-cased in graphicsKeysDown, so "A" and "Space" become "a" and "space". A
    // repeat adds its key as well as setting the repeat flag.
    run.send(Input::keyDown("A"));
    run.send(Input::keyRepeat("Space"));
    EXPECT_TRUE(r.graphicsKeyRepeat);
    EXPECT_EQ(r.graphicsKeysDown, (std::set<std::string>{"a", "space"}));
    // "SPACE" removes "space" and clears the repeat flag, while graphicsLastKey keeps the name as
    // sent.
    run.send(Input::keyUp("SPACE"));
    EXPECT_FALSE(r.graphicsKeyRepeat);
    EXPECT_EQ(r.graphicsLastKey, "SPACE");
    EXPECT_EQ(r.graphicsKeysDown, (std::set<std::string>{"a"}));

    // A modifier event replaces the whole set with lower-cased names.
    run.send(Input::modifierFlagsChanged({"Shift", "Command"}));
    EXPECT_EQ(r.graphicsModifiersDown, (std::set<std::string>{"shift", "command"}));
    run.send(Input::textInput("é"));
    EXPECT_EQ(r.graphicsLastText, "é");

    // Losing focus releases every key, modifier and button flag checked here. The right button was
    // already released above.
    run.send(Input::focusLost());
    EXPECT_TRUE(r.graphicsKeysDown.empty());
    EXPECT_TRUE(r.graphicsModifiersDown.empty());
    EXPECT_FALSE(r.graphicsLeftButtonDown || r.graphicsX1ButtonDown || r.graphicsX2ButtonDown);
    // The position and the last key stay.
    EXPECT_EQ(r.graphicsMouseX, 7);
    EXPECT_EQ(r.graphicsLastKey, "SPACE");

    // Every event was a dispatch of its own, and none is left in progress.
    EXPECT_EQ(r.executionDispatchSequence, dispatches + 13);
    EXPECT_EQ(r.activeExecutionDispatchDepth, 0);
}

TEST(InputHandlingTests, PropertiesReadTheInputState)
{
    InputRun run(R"(
Sub OnKey
  TextWindow.WriteLine(GraphicsWindow.LastKey + " " + Keyboard.IsKeyDown("a") + " " + Keyboard.IsKeyDown("A") + " " + GraphicsWindow.IsShiftKeyDown + " " + GraphicsWindow.IsControlKeyDown + " " + GraphicsWindow.IsCtrlKeyDown + " " + Mouse.IsKeyRepeat)
EndSub
GraphicsWindow.KeyDown = OnKey)");
    // Worked output for the KeyDown of "A", sent after Shift and Control go down: it prints A,
    // then True for both "a" and "A" because key lookup ignores case, True for Shift, Control and
    // the Ctrl alias, and False for repeat. The repeat of "b" also runs the KeyDown handler. "a"
    // still reads as held because no key-up was sent, the cleared modifiers read False, and repeat
    // reads True.
    run.send(Input::modifierFlagsChanged({"Shift", "Control"}));
    run.send(Input::keyDown("A"));
    run.send(Input::modifierFlagsChanged({}));
    run.send(Input::keyRepeat("b"));
    EXPECT_EQ(run.runtime->output, "A True True True True True False\nb True True False False False True\n");
}

TEST(InputHandlingTests, LeftClickOnAButtonRunsMouseDownThenButtonClicked)
{
    InputRun run(loggingHandlers);
    // Control1 spans x 10 to 60 and y 10 to 30, and Control2 spans x 40 to 90. The point 60,30 is
    // Control1's far corner and also lies inside Control2, and the click goes to Control2.
    run.addControl("Control1", BasicControlRecord::Kind::button, 10, 10, 50, 20);
    run.addControl("Control2", BasicControlRecord::Kind::button, 40, 10, 50, 20);
    run.addControl("Control3", BasicControlRecord::Kind::button, 200, 200, 50, 20, false);

    run.send(Input::mouseDown(60, 30, "left")); // both contain the point; the later one is on top
    run.send(Input::mouseDown(10, 10, "Left")); // the edge belongs to the control
    // A right press runs MouseDown only. The left-button presses trigger ButtonClicked whatever
    // their case, and the hidden Control3 is never hit.
    run.send(Input::mouseDown(20, 20, "right"));
    run.send(Input::mouseDown(210, 210, "left")); // hidden
    EXPECT_EQ(run.runtime->output,
              "down 60,30 left\nclicked Control2\n"
              "down 10,10 Left\nclicked Control1\n"
              "down 20,20 right\n"
              "down 210,210 left\n");
}

TEST(InputHandlingTests, AFailingMouseDownHandlerSkipsTheButtonClickedHandler)
{
    InputRun run(R"(
Sub OnDown
  x = 1 / "a"
EndSub
Sub OnClicked
  TextWindow.WriteLine("clicked")
EndSub
GraphicsWindow.MouseDown = OnDown
Controls.ButtonClicked = OnClicked)");
    run.addControl("Control1", BasicControlRecord::Kind::button, 0, 0, 50, 20);
    // Dividing 1 by "a" fails inside OnDown, so send returns its message and OnClicked never
    // writes.
    EXPECT_NE(run.send(Input::mouseDown(5, 5, "left")), "");
    EXPECT_EQ(run.runtime->output, "");
    // The state change before the handler stays.
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).lastClickedButton, "Control1");
}

TEST(InputHandlingTests, TypedTextGoesIntoTheFocusedTextBoxAndItsShape)
{
    InputRun run(loggingHandlers);
    run.send(Input::textInput("z")); // no focus yet: only the text input handler
    run.addControl("Control1", BasicControlRecord::Kind::textBox, 0, 0, 100, 20);
    run.addControl("Control2", BasicControlRecord::Kind::multilineTextBox, 0, 50, 100, 20);
    // Control2 spans y 50 to 70, so the press at 5,55 focuses it rather than Control1, which spans
    // y 0 to 20.
    run.send(Input::mouseDown(5, 55, "left"));
    run.send(Input::mouseDown(500, 500, "left")); // clicking elsewhere keeps the focus
    // Each text input runs the TextInput handler first and TextTyped second, and the text is
    // appended to the focused box: "ab" then "c" gives "abc".
    run.send(Input::textInput("ab"));
    run.send(Input::textInput("c"));

    EXPECT_EQ(run.runtime->output,
              "text z\ndown 5,55 left\ndown 500,500 left\n"
              "text ab\ntyped Control2\ntext c\ntyped Control2\n");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).focusedTextBox, "Control2");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).controls["Control2"].text, "abc");
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).graphicsShapes["Control2"].text, "abc");
    // There are two graphics events in all; the second carries the finished text and is applied
    // with no animation.
    ASSERT_EQ(run.graphicsEvents.size(), 2u);
    const auto* update = std::get_if<BasicGraphicsEvent::AddOrUpdateShape>(&run.graphicsEvents[1].value);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->shape.text, "abc");
    EXPECT_EQ(update->animationDuration, 0);
    // The box that never had focus keeps its empty text.
    EXPECT_EQ(BasicLibraryState::of(*run.runtime).controls["Control1"].text, "");
}

TEST(InputHandlingTests, OtherEventsReachTheirHandlers)
{
    // ControllerButtonDown is set with the string "log", and it still finds Sub Log, so handler
    // names given as strings are matched without regard to case.
    InputRun run(R"(
Sub Log
  TextWindow.WriteLine("ran")
EndSub
Timer.Tick = Log
GameController.ControllerButtonDown = "log"
GraphicsWindow.MouseWheel = Log
GraphicsWindow.MouseLeave = Log)");
    // Only a controller button press reaches ControllerButtonDown, and mouseExit is dispatched to
    // MouseLeave.
    const std::vector<Input> reaching = {Input::timerTick(), Input::controllerButtonChanged("A", true),
                                         Input::scrollWheel(0, 0, 1, 1), Input::mouseExit(0, 0)};
    // The release and the key, modifier and focus events have no handler set here. Four "ran"
    // lines therefore mean that only the four events above ran Log.
    const std::vector<Input> notReaching = {Input::controllerButtonChanged("A", false), Input::keyUp("x"),
                                            Input::modifierFlagsChanged({"Shift"}), Input::focusLost()};
    for (const Input& event : reaching) run.send(event);
    for (const Input& event : notReaching) run.send(event);
    EXPECT_EQ(run.runtime->output, "ran\nran\nran\nran\n");
}

TEST(InputHandlingTests, HandlerRegistrationErrorsAppearOnlyWhenTheEventArrives)
{
    struct Case {
        const char* source;
        Input event;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"GraphicsWindow.MouseDown = OnX", Input::mouseDown(0, 0, "left"),
         "Event handler 'OnX' is not a declared Sub."},
        {"Sub OnKey(k)\nEndSub\nGraphicsWindow.KeyDown = OnKey", Input::keyDown("a"),
         "Event handler 'OnKey' must not declare parameters."},
        {"Timer.Tick = \"Missing\"", Input::timerTick(), "Event handler 'Missing' is not a declared Sub."},
    };
    // Assigning a bad handler does not fail the main program, since InputRun's constructor expects
    // no error. The message comes only from send.
    for (const Case& c : cases) {
        InputRun run(c.source);
        EXPECT_EQ(run.send(c.event), c.message) << c.source;
        ASSERT_TRUE(run.error);
        // These are plain language errors rather than execution limits, so no classification is
        // set.
        EXPECT_FALSE(run.error->executionContext->classification.has_value());
        // The failed dispatch leaves no call depth or dispatch depth behind.
        EXPECT_EQ(run.runtime->callDepth, 0);
        EXPECT_EQ(run.runtime->eventDispatchDepth, 0);
    }
}

TEST(InputHandlingTests, AFailingHandlerIsReportedWithItsEventAndTheCallStateIsRestored)
{
    InputRun run(R"(
Sub OnDown
  TextWindow.WriteLine("before")
  Helper()
EndSub
Sub Helper
  Missing.Call()
EndSub
GraphicsWindow.MouseDown = OnDown)");
    BasicRuntime& r = *run.runtime;
    // Outer values preset so the checks at the end can show the failing dispatch puts each one
    // back exactly.
    r.activeEventType = "Outer";
    r.activeModuleNamespace = "Geo";
    r.activeCallDepthLimit = 20;
    EXPECT_NE(run.send(Input::mouseDown(0, 0, "left")), "");
    const std::string report = run.report();
    EXPECT_NE(report.find("  Event: MouseDown\n"), std::string::npos) << report;
    EXPECT_NE(report.find("    EventHandler(OnDown) [Main.sb:2:1]\n    Helper"), std::string::npos) << report;
    EXPECT_NE(report.find("  Event dispatch depth: 1\n"), std::string::npos) << report;

    // Output written before the failure is kept, while the call stack and depths are emptied.
    EXPECT_EQ(r.output, "before\n");
    EXPECT_EQ(r.callDepth, 0);
    EXPECT_TRUE(r.callStack.empty());
    EXPECT_TRUE(r.callStackLocations.empty());
    EXPECT_EQ(r.eventDispatchDepth, 0);
    EXPECT_EQ(r.activeEventType, "Outer");
    EXPECT_EQ(r.activeModuleNamespace, "Geo");
    EXPECT_EQ(r.activeCallDepthLimit, 20);
    EXPECT_EQ(r.activeExecutionDispatchDepth, 0);
}

TEST(InputHandlingTests, TheHandlerDepthGuardStopsNestedDispatch)
{
    InputRun run("Sub OnTick\nEndSub\nTimer.Tick = OnTick");
    BasicRuntime& r = *run.runtime;
    // With callDepth already at the limit, the tick is refused before OnTick runs. The message
    // quotes 32 as the limit.
    r.callDepth = r.subroutineDepthLimit;
    const std::string expected = "Maximum graphics event-handler call depth (32) exceeded. Event execution was "
                                 "stopped to protect the runtime from stack exhaustion.";
    EXPECT_EQ(run.send(Input::timerTick()), expected);
    EXPECT_EQ(run.error->executionContext->classification, BasicExecutionLimitClassification::deepSubroutineCalls);

    // A nonzero eventDispatchDepth marks the tick as nested. That classification is reported even
    // though callDepth is still at the limit, and the refusal leaves callDepth unchanged.
    r.eventDispatchDepth = 1;
    EXPECT_EQ(run.send(Input::timerTick()), expected);
    EXPECT_EQ(run.error->executionContext->classification, BasicExecutionLimitClassification::recursiveEventDispatch);
    EXPECT_EQ(r.callDepth, r.subroutineDepthLimit);
}

TEST(InputHandlingTests, WithDepthLimitOneAHandlerRunsButCannotCallASub)
{
    InputRun run(R"(
Sub OnTick
  TextWindow.WriteLine("in handler")
  Inner()
EndSub
Sub Inner
  TextWindow.WriteLine("inner")
EndSub
Timer.Tick = OnTick)");
    // Both limits are lowered to 1. OnTick itself runs, so its line appears, but calling Inner
    // goes past the limit. That fails with the ordinary subroutine message rather than the
    // event-handler one.
    run.runtime->subroutineDepthLimit = 1;
    run.runtime->activeCallDepthLimit = 1;
    EXPECT_EQ(run.send(Input::timerTick()),
              "Maximum subroutine call depth (1) exceeded. Execution was stopped to protect the runtime from stack "
              "exhaustion.");
    EXPECT_EQ(run.runtime->output, "in handler\n");
}

TEST(InputHandlingTests, EachEventGetsAFreshBudgetAndEndedOrCancelledRunsRunNoHandler)
{
    InputRun run("Sub OnTick\n  n = n + 1\nEndSub\nTimer.Tick = OnTick");
    BasicRuntime& r = *run.runtime;
    // Leftover budget values, as if from an earlier dispatch; the tick must reset them.
    r.statementsInCurrentDispatch = 999;
    r.dispatchExcludedWaitSeconds = 5;
    run.send(Input::timerTick());
    // OnTick runs exactly one statement, so the counter reads 1. n starts unset, and n + 1 gives
    // "1".
    EXPECT_EQ(r.statementsInCurrentDispatch, 1);
    EXPECT_EQ(r.dispatchExcludedWaitSeconds, 0);
    EXPECT_EQ(r.getVariable("n")->stringValue(), "1");

    // With the program ended, and then with the run cancelled, neither event runs a handler, so n
    // stays 1.
    r.programEnded = true;
    run.send(Input::timerTick());
    r.programEnded = false;
    r.cancellation->cancel();
    run.send(Input::keyDown("q"));
    EXPECT_EQ(r.getVariable("n")->stringValue(), "1");
    // The state still changes.
    EXPECT_EQ(r.graphicsLastKey, "q");
}

TEST(InputHandlingTests, HandlerEndingTheProgramStopsItsFollowUp)
{
    InputRun run(R"(
Sub OnDown
  Program.End()
  TextWindow.WriteLine("not reached")
EndSub
Sub OnClicked
  TextWindow.WriteLine("clicked")
EndSub
GraphicsWindow.MouseDown = OnDown
Controls.ButtonClicked = OnClicked)");
    run.addControl("Control1", BasicControlRecord::Kind::button, 0, 0, 50, 20);
    // Program.End inside OnDown stops the rest of OnDown and the ButtonClicked that would follow
    // for Control1, so nothing is written.
    run.send(Input::mouseDown(5, 5, "left"));
    EXPECT_TRUE(run.runtime->programEnded);
    EXPECT_EQ(run.runtime->output, "");
}

// The run's event box delivers window input to the record on its worker thread.
TEST(InputHandlingTests, InputSentThroughTheEventSessionDrawsAtThePressedPoint)
{
    // Held by shared_ptr because the callbacks given to the box capture it and run on the box's
    // worker thread.
    auto run = std::make_shared<InputRun>(R"(
Sub OnDown
  GraphicsWindow.DrawLine(0, 0, GraphicsWindow.MouseX, GraphicsWindow.MouseY)
EndSub
GraphicsWindow.MouseDown = OnDown)");
    BasicRuntimeBoxProgram program;
    program.handleGraphicsInput = [run](const Input& event) { run->runtime->handleGraphicsInput(event); };
    program.programEnded = [run] { return run->runtime->programEnded; };
    // The box shares the run's cancellation object.
    auto box = BasicRuntimeBox::make(program, std::make_shared<BasicRuntimeTimerDriver>(), nullptr,
                                     run->runtime->cancellation);
    auto session = BasicRuntimeBox::makeEventSession(box, nullptr);
    // This event is sent before finishStartup, yet it is still delivered, and before the second
    // one, as the draw order shows.
    session->send(Input::mouseDown(33, 44, "left"));
    box->finishStartup(false);
    session->send(Input::mouseDown(55, 66, "left"));

    // Polls every 5 ms for up to 5 seconds until the queue is empty, so a stuck worker shows up as
    // failed assertions instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (box->pendingEvents().size() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Ending the program and waiting for the drains stops the worker before graphicsEvents is read
    // here.
    box->markProgramEnded();
    box->waitForDrainsToFinish();

    ASSERT_EQ(run->graphicsEvents.size(), 2u);
    const auto& first = std::get<BasicGraphicsEvent::Draw>(run->graphicsEvents[0].value).command;
    const auto& second = std::get<BasicGraphicsEvent::Draw>(run->graphicsEvents[1].value).command;
    // Each line ends at the mouse position of its own event.
    EXPECT_EQ(std::make_pair(first.x2, first.y2), std::make_pair(33.0, 44.0));
    EXPECT_EQ(std::make_pair(second.x2, second.y2), std::make_pair(55.0, 66.0));
}

// A whole run: input sent while the main program runs reaches the handler once it has ended.
TEST(InputHandlingTests, AWholeRunDrawsWhereTheMouseWasPressed)
{
    std::vector<BasicGraphicsEvent> events;
    BasicRunParameters parameters;
    parameters.source = R"(
Sub OnDown
  GraphicsWindow.FillRectangle(GraphicsWindow.MouseX, GraphicsWindow.MouseY, 4, 4)
  Program.End()
EndSub
GraphicsWindow.MouseDown = OnDown)";
    parameters.statementLimit = 100000;
    parameters.executionTimeout = 10;
    parameters.subroutineDepthLimit = 32;
    parameters.sourceName = "Main.sb";
    parameters.graphicsWindowHandler = [&events](const BasicGraphicsEvent& event) { events.push_back(event); };
    parameters.cancellation = std::make_shared<BasicExecutionCancellation>();
    // Keeps the run alive after the main program ends so the queued input can reach OnDown.
    parameters.keepAliveForGraphicsEvents = true;
    // The mouse move has no handler; only the press at 212,97 draws.
    parameters.eventSessionHandler = [](const std::shared_ptr<BasicRuntimeEventSession>& session) {
        session->send(Input::mouseMove(1, 1));
        session->send(Input::mouseDown(212, 97, "left"));
    };
    std::atomic<bool> finished{false};
    // The watchdog checks every 10 ms for up to 500 rounds, about 5 seconds, and then cancels, so
    // a run that never gets its press cannot hang the test. After a normal finish the cancel comes
    // only once the run has returned.
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        parameters.cancellation->cancel();
    });
    const BasicExecutionResult result = BasicInterpreter::run(parameters);
    finished = true;
    watchdog.join();

    EXPECT_TRUE(result.diagnostics.empty());
    // Not being cancelled shows that Program.End in OnDown ended the run before the watchdog
    // fired.
    EXPECT_FALSE(result.wasCancelled);
    // There is only one draw, because the handler ends the program on its first call.
    ASSERT_EQ(events.size(), 1u);
    const auto& command = std::get<BasicGraphicsEvent::Draw>(events[0].value).command;
    EXPECT_EQ(command.kind, BasicGraphicsCommand::Kind::filledRectangle);
    EXPECT_EQ(std::make_pair(command.x, command.y), std::make_pair(212.0, 97.0));
}

} // namespace

/*
 * Checks the GameController namespace that programs see: BasicGameControllerProvider answers
 * invoke, value and setValue calls by reading a shared BasicGameControllerState, matching member
 * names without regard to case and accepting several aliases. Tests fill the state directly with
 * snapshots, then check the answers with no controller, with two controllers, with button mappings
 * and with bad arguments, whose errors must name the member. The last test runs a short program
 * through BasicInterpreter to show that the same state is read during execution and keeps its
 * selection afterwards.
 */
#include "Core/BasicExtensionError.hpp"
#include "GameController/BasicGameControllerProvider.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Value = BasicRuntimeValue;

Value text(const std::string& s) { return Value::string(s); }
Value number(double n) { return Value::number(n); }

// Each test gets a fresh state that it shares with the provider, so updates made through state are
// what the provider reads.
struct GameControllerProvider : ::testing::Test {
    std::shared_ptr<BasicGameControllerState> state = std::make_shared<BasicGameControllerState>();
    BasicGameControllerProvider provider{state};

    // Controller 1 (First) has B down, LeftStickX -0.5 and DPadY 1; controller 2 (Second) has A
    // down and LeftStickX 0.75. First arrives first and stays active.
    void connectTwo()
    {
        state->update(BasicGameControllerSnapshot("gc-1", true, "First", {{"A", false}, {"B", true}},
                                                  {{"LeftStickX", -0.5}, {"DPadY", 1}}));
        state->update(BasicGameControllerSnapshot("gc-2", true, "Second", {{"A", true}}, {{"LeftStickX", 0.75}}));
    }

    // Returns the message of the thrown BasicExtensionError after checking that it is of kind
    // invalidManifest, or the text "no error", so a missing throw shows up as a mismatched
    // message.
    std::string errorOf(const std::string& member, const std::vector<Value>& arguments)
    {
        try {
            provider.invoke(member, arguments);
        } catch (const BasicExtensionError& error) {
            EXPECT_EQ(error.kind(), BasicExtensionError::Kind::invalidManifest);
            return error.what();
        }
        return "no error";
    }
};

} // namespace

TEST_F(GameControllerProvider, NoControllerAnswers)
{
    EXPECT_EQ(provider.namespaceName(), "GameController");
    // Member names are matched without regard to case, so getcount and GETNAME reach the same
    // members.
    EXPECT_EQ(provider.invoke("getcount", {}), number(0));
    EXPECT_EQ(provider.invoke("GETNAME", {}), text(""));
    EXPECT_EQ(provider.invoke("SelectController", {number(1)}), Value::boolean(false));
    EXPECT_EQ(provider.value("count"), number(0));
    EXPECT_EQ(provider.value("ActiveIndex"), number(0));
    EXPECT_EQ(provider.value("IsConnected"), Value::boolean(false));
    EXPECT_EQ(provider.value("name"), text(""));
    EXPECT_EQ(provider.value("LeftStickX"), number(0));
    EXPECT_EQ(provider.value("AButtonDown"), Value::boolean(false));
    EXPECT_EQ(provider.value("ButtonDown"), Value::boolean(false));
    // Unknown names give nullopt from both value and invoke rather than throwing.
    EXPECT_EQ(provider.value("Nonsense"), std::nullopt);
    EXPECT_EQ(provider.invoke("Nonsense", {}), std::nullopt);
    // Setting a member is refused and leaves Count unchanged.
    EXPECT_FALSE(provider.setValue(number(3), "Count"));
    EXPECT_EQ(provider.value("Count"), number(0));
}

TEST_F(GameControllerProvider, MembersAndAliasesReadTheSharedState)
{
    connectTwo();
    // Extra arguments to Count are ignored.
    EXPECT_EQ(provider.invoke("Count", {text("ignored")}), number(2));
    EXPECT_EQ(provider.invoke("IsButtonDown", {text("b")}), Value::boolean(true));
    EXPECT_EQ(provider.invoke("getbutton", {text("A"), number(2.9)}), Value::boolean(true)); // truncated to 2
    // The text "1" is accepted as index 1, and that controller's A button is up.
    EXPECT_EQ(provider.invoke("IsButtonDown", {text("A"), text("1")}), Value::boolean(false));
    // Index 7 is out of range and reads as not pressed rather than failing.
    EXPECT_EQ(provider.invoke("IsButtonDown", {text("A"), number(7)}), Value::boolean(false));
    EXPECT_EQ(provider.invoke("GetAxis", {text("leftstickx")}), number(-0.5));
    EXPECT_EQ(provider.invoke("GetAxis", {text("LeftStickX"), number(2)}), number(0.75));
    // An axis that the controller did not report reads as 0.
    EXPECT_EQ(provider.invoke("GetAxis", {text("RightTrigger")}), number(0));
    EXPECT_EQ(provider.invoke("ControllerName", {number(2)}), text("Second"));
    EXPECT_EQ(provider.invoke("GetName", {number(1e300)}), text("")); // saturates, out of range

    // select and SelectedIndex are aliases, and a numeric string is accepted as the index.
    EXPECT_EQ(provider.invoke("select", {text("2")}), Value::boolean(true));
    EXPECT_EQ(provider.value("SelectedIndex"), number(2));
    EXPECT_EQ(provider.value("Name"), text("Second"));
    EXPECT_EQ(provider.value("ABUTTONDOWN"), Value::boolean(true));
    EXPECT_EQ(provider.value("leftstickx"), number(0.75));
    EXPECT_EQ(provider.value("LastEventControllerIndex"), number(2));
    EXPECT_EQ(provider.value("LastEventControllerName"), text("Second"));
    // A refused selection leaves the active index at 2.
    EXPECT_EQ(provider.invoke("SelectController", {number(3)}), Value::boolean(false));
    EXPECT_EQ(provider.value("ActiveIndex"), number(2));

    EXPECT_EQ(provider.invoke("SelectController", {Value::boolean(true)}), Value::boolean(true)); // true is 1
    // DPadY 1 comes from the first controller, which confirms that the selection moved back.
    EXPECT_EQ(provider.value("DPadY"), number(1));
    EXPECT_EQ(provider.value("IsConnected"), Value::boolean(true));
}

TEST_F(GameControllerProvider, ButtonMappingMembers)
{
    connectTwo();
    // With no mapping, a logical name maps to itself.
    EXPECT_EQ(provider.invoke("GetButtonMapping", {text("Jump")}), text("Jump"));
    // The logical name is trimmed and matched without regard to case, and the mapping then also
    // serves IsButtonDown and the JumpButtonDown member.
    EXPECT_EQ(provider.invoke("MapButton", {text(" Jump "), text("B")}), Value::boolean(true));
    EXPECT_EQ(provider.invoke("GetButtonMapping", {text("JUMP")}), text("B"));
    EXPECT_EQ(provider.invoke("IsButtonDown", {text("jump")}), Value::boolean(true));
    EXPECT_EQ(provider.value("JumpButtonDown"), Value::boolean(true));
    // An empty logical name and a 65-character physical name are refused.
    EXPECT_EQ(provider.invoke("SetButtonMapping", {text(""), text("A")}), Value::boolean(false));
    EXPECT_EQ(provider.invoke("SetButtonMapping", {text("Fire"), text(std::string(65, 'z'))}), Value::boolean(false));
}

TEST_F(GameControllerProvider, ArgumentErrorsNameTheMember)
{
    struct Case {
        std::string member;
        std::vector<Value> arguments;
        std::string message;
    };
    // For the button, axis and name readers, messages use the member name as called, but
    // SelectController and SetButtonMapping errors use the canonical name even when reached
    // through select or mapbutton. Infinity and NaN are refused as an index just like text.
    const std::vector<Case> cases = {
        {"IsButtonDown", {}, "GameController.IsButtonDown expects a button name."},
        {"GetButton", {text("")}, "GameController.GetButton expects a button name."},
        {"isButtonDown", {text("A"), text("x")}, "GameController.isButtonDown controller index must be numeric."},
        {"GetAxis", {}, "GameController.GetAxis expects an axis name."},
        {"getaxis", {text("LeftStickX"), Value::null()}, "GameController.getaxis controller index must be numeric."},
        {"GetName", {text("first")}, "GameController.GetName controller index must be numeric."},
        {"GetName",
         {number(std::numeric_limits<double>::infinity())},
         "GameController.GetName controller index must be numeric."},
        {"select", {}, "GameController.SelectController expects a one-based controller index."},
        {"SelectController", {text("two")}, "GameController.SelectController expects a one-based controller index."},
        {"SelectController",
         {number(std::nan(""))},
         "GameController.SelectController expects a one-based controller index."},
        {"mapbutton", {text("Jump")}, "GameController.SetButtonMapping expects logical and physical button names."},
        {"GetButtonMapping", {}, "GameController.GetButtonMapping expects a logical button name."},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.member, c.arguments), c.message) << c.member;
}

TEST(GameControllerProviderTests, NullStateIsReplacedByAnEmptyOne)
{
    // A null state is swapped for a fresh empty one, so calls still answer.
    BasicGameControllerProvider provider(nullptr);
    ASSERT_NE(provider.state(), nullptr);
    EXPECT_EQ(provider.invoke("GetCount", {}), Value::number(0));
}

TEST(GameControllerProviderTests, ProgramReadsControllersThroughTheNamespace)
{
    auto state = std::make_shared<BasicGameControllerState>();
    // Wired Pad is controller 1 with A down and LeftTrigger 0.5; Wireless is controller 2 with X
    // down.
    state->update(BasicGameControllerSnapshot("gip-usb-00140000", true, "Wired Pad", {{"A", true}, {"B", false}},
                                              {{"LeftTrigger", 0.5}}));
    state->update(BasicGameControllerSnapshot("gc-x", true, "Wireless", {{"X", true}}, {}));

    BasicRunParameters parameters;
    parameters.sourceName = "Main.sb";
    parameters.statementLimit = 100000;
    // The statement limit and the timeout bound the run.
    parameters.executionTimeout = 10;
    parameters.source = R"(n = GameController.Count
TextWindow.WriteLine(n + " " + GameController.GetName(2) + " " + GameController.LeftTrigger)
GameController.SetButtonMapping("Jump", "A")
If GameController.IsButtonDown("jump") Then
  TextWindow.WriteLine("jump")
EndIf
If GameController.SelectController(2) Then
  TextWindow.WriteLine(GameController.ActiveIndex + " " + GameController.XButtonDown + " " + GameController.Name)
EndIf
GameController.IsButtonDown("A", "first")
TextWindow.WriteLine("not reached")
)";
    parameters.extensionProviders.push_back(std::make_shared<BasicGameControllerProvider>(state));
    const BasicExecutionResult result = BasicInterpreter::run(parameters);

    // First come count 2, controller 2's name and controller 1's trigger; then "jump", because
    // Jump maps to A, which controller 1 holds; then controller 2 as the selection.
    EXPECT_EQ(result.output, "2 Wireless 0.5\njump\n2 True Wireless\n");
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].message, "GameController.IsButtonDown controller index must be numeric.");
    EXPECT_EQ(result.diagnostics[0].line, 10);
    EXPECT_EQ(state->activeIndex(), 2); // the selection outlives the run with the shared state
}

// The alert presenter: sheets, alerts and prompts above everything, and its small utilities.
#include "util/VelmaroTweakUtils.h"

#include "testing/Blocks.h"

#include "foundation/Array.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "uikit/AlertController.h"
#include "uikit/AlertDriver.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>
#include "sim/screenjson/ScreenJson.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using corbelle::VelmaroTweakUtils;
using nlohmann::json;
using objc::Id;
using objc::send;

namespace {

// The presenter's operations with the stand-in's references and std::function callbacks.
namespace vtu {
using corbelle::testing::blockOf;
using rt::standin::borrowed;
using rt::standin::reference;
// The arguments are only lent for the call. The presentation comes later, so what the alert shows
// must be taken from them before the call returns.
void showAlert(const Id& title, const Id& message, const Id& buttonText) {
    VelmaroTweakUtils::showAlert(borrowed(title), borrowed(message), borrowed(buttonText));
}
void showAlert(const Id& title, const Id& message, const Id& buttons, std::function<void(Id)> completion) {
    auto block = blockOf(std::move(completion));
    VelmaroTweakUtils::showAlert(borrowed(title), borrowed(message), borrowed(buttons), block);
    // The block is given back before the alert is even visible, because the presentation waits for
    // a later main-queue task. A press can still reach the callback only because the alert keeps
    // its own copy, so every callback test here also checks that copy.
    rt::releaseBlock(block);
}
void showActionSheet(const Id& title, const Id& message, const Id& buttons, std::function<void(Id)> completion,
                     const Id& sourceView = Id()) {
    auto block = blockOf(std::move(completion));
    VelmaroTweakUtils::showActionSheet(borrowed(title), borrowed(message), borrowed(buttons), block, borrowed(sourceView));
    rt::releaseBlock(block);
}
void showTextFieldAlert(const Id& title, const Id& message, const Id& placeholder, bool numeric,
                        std::function<void(Id, Id)> completion) {
    auto block = blockOf(std::move(completion));
    VelmaroTweakUtils::showTextFieldAlert(borrowed(title), borrowed(message), borrowed(placeholder), numeric, block);
    rt::releaseBlock(block);
}
void showAlertControllerOverEverything(const Id& alert) { VelmaroTweakUtils::showAlertControllerOverEverything(borrowed(alert)); }
Id topMostController() {
    rt::AutoreleasePool pool;
    // The result is unowned. The reference to return is made before the pool is destroyed, since
    // C++ initialises a return value before it destroys the locals.
    return reference(VelmaroTweakUtils::topMostController());
}
bool isAlreadyShowingAnAlert() {
    rt::AutoreleasePool pool;
    return VelmaroTweakUtils::isAlreadyShowingAnAlert();
}
Id trimmedString(const Id& s) {
    rt::AutoreleasePool pool;
    return reference(VelmaroTweakUtils::trimmedString(borrowed(s)));
}
bool stringIsEmpty(const Id& s) {
    rt::AutoreleasePool pool;
    return VelmaroTweakUtils::stringIsEmpty(borrowed(s));
}
} // namespace vtu

Id list(std::initializer_list<const char*> titles) {
    auto a = ns::mutableArray();
    for (const char* t : titles) a->add(ns::str(t));
    return a;
}

// Runs the main run loop until the condition holds, with a limit of 2000 ms, so a presentation
// that never comes fails the test instead of hanging it. The condition is tested between tasks, so
// it may look at windows and alerts freely.
bool pumpUntil(const std::function<bool()>& done) {
    return ns::RunLoop::main().runUntil(done, std::chrono::milliseconds(2000));
}

// As the device shows them.
json alerts() { return sim::ScreenJson::alerts(ui::Screen::alertSnapshots()); }

// Every test starts and ends with nothing shown; a home-screen window stands below at the
// normal level and holds key status, as the home screen's does.
class Presenter : public ::testing::Test {
protected:
    void SetUp() override {
        // Windows are global to the process, so whatever is still up must go before the home
        // window is made key. expectNoOverlay later counts on exactly one visible window, this
        // one.
        ui::Application::shared()->hideAllWindows();
        home_ = objc::make<ui::Window>();
        send<void>(home_, "setRootViewController:", send<Id>(objc::getClass("UIViewController"), "new"));
        home_->makeKeyAndVisible();
    }
    void TearDown() override {
        // Tasks still queued run first. A presentation left in the queue would otherwise put its
        // overlay up after the windows were hidden, in the middle of the next test.
        ns::RunLoop::main().drain();
        ui::Application::shared()->hideAllWindows();
    }
    // Waits for the deferred presentation of the next alert.
    json shown(size_t count = 1) {
        // The count must match exactly, so a test that stacks alerts has to name the total, not
        // the number added. EXPECT is used because ASSERT needs a function returning void; after a
        // timeout the list is returned as it stands.
        EXPECT_TRUE(pumpUntil([&] { return alerts().size() == count; })) << "alerts: " << alerts().dump();
        return alerts();
    }
    // Presses and lets the handler run.
    void press(const std::string& title) {
        ui::AlertDriver::press(title);
        // Tasks queued by the press, such as a prompt opened from a callback, run here, before the
        // test looks at the result.
        ns::RunLoop::main().drain();
    }
    // Nothing above the home screen, and key status back with it.
    void expectNoOverlay() {
        // The overlay may end on a later task than the press, so this waits for the window count
        // to fall to 1. The checks after it tell that the window left is the home window and that
        // it is key again.
        EXPECT_TRUE(pumpUntil([&] { return ui::Application::shared()->visibleWindows().size() == 1; }));
        EXPECT_EQ(alerts(), json::array());
        EXPECT_EQ(ui::Application::shared()->keyWindowPtr(), home_.get());
    }
    objc::Ref<ui::Window> home_;
};

TEST_F(Presenter, ActionSheetListsTheCallersButtonsThenCancelAndReportsThePressedTitle) {
    std::vector<std::string> pressed;
    auto record = [&](Id title) { pressed.push_back(ns::text(title)); };

    // The list holds a "Cancel" of its own to show that titles are neither merged nor reordered:
    // three caller's buttons plus the appended one make four, and only the last has the cancel
    // style.
    vtu::showActionSheet(ns::str("Add Maps to folder..."), Id(), list({"Work", "Cancel", "apps"}), record);
    // Nothing has run the main run loop since the call, so a sheet visible here would have been
    // presented synchronously.
    EXPECT_EQ(alerts(), json::array()) << "the sheet appears on a later main-queue task";
    json sheet = shown()[0];
    EXPECT_EQ(sheet["title"], "Add Maps to folder...");
    EXPECT_EQ(sheet["message"], nullptr);
    EXPECT_EQ(sheet["style"], "actionSheet");
    // The platform's alert level is 2000, and the overlay stands one above it.
    EXPECT_EQ(sheet["windowLevel"], 2001.0);
    EXPECT_EQ(sheet["buttons"], json::parse(R"([{"title":"Work","style":"default"},{"title":"Cancel","style":"default"},
                                                {"title":"apps","style":"default"},{"title":"Cancel","style":"cancel"}])"));
    EXPECT_NE(ui::Application::shared()->keyWindowPtr(), home_.get()) << "the overlay is key while shown";

    // Two buttons are titled "Cancel" here, so a press by that title would not say which one was
    // meant; "apps" occurs once.
    press("apps");
    expectNoOverlay();

    // The caller's own "Cancel" and the appended one deliver the same string; an empty list
    // leaves "Cancel" alone.
    vtu::showActionSheet(Id(), Id(), list({}), record);
    EXPECT_EQ(shown()[0]["buttons"], json::parse(R"([{"title":"Cancel","style":"cancel"}])"));
    press("Cancel");
    expectNoOverlay();
    // One recorder serves both sheets, so the list also shows that neither press was reported
    // twice.
    EXPECT_EQ(pressed, (std::vector<std::string>{"apps", "Cancel"}));
}

TEST_F(Presenter, TextPromptDeliversTypedTextOnOkAndNoneOnCancel) {
    struct Answer {
        std::string button;
        std::optional<std::string> text;
    };
    std::vector<Answer> answers;
    auto record = [&](Id button, Id text) {
        // None and an empty string are kept apart: a confirmed but untouched field must give "", a
        // cancelled prompt must give nullopt. Flattening both to "" would hide a prompt that
        // delivers text on "Cancel".
        answers.push_back({ns::text(button), text ? std::optional(ns::text(text)) : std::nullopt});
    };

    struct Case {
        bool numeric;
        std::optional<std::string> typed;
        const char* press;
        Answer expected;
        int64_t keyboardType;
    };
    // The first row confirms typed text, the second confirms an untouched field, and the third
    // types "12" and cancels, so the text has to be dropped. The expected keyboardType is 4 in the
    // rows that ask for the numeric keyboard and 0 in the other.
    const std::vector<Case> cases = {
        {false, "Games", "OK", {"OK", "Games"}, 0},
        {true, std::nullopt, "OK", {"OK", ""}, 4},
        {true, "12", "Cancel", {"Cancel", std::nullopt}, 4},
    };
    for (const Case& c : cases) {
        // Emptied for each prompt, so that the size of 1 checked after the press means one
        // callback for this prompt, not a sum over the cases.
        answers.clear();
        vtu::showTextFieldAlert(Id(), ns::str("New folder name"), ns::str("Folder name\u2026"), c.numeric,
                                              record);
        json prompt = shown()[0];
        EXPECT_EQ(prompt["title"], nullptr);
        EXPECT_EQ(prompt["message"], "New folder name");
        EXPECT_EQ(prompt["style"], "alert");
        EXPECT_EQ(prompt["buttons"], json::parse(R"([{"title":"OK","style":"default"},{"title":"Cancel","style":"cancel"}])"));
        ASSERT_EQ(prompt["textFields"].size(), 1u);
        EXPECT_EQ(prompt["textFields"][0]["placeholder"], "Folder name\u2026");
        EXPECT_EQ(prompt["textFields"][0]["autocapitalizationType"], 1);
        EXPECT_EQ(prompt["textFields"][0]["keyboardType"], c.keyboardType);
        // The text can go in only while the prompt is up, so this stands after shown() and before
        // the press, which reads the field.
        if (c.typed) ui::AlertDriver::type(*c.typed);
        press(c.press);
        expectNoOverlay();
        // ASSERT, because the next lines read answers[0], which does not exist if the callback
        // never ran.
        ASSERT_EQ(answers.size(), 1u) << c.press;
        EXPECT_EQ(answers[0].button, c.expected.button);
        EXPECT_EQ(answers[0].text, c.expected.text);
    }
}

TEST_F(Presenter, AlertsWithoutCallbacksOrButtonsStillClose) {
    // One plain button, no handler.
    vtu::showAlert(ns::str("Done"), ns::str("Moved"), ns::str("Fine"));
    json alert = shown()[0];
    EXPECT_EQ(alert["style"], "alert");
    EXPECT_EQ(alert["buttons"], json::parse(R"([{"title":"Fine","style":"default"}])"));
    // With no handler of the caller's, the overlay can end only through what the presenter itself
    // attached to the button or watches for.
    press("Fine");
    expectNoOverlay();

    // The caller's buttons only, no cancel button; without a callback a press only closes.
    vtu::showAlert(ns::str("Pick"), Id(), list({"A", "B"}), nullptr);
    EXPECT_EQ(shown()[0]["buttons"], json::parse(R"([{"title":"A","style":"default"},{"title":"B","style":"default"}])"));
    press("B");
    expectNoOverlay();

    // No buttons at all would leave an alert nobody can close: it gets "OK".
    std::vector<std::string> pressed;
    vtu::showAlert(ns::str("Empty"), Id(), list({}), [&](Id t) { pressed.push_back(ns::text(t)); });
    EXPECT_EQ(shown()[0]["buttons"], json::parse(R"([{"title":"OK","style":"default"}])"));
    press("OK");
    expectNoOverlay();
    // The button that was put in for the empty list reports its title like one of the caller's
    // own.
    EXPECT_EQ(pressed, std::vector<std::string>{"OK"});

    // Prompts without a callback close too.
    vtu::showTextFieldAlert(Id(), Id(), Id(), false, nullptr);
    // A placeholder of none stays none in the field and is not turned into an empty string.
    EXPECT_EQ(shown()[0]["textFields"][0]["placeholder"], nullptr);
    press("OK");
    expectNoOverlay();
}

TEST_F(Presenter, TwoShowsInARowStackTwoOverlaysThatBothEnd) {
    std::vector<std::string> pressed;
    auto record = [&](Id t) { pressed.push_back(ns::text(t)); };
    // Both calls are made before the run loop runs, so two presentations wait in the queue
    // together. They must come up in call order, each in a window of its own, or the second would
    // have to be presented over the first's controller.
    vtu::showActionSheet(ns::str("first"), Id(), list({"1"}), record);
    vtu::showActionSheet(ns::str("second"), Id(), list({"2"}), record);
    json both = shown(2);
    EXPECT_EQ(both[0]["title"], "first");
    EXPECT_EQ(both[1]["title"], "second");
    EXPECT_TRUE(vtu::isAlreadyShowingAnAlert());
    // The sheets are closed in the reverse of the order they were shown. After the first press one
    // alert is left, which shows that ending the upper overlay does not take the lower one with
    // it.
    press("2"); // the top-most
    EXPECT_EQ(alerts().size(), 1u);
    press("1");
    expectNoOverlay();
    EXPECT_EQ(pressed, (std::vector<std::string>{"2", "1"}));
}

TEST_F(Presenter, AnOverlayEndsAfterACallbackThatRaisedAndAPromptOpenedFromASheet) {
    int calls = 0;
    vtu::showActionSheet(ns::str("raises"), Id(), list({"boom"}), [&](Id) {
        ++calls;
        throw std::runtime_error("a callback that fails");
    });
    shown();
    // press() also drains the run loop, so the check covers the handler and the tasks that follow
    // it. The counter proves that the callback really ran and raised.
    EXPECT_NO_THROW(press("boom")) << "nothing a callback raises reaches the run loop";
    EXPECT_EQ(calls, 1);
    expectNoOverlay();

    // A prompt opened by a sheet's callback: the sheet's overlay ends, the prompt's comes and
    // ends too, and key status goes back to the home screen each time.
    std::string answer;
    vtu::showActionSheet(ns::str("sheet"), Id(), list({"ask"}), [&](Id) {
        // Asked for while the sheet's own button handler is still running, so the sheet's overlay
        // has not necessarily ended yet. The prompt's presentation is queued and must survive the
        // end of the sheet.
        vtu::showTextFieldAlert(Id(), ns::str("name?"), Id(), false,
                                              [&](Id, Id text) { answer = ns::text(text); });
    });
    shown();
    press("ask");
    json prompt = shown();
    EXPECT_EQ(prompt[0]["message"], "name?");
    // Two windows are the home window and the prompt's overlay; a third would be the sheet's, left
    // behind.
    EXPECT_EQ(ui::Application::shared()->visibleWindows().size(), 2u) << "only the prompt's overlay is left";
    ui::AlertDriver::type("Games");
    press("OK");
    expectNoOverlay();
    EXPECT_EQ(answer, "Games");
}

TEST_F(Presenter, ThePromptsConfirmingButtonDoesNotHoldItsAlert) {
    vtu::showTextFieldAlert(Id(), ns::str("New folder name"), Id(), false, [](Id, Id) {});
    shown();
    // From here the test holds one reference of its own, the one the count at the end allows for.
    objc::Ref<ui::AlertController> alert = ui::AlertDriver::topAlert();
    // A copy of the button's handler, kept past the dismissal as the platform keeps an action's
    // handler for the action's life.
    ui::ActionHandler confirm = alert->actionList().front()->handler();
    ASSERT_TRUE(confirm);
    press("Cancel");
    expectNoOverlay();
    // The handler copy is still in scope at this check, which is the point: it must not add to the
    // count.
    EXPECT_EQ(alert->retainCount(), 1) << "only this test holds the alert: its handler makes no cycle";
}

TEST_F(Presenter, AnAlertBuiltElsewhereEndsItsOverlayOnceDismissed) {
    // Built with plain runtime messages and a button with an empty handler, so no code of the
    // presenter runs on the press. The overlay has to notice by itself that the alert is no longer
    // presented.
    Id alert = send<Id>(objc::getClass("UIAlertController"), "alertControllerWithTitle:message:preferredStyle:",
                        Id(ns::str("built elsewhere")), Id(), ui::UIAlertControllerStyleAlert);
    send<void>(alert, "addAction:",
               send<Id>(objc::getClass("UIAlertAction"), "actionWithTitle:style:handler:", Id(ns::str("Fine")),
                        ui::UIAlertActionStyleDefault, ui::ActionHandler()));
    vtu::showAlertControllerOverEverything(alert);
    EXPECT_EQ(shown()[0]["title"], "built elsewhere");
    press("Fine");
    expectNoOverlay();
}

TEST_F(Presenter, TopMostControllerFollowsTheKeyWindowsPresentations) {
    Id root = home_->rootViewController();
    EXPECT_EQ(vtu::topMostController(), root);
    EXPECT_FALSE(vtu::isAlreadyShowingAnAlert());

    // A plain controller presented over the root makes the walk take one step. It is the top-most
    // one but no alert controller, so the alert question still answers no.
    Id middle = send<Id>(objc::getClass("UIViewController"), "new");
    send<void>(root, "presentViewController:animated:completion:", middle, false, ui::Completion());
    EXPECT_EQ(vtu::topMostController(), middle);
    EXPECT_FALSE(vtu::isAlreadyShowingAnAlert());

    vtu::showActionSheet(Id(), Id(), list({}), nullptr);
    shown();
    // The walk starts from the key window, which is now the sheet's overlay, so it finds the alert
    // and not the controller presented in the home window.
    EXPECT_TRUE(objc::isKindOf(vtu::topMostController(), "UIAlertController"));
    EXPECT_TRUE(vtu::isAlreadyShowingAnAlert());
    press("Cancel");
    ns::RunLoop::main().drain();
    EXPECT_EQ(vtu::topMostController(), middle);

    ui::Application::shared()->hideAllWindows();
    // With every window hidden there is no key window to start from, and the alert question must
    // cope with a top-most controller of none.
    EXPECT_EQ(vtu::topMostController(), Id());
    EXPECT_FALSE(vtu::isAlreadyShowingAnAlert());
}

TEST(AlertPresenterStrings, TrimmingAndEmptiness) {
    struct Case {
        const char* in;
        const char* trimmed;
    };
    // White space inside the text stays, as the two spaces in "my  folder" show; only the ends are
    // cut.
    const std::vector<Case> cases = {
        {"  Games \n", "Games"},
        {"\t my  folder\r\n", "my  folder"},
        {"\u00a0\u2003Work\u3000\u2028", "Work"}, // no-break, em and ideographic spaces, line separator
        {"", ""},
        {" \t\n\r\v\f", ""},
        {"x", "x"},
        {"\xff bad \xfe", "\xff bad \xfe"}, // invalid bytes are not white space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ns::text(vtu::trimmedString(ns::str(c.in))), c.trimmed) << c.in;
        // The expected emptiness follows from the trimmed text: the row of six white-space
        // characters trims to "" and counts as empty, while "x" does not.
        EXPECT_EQ(vtu::stringIsEmpty(ns::str(c.in)), std::string(c.trimmed).empty()) << c.in;
    }
    EXPECT_EQ(vtu::trimmedString(Id()), Id());
    // None is not the same as empty here, so a caller that means "no text at all" has to test for
    // none as well.
    EXPECT_FALSE(vtu::stringIsEmpty(Id()));
}

TEST(AlertPresenterNumbers, RandomNumbersStayWithinInclusiveBounds) {
    // Equal bounds give a span of 1, and any draw modulo 1 is 0, so the result is the lower bound
    // whatever was drawn.
    EXPECT_EQ(VelmaroTweakUtils::getRandomNumberBetween(7, 7), 7);
    EXPECT_EQ(VelmaroTweakUtils::getRandomNumberBetween(-5, -5), -5);
    std::set<int32_t> seen;
    // With three equally likely values, the chance that 300 draws miss one of them is below 10 to
    // the power of -52, so the exact set can be expected without making the test flaky.
    for (int i = 0; i < 300; ++i) seen.insert(VelmaroTweakUtils::getRandomNumberBetween(1, 3));
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3}));

    // The reduction on given draws: a plain remainder, wrapping where the bounds say so.
    struct Case {
        uint32_t draw;
        int32_t lower, upper, expected;
    };
    // The divisor is upper - lower + 1 in unsigned 32-bit arithmetic. For the reversed bounds 10
    // and 0 that is -9, which wraps to 4294967287; the remainder 3 plus 10 gives 13, a result
    // outside both bounds.
    const std::vector<Case> cases = {
        {10, 1, 3, 2},                            // 10 % 3 + 1
        {UINT32_MAX, -2, 2, -2},                  // 4294967295 % 5 = 0
        {5, INT32_MIN, INT32_MAX, INT32_MIN + 5}, // the span wraps to 0: no reduction
        {4294967290u, 10, 0, 13},                 // reversed bounds wrap: % 4294967287 = 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelmaroTweakUtils::reduceRandom(c.draw, c.lower, c.upper), c.expected)
            << c.draw << " in " << c.lower << ".." << c.upper;
}

TEST_F(Presenter, ASheetAskedForThroughTheRuntimeCallsTheCallersHandlerAndLetsItGo) {
    corbelle::registerVelmaroTweakUtilsClass();
    std::vector<std::string> pressed;
    // The handler is given the only strong pointer to this value, so the weak one tells when the
    // last copy of the handler is gone.
    auto handlerHeld = std::make_shared<int>(0);
    std::weak_ptr<int> watch = handlerHeld;
    // The std::function built for this call is destroyed at the end of the statement, long before
    // the sheet is visible. What answers the press is a copy kept with the sheet.
    send<void>(objc::getClass("VelmaroTweakUtils"), "showActionSheetWithTitle:message:buttonsText:completionHandler:",
               Id(ns::str("via the runtime")), Id(), list({"Work"}),
               std::function<void(Id)>([&pressed, held = std::move(handlerHeld)](Id t) { pressed.push_back(ns::text(t)); }));
    shown();
    press("Work");
    expectNoOverlay();
    EXPECT_EQ(pressed, std::vector<std::string>{"Work"});
    EXPECT_TRUE(watch.expired()) << "the handler goes with the sheet's buttons";
}

TEST(AlertPresenterClass, AnswersItsSelectorsThroughTheRuntime) {
    corbelle::registerVelmaroTweakUtilsClass();
    objc::Class* cls = objc::getClass("VelmaroTweakUtils");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(ns::text(send<Id>(cls, "trimmedString:", ns::str("  a b  "))), "a b");
    EXPECT_TRUE(send<bool>(cls, "stringIsEmpty:", ns::str(" \n")));
    // Through the runtime the bounds and the result travel as 64-bit integers, whereas the C++
    // operation takes and returns int32_t.
    EXPECT_EQ(send<int64_t>(cls, "getRandomNumberBetween:to:", int64_t(4), int64_t(4)), 4);
    // The show selectors are only asked for, not sent: this test has no fixture to put up a home
    // window or clear alerts away.
    for (const char* s : {"showAlertWithTitle:message:buttonText:", "showAlertWithTitle:message:buttonsText:completionHandler:",
                          "showActionSheetWithTitle:message:buttonsText:completionHandler:",
                          "showTextFieldAlertWithTitle:message:placeholder:numericKeyboard:completionHandler:",
                          "showAlertControllerOverEverything:", "isAlreadyShowingAnAlert", "topMostController"})
        EXPECT_TRUE(objc::respondsTo(Id(cls), s)) << s;
}

} // namespace

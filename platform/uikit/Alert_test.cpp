/*
 * Exercises alerts from end to end: they are built by class name and selector, shown in overlay
 * windows, pressed or typed into through the driver, and compared with screen snapshots. Showing
 * an alert and running a button's handler are both tasks on the main queue, so a test has to turn
 * the run loop before it looks at the result. The fixture supplies a home window beneath the
 * overlays and clears the shared state between tests. Counts of live windows and alerts show
 * whether references were let go.
 */
#include "AlertController.h"
#include "AlertDriver.h"
#include "Application.h"
#include "Device.h"
#include "Screen.h"
#include "Window.h"

#include "foundation/Array.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace ui;
using objc::send;
using namespace std::chrono_literals;

namespace {

// An overlay window class that counts its live instances, so a test can see overlays released.
class CountedWindow : public Window {
public:
    CountedWindow() { ++live; }
    ~CountedWindow() override { --live; }
    static inline int live = 0;
};
// The initializer registers the class as a side effect, before a test here can look it up by name.
// Nothing reads the constant itself.
[[maybe_unused]] const bool countedRegistered = [] {
    objc::define<CountedWindow>("TestCountedWindow", "UIWindow");
    return true;
}();

// Goes through the registered class and selector instead of AlertController::make, so the
// registration is tested along with the behaviour.
Id alert(Id title, Id message, int64_t style) {
    return send<Id>(objc::getClass("UIAlertController"), "alertControllerWithTitle:message:preferredStyle:", title,
                    message, style);
}
// A null handler is allowed; pressing such a button dismisses the alert and queues nothing.
Id action(const std::string& title, int64_t style, ActionHandler handler) {
    return send<Id>(objc::getClass("UIAlertAction"), "actionWithTitle:style:handler:", ns::str(title), style,
                    std::move(handler));
}
// The result of the cast is used unchecked, so the argument must be an ns::Array.
std::vector<Id> items(const Id& arr) { return objc::cast<ns::Array>(arr)->items(); }

// The overlays shown by showOverEverything, held until endOverlays(): the platform holds no
// window for anyone.
std::vector<Id>& overlays() {
    // These are strong references, so the windows count as live until the list is cleared, even
    // across tests if nobody clears it.
    static std::vector<Id> held;
    return held;
}

// Shows an alert the way an overlay presenter does: later, from the root controller of a new
// clear window above the alert level, which it holds until it ends it.
void showOverEverything(Id alertController) {
    // The capture keeps the alert alive until the task runs. Nothing is on screen when the caller
    // returns, which is why tests wait for alerts next.
    ns::dispatchAsyncMain([alertController] {
        Id root = send<Id>(objc::getClass("UIViewController"), "new");
        send<void>(send<Id>(root, "view"), "setBackgroundColor:", send<Id>(objc::getClass("UIColor"), "clearColor"));
        // This is the screen object; its rectangle is read from it in the call that makes the
        // window.
        Id bounds = send<Id>(objc::getClass("UIScreen"), "mainScreen");
        Id w = send<Id>(send<Id>(objc::getClass("TestCountedWindow"), "alloc"), "initWithFrame:",
                        send<CGRect>(bounds, "bounds"));
        send<void>(w, "setRootViewController:", root);
        send<void>(w, "setBackgroundColor:", send<Id>(objc::getClass("UIColor"), "clearColor"));
        // One above the alert level, which the snapshots report as 2001.
        send<void>(w, "setWindowLevel:", UIWindowLevelAlert + 1.0);
        send<void>(w, "makeKeyAndVisible");
        // Without this reference the window would go at the end of the task and take its alert
        // along, as AnOverlayNobodyHoldsIsGoneWithItsAlert shows.
        overlays().push_back(w);
        send<void>(root, "presentViewController:animated:completion:", alertController, true, Completion());
    });
}

// What the overlay's owner does once its alert is done: hide the windows and let them go.
void endOverlays() {
    // Hiding takes the windows off the screen, and clearing the list then drops the references
    // held here. Both are needed before the home window is key again and the live count is back to
    // zero.
    for (const Id& w : overlays()) send<void>(w, "setHidden:", true);
    overlays().clear();
}

// Tests compare this with a count taken at their own start, so alerts that already live elsewhere
// do not matter.
int64_t liveAlerts() { return objc::getClass("UIAlertController")->liveInstanceCount(); }

// An action sheet of `buttons` plus "Cancel"; every press is recorded in `pressed`.
Id sheet(const std::string& title, const std::vector<std::string>& buttons, std::function<void(std::string)> chosen) {
    Id a = alert(ns::str(title), Id(), UIAlertControllerStyleActionSheet);
    // The buttons share this one handler, which reports the title of the action it is given. Two
    // buttons of the same title therefore look alike in the record.
    auto handler = [chosen](Id act) { chosen(ns::text(send<Id>(act, "title"))); };
    for (const auto& b : buttons) send<void>(a, "addAction:", action(b, UIAlertActionStyleDefault, handler));
    send<void>(a, "addAction:", action("Cancel", UIAlertActionStyleCancel, handler));
    return a;
}

// A one-field prompt whose "OK" reads the field of its own alert. It reaches the alert weakly,
// and also holds it through `strongSelf` when given: a cycle through the alert's own button
// that lasts until the holder is emptied.
Id prompt(bool numeric, std::function<void(std::string, std::optional<std::string>)> done,
          std::shared_ptr<Id> strongSelf = nullptr) {
    Id a = alert(Id(), ns::str("New folder name"), UIAlertControllerStyleAlert);
    // The handler runs while the field is being added, so the field is fully set up before the
    // alert is shown.
    send<void>(a, "addTextFieldWithConfigurationHandler:", TextFieldHandler([numeric](Id field) {
                   send<void>(field, "setPlaceholder:", ns::str("Folder name…"));
                   send<void>(field, "setAutocapitalizationType:", UITextAutocapitalizationTypeWords);
                   if (numeric) send<void>(field, "setKeyboardType:", UIKeyboardTypeNumberPad);
               }));
    // Closes the cycle: the alert holds its action, the action its handler, the handler this
    // holder, and the holder the alert. Emptying the holder is what breaks it.
    if (strongSelf) *strongSelf = a;
    objc::Object* weak = a.get(); // lives while its handler runs
    send<void>(a, "addAction:", action("OK", UIAlertActionStyleDefault, [done, strongSelf, weak](Id act) {
                   // The field is read when the button is pressed, not when the prompt is built,
                   // so text typed in between is seen.
                   Id field = objc::cast<ns::Array>(send<Id>(weak, "textFields"))->objectAt(0);
                   done(ns::text(send<Id>(act, "title")), ns::text(send<Id>(field, "text")));
               }));
    // Cancel reports no text at all, which sets it apart from "OK" with an empty field.
    send<void>(a, "addAction:", action("Cancel", UIAlertActionStyleCancel,
                                       [done](Id act) { done(ns::text(send<Id>(act, "title")), std::nullopt); }));
    return a;
}

class Alerts : public ::testing::Test {
protected:
    // Leaves one ordinary window on screen and key. Tests count on it as the window that overlays
    // cover and that becomes key again after them.
    void SetUp() override {
        ASSERT_EQ(CountedWindow::live, 0) << "an overlay of an earlier test lingers";
        home_ = send<Id>(send<Id>(objc::getClass("UIWindow"), "alloc"), "initWithFrame:", Screen::main()->bounds());
        send<void>(home_, "setRootViewController:", send<Id>(objc::getClass("UIViewController"), "new"));
        send<void>(home_, "makeKeyAndVisible");
    }
    void TearDown() override {
        // Draining comes first: a presentation still queued would otherwise run after the cleanup
        // and leave its overlay to the next test.
        ns::RunLoop::main().drain();
        endOverlays();
        Application::shared()->hideAllWindows();
        // The idiom belongs to the shared device, so an override left in place would turn later
        // sheets into popovers.
        Device::current()->setUserInterfaceIdiomForTesting(std::nullopt);
        home_ = nullptr;
    }
    // Runs the main queue until `n` alerts are shown.
    void waitForAlerts(size_t n) {
        // Waits for exactly n, not for at least n, and gives up after five seconds. The count may
        // fall before it rises again, as when one alert's handler shows the next.
        bool ok = ns::RunLoop::main().runUntil([&] { return AlertDriver::shownAlerts().size() == n; }, 5000ms);
        ASSERT_TRUE(ok) << "expected " << n << " alerts, " << AlertDriver::shownAlerts().size() << " are shown";
    }
    void settle() {
        // Goes on until no task is due, so tasks queued by handlers run as well.
        ns::RunLoop::main().runUntil([] { return !ns::RunLoop::main().hasDueTasks(); }, 5000ms);
    }
    Id home_;
};

// Checks what an alert reports about itself, what it refuses, and what a snapshot says of it on
// screen.
TEST_F(Alerts, BuiltAsAskedAndDescribed) {
    // One ordinary button is titled "Cancel" as well. The helper's real cancel button is still
    // accepted after it, because the style decides and not the title.
    Id s = sheet("Add Maps to folder...", {"Games", "Cancel", "Utilities"}, [](std::string) {});
    EXPECT_EQ(send<int64_t>(s, "preferredStyle"), UIAlertControllerStyleActionSheet);
    EXPECT_EQ(send<Id>(s, "message"), nullptr);
    std::vector<std::string> titles;
    for (const Id& a : items(send<Id>(s, "actions"))) titles.push_back(ns::text(send<Id>(a, "title")));
    EXPECT_EQ(titles, (std::vector<std::string>{"Games", "Cancel", "Utilities", "Cancel"}));

    // The platform's refusals raise: a second cancel button, a text field on a sheet.
    auto raised = [](const std::function<void()>& f) -> std::string {
        // Turns the exception into one string, so name and reason are compared together; "nothing"
        // stands for a call that did not raise.
        try {
            f();
        } catch (const objc::Exception& e) {
            return e.name() + ": " + e.reason();
        }
        return "nothing";
    };
    EXPECT_EQ(raised([&] { send<void>(s, "addAction:", action("Other cancel", UIAlertActionStyleCancel, nullptr)); }),
              "NSInternalInconsistencyException: UIAlertController can only have one action with a style of "
              "UIAlertActionStyleCancel");
    int configured = 0;
    EXPECT_EQ(raised([&] {
                  send<void>(s, "addTextFieldWithConfigurationHandler:", TextFieldHandler([&](Id) { ++configured; }));
              }),
              "NSInternalInconsistencyException: Text fields can only be added to an alert controller of style "
              "UIAlertControllerStyleAlert");
    // Three given buttons and the helper's own cancel make four: the refused one was not added.
    EXPECT_EQ(items(send<Id>(s, "actions")).size(), 4u);
    // The style is checked before a field is made, so the configuration handler did not run.
    EXPECT_EQ(configured, 0);
    EXPECT_TRUE(items(send<Id>(s, "textFields")).empty());
    // Unknown styles fall back: 7 becomes an alert, and 9 on the next line becomes a default
    // button.
    EXPECT_EQ(send<int64_t>(alert(Id(), Id(), 7), "preferredStyle"), UIAlertControllerStyleAlert);
    EXPECT_EQ(send<int64_t>(action("x", 9, nullptr), "style"), UIAlertActionStyleDefault);

    // The two tasks run in the order queued, so the sheet lies at the bottom and is entry 0 of the
    // snapshots, with the prompt above it as entry 1.
    showOverEverything(s);
    showOverEverything(prompt(true, [](auto, auto) {}));
    waitForAlerts(2);
    const std::vector<AlertSnapshot> shown = Screen::alertSnapshots();
    std::vector<AlertSnapshot> expected(2);
    expected[0].title = "Add Maps to folder...";
    expected[0].actionSheet = true;
    expected[0].buttons = {{"Games", UIAlertActionStyleDefault}, {"Cancel", UIAlertActionStyleDefault},
                           {"Utilities", UIAlertActionStyleDefault}, {"Cancel", UIAlertActionStyleCancel}};
    expected[1].message = "New folder name";
    expected[1].buttons = {{"OK", UIAlertActionStyleDefault}, {"Cancel", UIAlertActionStyleCancel}};
    // Nothing typed gives empty text; 4 and 1 are the number pad and the capitalized words that
    // the prompt's handler set.
    expected[1].textFields = {{"", "Folder name…", 4, 1}};
    for (AlertSnapshot& a : expected) a.windowLevel = 2001;
    EXPECT_EQ(shown, expected);
}

// An action added again to an alert that holds it is ignored; an action shared by alerts is one
// button in each, also in alerts made after the first one holding it has gone.
TEST_F(Alerts, AnActionIsOneButtonPerAlertHoweverOftenItIsAdded) {
    auto titles = [](const Id& a) {
        std::vector<std::string> out;
        for (const Id& b : items(send<Id>(a, "actions"))) out.push_back(ns::text(send<Id>(b, "title")));
        return out;
    };
    Id shared = action("Shared", UIAlertActionStyleDefault, nullptr);
    Id cancel = action("Cancel", UIAlertActionStyleCancel, nullptr);
    Id first = alert(Id(), Id(), UIAlertControllerStyleAlert);
    // The fourth add is a cancel action while the alert has one. It does not raise, because the
    // alert first looks whether it holds that very action.
    for (const Id& b : {shared, cancel, shared, cancel}) send<void>(first, "addAction:", b); // no second cancel raised
    EXPECT_EQ(titles(first), (std::vector<std::string>{"Shared", "Cancel"}));

    Id second = alert(Id(), Id(), UIAlertControllerStyleAlert);
    // The order is that of the first add to this alert, so it differs from the first alert
    // although the actions are the same.
    for (const Id& b : {cancel, shared, shared, cancel}) send<void>(second, "addAction:", b);
    EXPECT_EQ(titles(second), (std::vector<std::string>{"Cancel", "Shared"}));

    first = nullptr; // the alert both were first added to goes; later alerts may take its place in memory
    // Each round's alert goes at the end of the round, so the next may get the same address. Being
    // held must therefore be known by the alert itself and not be remembered on the action by the
    // alert's address.
    for (int i = 0; i < 3; ++i) {
        Id later = alert(Id(), Id(), UIAlertControllerStyleAlert);
        for (const Id& b : {shared, shared, cancel}) send<void>(later, "addAction:", b);
        EXPECT_EQ(titles(later), (std::vector<std::string>{"Shared", "Cancel"}));
    }
    // The second alert still knows its actions after other alerts have held the same ones and
    // gone.
    send<void>(second, "addAction:", shared);
    EXPECT_EQ(titles(second), (std::vector<std::string>{"Cancel", "Shared"}));
}

// Compares fields set up by a handler with one made bare, to tell set values from defaults.
TEST_F(Alerts, TextFieldsAreConfiguredWhenMadeAndKeepTheirDefaults) {
    Id plain = prompt(false, [](auto, auto) {});
    Id numeric = prompt(true, [](auto, auto) {});
    Id field = items(send<Id>(plain, "textFields")).at(0);
    EXPECT_EQ(send<int64_t>(field, "keyboardType"), UIKeyboardTypeDefault) << "unset keyboard type stays the default";
    EXPECT_EQ(send<int64_t>(items(send<Id>(numeric, "textFields")).at(0), "keyboardType"), UIKeyboardTypeNumberPad);
    EXPECT_EQ(send<int64_t>(field, "autocapitalizationType"), UITextAutocapitalizationTypeWords);
    EXPECT_TRUE(ns::equals(send<Id>(field, "text"), "")) << "nothing typed is empty text, not none";
    // Setting no text at all also reads back as empty text, so a reader of the field need not
    // expect none.
    send<void>(field, "setText:", Id());
    EXPECT_TRUE(ns::equals(send<Id>(field, "text"), ""));
    // Made directly and not configured, so it shows the class's own defaults: sentences
    // capitalized and no placeholder.
    Id bare = objc::make<TextField>();
    EXPECT_EQ(send<int64_t>(bare, "autocapitalizationType"), UITextAutocapitalizationTypeSentences);
    EXPECT_EQ(send<Id>(bare, "placeholder"), nullptr);
}

// Follows one press through its two stages: the dismissal within the call, and the handler in a
// later turn of the main loop.
TEST_F(Alerts, PressingDismissesThenRunsTheHandlerOnceOnTheMainThread) {
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    bool shownWhenHandled = true;
    // Two buttons share a title, so a press that reached both would leave two entries in the
    // record. The handler writes to locals by reference, which works because the loop is run
    // before the test returns.
    showOverEverything(sheet("Pick", {"Games", "Games"}, [&](std::string t) {
        got.push_back(t);
        threads.push_back(std::this_thread::get_id());
        shownWhenHandled = !AlertDriver::shownAlerts().empty();
    }));
    waitForAlerts(1);
    AlertDriver::press("Games");
    // No loop turn lies between the press and these two checks, so the dismissal is seen while the
    // handler still waits.
    EXPECT_TRUE(AlertDriver::shownAlerts().empty()) << "the platform dismisses at once";
    EXPECT_TRUE(got.empty()) << "the handler runs later, on the main queue";
    settle();
    EXPECT_EQ(got, std::vector<std::string>{"Games"});
    // The test runs the main loop on its own thread, so the handler must report that same thread,
    // and once.
    EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_FALSE(shownWhenHandled) << "the handler runs after the dismissal";
    EXPECT_THROW(AlertDriver::press("Games"), UIError) << "a dismissed alert cannot be pressed again";
}

// Each kind of bad input must give its exact message and change nothing.
TEST_F(Alerts, DriverErrors) {
    // The message is a plain pointer, which is fine for the string literals used here.
    struct Case { std::function<void()> input; const char* message; };
    auto expectError = [](const Case& c) {
        try {
            c.input();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const UIError& e) {
            // Only UIError is caught, so another type of exception would fail the test instead of
            // passing for the expected one.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    };
    expectError({[] { AlertDriver::press("OK"); }, "no alert is shown"});
    expectError({[] { AlertDriver::type("x"); }, "no alert is shown"});
    // This sheet does have a "Cancel" button, so the error comes from its not being shown and not
    // from a missing title.
    Id unshown = sheet("t", {}, [](std::string) {});
    expectError({[&] { AlertDriver::press(objc::cast<AlertController>(unshown), "Cancel"); }, "the alert is not shown"});

    int pressed = 0;
    Id s = sheet("t", {"A"}, [&](std::string) { ++pressed; });
    // Disabled before the sheet is shown; the action stays in the list, so the title is found and
    // the press fails at the later check.
    objc::cast<AlertAction>(items(send<Id>(s, "actions")).at(0))->setEnabled(false);
    showOverEverything(s);
    waitForAlerts(1);
    for (const Case& c : {Case{[] { AlertDriver::press("Nope"); }, "the alert has no button titled \"Nope\""},
                          Case{[] { AlertDriver::press("A"); }, "the button \"A\" is disabled"},
                          Case{[] { AlertDriver::type("x"); }, "the alert has no text field"}})
        expectError(c);
    // Gives a handler queued by mistake the chance to run before the count is checked.
    settle();
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(AlertDriver::shownAlerts().size(), 1u) << "failed input leaves the alert up";
}

// Follows text from the alert through to the snapshot, where each part must come out with the same
// bytes.
TEST_F(Alerts, SnapshotsKeepTextByteForByte) {
    // Right-to-left text, emoji, a 10,000-character title and malformed bytes pass as they are
    // (whoever prints them mends them).
    std::string rtl = "\u05EA\u05D9\u05E7\u05D9\u05D4 📁", longTitle(10000, 'x');
    Id a = alert(ns::str(rtl), ns::str("bad \xff\xc0\xaf end \xed\xa0\x80"), UIAlertControllerStyleAlert);
    send<void>(a, "addAction:", action(longTitle, UIAlertActionStyleDestructive, nullptr));
    send<void>(a, "addTextFieldWithConfigurationHandler:", TextFieldHandler([](Id f) {
                   send<void>(f, "setText:", ns::str("\xe2\x82"));
               }));
    showOverEverything(a);
    waitForAlerts(1);
    const std::vector<AlertSnapshot> shown = Screen::alertSnapshots();
    EXPECT_EQ(shown[0].title, rtl);
    EXPECT_EQ(shown[0].message, "bad \xff\xc0\xaf end \xed\xa0\x80");
    EXPECT_EQ(shown[0].buttons[0], (AlertSnapshot::Button{longTitle, UIAlertActionStyleDestructive}));
    EXPECT_EQ(shown[0].textFields[0].text, "\xe2\x82");
    // The title is matched in full, so even 10,000 characters find their button. It has no
    // handler, so this press just dismisses.
    AlertDriver::press(longTitle);
}

// Every sequence of sheets and prompts runs its handlers in order; after each, the overlays stay
// on screen above the home window and key until their owner ends them.
TEST_F(Alerts, OverlaysStayUntilTheirOwnerEndsThem) {
    // One scenario: `run` shows and presses, `expected` is the record once the queue is empty, and
    // `overlays` is the number of windows left standing before their owner ends them.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>& log)> run;
        std::vector<std::string> expected;
        size_t overlays;
    };
    // The returned callback refers to the caller's log, so that log must outlive the queued
    // handlers; the loop below settles before its log goes.
    auto record = [](std::vector<std::string>& log) { return [&log](std::string t) { log.push_back(t); }; };
    auto promptRecord = [](std::vector<std::string>& log) {
        return [&log](std::string t, std::optional<std::string> text) { log.push_back(t + ":" + text.value_or("<none>")); };
    };
    const Case cases[] = {
        {"sheet cancelled",
         [&](auto& log) {
             showOverEverything(sheet("s", {}, record(log)));
             waitForAlerts(1);
             AlertDriver::press("Cancel");
         },
         {"Cancel"}, 1},
        {"prompt confirmed with nothing typed",
         [&](auto& log) {
             showOverEverything(prompt(false, promptRecord(log)));
             waitForAlerts(1);
             AlertDriver::press("OK");
         },
         {"OK:"}, 1},
        {"prompt cancelled after typing",
         [&](auto& log) {
             showOverEverything(prompt(true, promptRecord(log)));
             waitForAlerts(1);
             // The typed "12" must not turn up in the record, since the cancel button reports no
             // text.
             AlertDriver::type("12");
             AlertDriver::press("Cancel");
         },
         {"Cancel:<none>"}, 1},
        {"sheet then a prompt from the sheet's handler",
         [&](auto& log) {
             // The handler shows the next alert itself. It keeps its own copy of promptRecord but
             // refers to the shared log.
             showOverEverything(sheet("s", {"➕ New folder"}, [&log, promptRecord](std::string t) {
                 log.push_back(t);
                 showOverEverything(prompt(false, promptRecord(log)));
             }));
             waitForAlerts(1);
             AlertDriver::press("➕ New folder");
             // After the press no alert is shown. The count reaches one again when the handler has
             // run and the prompt it queued has been presented.
             waitForAlerts(1);
             EXPECT_EQ(Screen::alertSnapshots()[0].message, "New folder name");
             // The two spaces must survive into the record, as text is passed on unchanged.
             AlertDriver::type("Work  Stuff");
             AlertDriver::press("OK");
         },
         {"➕ New folder", "OK:Work  Stuff"}, 2},
        {"two overlays at once, bottom first",
         [&](auto& log) {
             showOverEverything(sheet("first", {"A"}, record(log)));
             showOverEverything(sheet("second", {"B"}, record(log)));
             waitForAlerts(2);
             EXPECT_EQ(Screen::alertSnapshots()[1].title, "second") << "the later overlay lies on top";
             // The alert is named here because a press by title goes to the top-most one, which
             // has no "A". Once the bottom alert is gone, the next press still reaches the second.
             AlertDriver::press(AlertDriver::shownAlerts().front().alert, "A");
             AlertDriver::press("Cancel");
         },
         {"A", "Cancel"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        c.run(log);
        // The last press has merely queued its handler, so the record is complete only after this.
        settle();
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(AlertDriver::shownAlerts().empty());
        // The home window is the one added: two overlays make three visible windows, although
        // their alerts are already dismissed.
        ASSERT_EQ(Application::shared()->visibleWindows().size(), 1 + c.overlays)
            << "the platform ends no overlay by itself";
        EXPECT_GT(Application::shared()->keyWindowPtr()->windowLevel(), UIWindowLevelNormal) << "an overlay keeps key";
        EXPECT_EQ(CountedWindow::live, static_cast<int>(c.overlays));

        endOverlays();
        // With the overlays ended, just the home window stays, and the key status must have come
        // back to it.
        ASSERT_EQ(Application::shared()->visibleWindows().size(), 1u);
        EXPECT_TRUE(send<bool>(home_, "isKeyWindow"));
        EXPECT_EQ(CountedWindow::live, 0) << "an overlay window was not released";
    }
}

// The counterpart of the overlays held in the list: here the presenter keeps no reference to its
// window.
TEST_F(Alerts, AnOverlayNobodyHoldsIsGoneWithItsAlert) {
    const int64_t alerts = liveAlerts();
    // The window, its root and the sheet are held by this task's locals and by one another, so the
    // end of the task decides whether they go.
    ns::dispatchAsyncMain([] {
        Id w = send<Id>(send<Id>(objc::getClass("TestCountedWindow"), "alloc"), "initWithFrame:", Screen::main()->bounds());
        Id root = send<Id>(objc::getClass("UIViewController"), "new");
        send<void>(w, "setRootViewController:", root);
        send<void>(w, "setWindowLevel:", UIWindowLevelAlert + 1.0);
        send<void>(w, "makeKeyAndVisible");
        send<void>(root, "presentViewController:animated:completion:", sheet("s", {}, [](std::string) {}), true,
                   Completion());
    }); // the task's references go at its end
    settle();
    EXPECT_TRUE(AlertDriver::shownAlerts().empty());
    EXPECT_EQ(CountedWindow::live, 0);
    // The alert was held through the window's root, so its count must be back where it started.
    EXPECT_EQ(liveAlerts(), alerts);
    EXPECT_TRUE(send<bool>(home_, "isKeyWindow"));
}

// An action keeps its handler while it lives: a prompt whose button holds its own alert stays
// alive after its dismissal, as on the platform; one that reaches it weakly is released.
TEST_F(Alerts, ActionsKeepTheirHandlersAfterTheDismissal) {
    for (bool strong : {true, false}) {
        SCOPED_TRACE(strong ? "strong capture" : "weak capture");
        // Counted anew in each round, before the prompt is made, so the differences below concern
        // this prompt alone.
        const int64_t alerts = liveAlerts();
        int calls = 0;
        // Held outside the alert, so the handler can still be looked at once the alert itself is
        // gone.
        Ref<AlertAction> ok;
        // A null holder makes the prompt skip the strong capture.
        auto strongSelf = strong ? std::make_shared<Id>() : nullptr;
        {
            // This scope drops the test's own reference, so afterwards the alert lives by the
            // queued task, its overlay and, in the strong round, the cycle.
            Id p = prompt(false, [&](auto, auto) { ++calls; }, strongSelf);
            ok = objc::cast<AlertAction>(items(send<Id>(p, "actions")).at(0));
            showOverEverything(p);
        }
        waitForAlerts(1);
        AlertDriver::press("OK");
        settle();
        // The overlay goes before the count is taken, so what still lives is held by the cycle and
        // not by a window.
        endOverlays();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(ok->handler()) << "the handler is not dropped on dismissal";
        // In the strong round one alert outlives its dismissal, held by its own button's handler;
        // in the weak round none does.
        EXPECT_EQ(liveAlerts(), alerts + (strong ? 1 : 0));
        if (strongSelf) *strongSelf = nullptr; // the cycle's owner breaks it
        EXPECT_EQ(liveAlerts(), alerts);
    }
}

// On the pad idiom an action sheet is a popover and must be anchored; alerts need no anchor.
TEST_F(Alerts, ASheetOnThePadNeedsAPopoverAnchor) {
    // Asked before the idiom is overridden, so this shows the phone's answer.
    Id phoneSheet = sheet("s", {}, [](std::string) {});
    EXPECT_EQ(send<Id>(phoneSheet, "popoverPresentationController"), nullptr) << "the phone has no popovers";
    Device::current()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPad);
    EXPECT_EQ(send<int64_t>(send<Id>(objc::getClass("UIDevice"), "currentDevice"), "userInterfaceIdiom"),
              UIUserInterfaceIdiomPad);
    Id root = send<Id>(home_, "rootViewController");
    // Dismisses again at once, so the same root can present the next case. When presenting raises,
    // the dismissal is skipped, and the check after the catch shows that nothing was left
    // presented.
    auto present = [&](const Id& a) {
        send<void>(root, "presentViewController:animated:completion:", a, true, Completion());
        Id shown = send<Id>(root, "presentedViewController");
        send<void>(root, "dismissViewControllerAnimated:completion:", false, Completion());
        return shown;
    };

    Id bare = sheet("Add Maps to folder...", {"Games"}, [](std::string) {});
    // Asking twice must give the same object, or an anchor set on one would be missing when the
    // sheet is presented.
    EXPECT_EQ(send<Id>(bare, "popoverPresentationController"), send<Id>(bare, "popoverPresentationController"));
    try {
        present(bare);
        ADD_FAILURE() << "an unanchored sheet was presented";
    } catch (const objc::Exception& e) {
        EXPECT_EQ(e.name(), "NSGenericException");
        // Matched in part because the text goes on with an address that differs from run to run.
        EXPECT_NE(e.reason().find("Your application has presented a UIAlertController (<UIAlertController: 0x"),
                  std::string::npos)
            << e.reason();
        EXPECT_NE(e.reason().find(") of style UIAlertControllerStyleActionSheet from UIViewController (<UIViewController: 0x"),
                  std::string::npos)
            << e.reason();
        EXPECT_NE(e.reason().find("You must provide either a sourceView and sourceRect or a barButtonItem."),
                  std::string::npos);
    }
    EXPECT_EQ(send<Id>(root, "presentedViewController"), nullptr) << "nothing was presented";

    // First way to anchor: a source view with a rectangle in that view's coordinates.
    Id anchoredToView = sheet("s", {}, [](std::string) {});
    Id popover = send<Id>(anchoredToView, "popoverPresentationController");
    ASSERT_TRUE(objc::isKindOf(popover, "UIPopoverPresentationController"));
    send<void>(popover, "setSourceView:", send<Id>(root, "view"));
    send<void>(popover, "setSourceRect:", CGRectMake(195, 422, 1, 1));
    EXPECT_EQ(send<CGRect>(popover, "sourceRect"), CGRectMake(195, 422, 1, 1));
    EXPECT_EQ(present(anchoredToView), anchoredToView);

    Id anchoredToButton = sheet("s", {}, [](std::string) {});
    Id item = send<Id>(objc::getClass("UIBarButtonItem"), "new");
    // Second way: a bar button item is enough by itself, without a view or rectangle.
    send<void>(send<Id>(anchoredToButton, "popoverPresentationController"), "setBarButtonItem:", item);
    EXPECT_EQ(present(anchoredToButton), anchoredToButton);

    // The same idiom with the other style: no popover exists, so presenting finds nothing to
    // check.
    Id plainAlert = alert(ns::str("t"), Id(), UIAlertControllerStyleAlert);
    EXPECT_EQ(send<Id>(plainAlert, "popoverPresentationController"), nullptr);
    EXPECT_EQ(present(plainAlert), plainAlert);
}

// The description says where a popover points, in screen points: its source rectangle converted
// from the source view, which may stand deep in a window away from the screen's origin. Once the
// source view has left the screen, the popover stays where it was put.
TEST_F(Alerts, APopoverTellsWhereItPointsOnTheScreen) {
    Device::current()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPad);
    // A second window, apart from the fixture's home_, placed 24 points down so that window and
    // screen coordinates differ.
    Id home = send<Id>(objc::getClass("UIWindow"), "new");
    send<void>(home, "setFrame:", CGRectMake(0, 24, 810, 1056));
    send<void>(home, "setHidden:", false);
    Id list = send<Id>(send<Id>(objc::getClass("UIView"), "alloc"), "initWithFrame:", CGRectMake(0, 40, 810, 700));
    Id icon = send<Id>(send<Id>(objc::getClass("UIView"), "alloc"), "initWithFrame:", CGRectMake(61, 150, 96, 150));
    send<void>(home, "addSubview:", list);
    send<void>(list, "addSubview:", icon);
    // Entries run from bottom to top, and at() throws if no such alert is shown.
    auto anchorOf = [](size_t i) { return Screen::alertSnapshots().at(i).anchor; };

    Id root = send<Id>(home_, "rootViewController");
    Id s = sheet("Add Maps to folder...", {"Games"}, [](std::string) {});
    Id popover = send<Id>(s, "popoverPresentationController");
    send<void>(popover, "setSourceView:", icon);
    // The icon's bounds start at its own origin, so the popover points at the whole icon.
    send<void>(popover, "setSourceRect:", send<CGRect>(icon, "bounds"));
    send<void>(root, "presentViewController:animated:completion:", s, true, Completion());
    ASSERT_EQ(send<Id>(root, "presentedViewController"), s);
    // The offsets add up along the way to the screen: x is 0 + 0 + 61 = 61 and y is 24 + 40 + 150
    // = 214.
    EXPECT_EQ(anchorOf(0), CGRectMake(61, 214, 96, 150));

    send<void>(popover, "setSourceRect:", CGRectMake(48, 0, 0, 0)); // moved while its view is shown
    // The place is worked out anew while the view is on screen: 61 + 48 = 109 across, and 214 down
    // as before.
    EXPECT_EQ(anchorOf(0), CGRectMake(109, 214, 0, 0));
    send<void>(list, "removeFromSuperview"); // the icon left the screen: the place it was presented at
    // Falls back to the place recorded when the sheet was presented, at x 61, and not to the later
    // one at 109.
    EXPECT_EQ(anchorOf(0), CGRectMake(61, 214, 96, 150));
    send<void>(root, "dismissViewControllerAnimated:completion:", false, Completion());

    Id toButton = sheet("s", {}, [](std::string) {});
    send<void>(send<Id>(toButton, "popoverPresentationController"), "setBarButtonItem:",
               send<Id>(objc::getClass("UIBarButtonItem"), "new"));
    send<void>(root, "presentViewController:animated:completion:", toButton, true, Completion());
    // A button is anchor enough to present the sheet, yet it gives no place on the screen, so the
    // snapshot has none.
    EXPECT_EQ(anchorOf(0), std::nullopt) << "no bar lays out its buttons here";
    send<void>(root, "dismissViewControllerAnimated:completion:", false, Completion());
    send<void>(home, "setHidden:", true);
}

} // namespace

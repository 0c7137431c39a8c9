#include "AlertController.h"
#include "AlertDriver.h"
#include "Application.h"
#include "Screen.h"
#include "Window.h"

#include "foundation/Array.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>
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
[[maybe_unused]] const bool countedRegistered = [] {
    objc::define<CountedWindow>("TestCountedWindow", "UIWindow");
    return true;
}();

Id alert(Id title, Id message, int64_t style) {
    return send<Id>(objc::getClass("UIAlertController"), "alertControllerWithTitle:message:preferredStyle:", title,
                    message, style);
}
Id action(const std::string& title, int64_t style, ActionHandler handler) {
    return send<Id>(objc::getClass("UIAlertAction"), "actionWithTitle:style:handler:", ns::str(title), style,
                    std::move(handler));
}
std::vector<Id> items(const Id& arr) { return objc::cast<ns::Array>(arr)->items(); }

// Shows an alert the way an overlay presenter does: later, from the root controller of a new
// clear window above the alert level, then drops its own references.
void showOverEverything(Id alertController) {
    ns::dispatchAsyncMain([alertController] {
        Id root = send<Id>(objc::getClass("UIViewController"), "new");
        send<void>(send<Id>(root, "view"), "setBackgroundColor:", send<Id>(objc::getClass("UIColor"), "clearColor"));
        Id bounds = send<Id>(objc::getClass("UIScreen"), "mainScreen");
        Id w = send<Id>(send<Id>(objc::getClass("TestCountedWindow"), "alloc"), "initWithFrame:",
                        send<CGRect>(bounds, "bounds"));
        send<void>(w, "setRootViewController:", root);
        send<void>(w, "setBackgroundColor:", send<Id>(objc::getClass("UIColor"), "clearColor"));
        send<void>(w, "setWindowLevel:", UIWindowLevelAlert + 1.0);
        send<void>(w, "makeKeyAndVisible");
        send<void>(root, "presentViewController:animated:completion:", alertController, true, Completion());
    });
}

// An action sheet of `buttons` plus "Cancel"; every press is recorded in `pressed`.
Id sheet(const std::string& title, const std::vector<std::string>& buttons, std::function<void(std::string)> chosen) {
    Id a = alert(ns::str(title), Id(), UIAlertControllerStyleActionSheet);
    auto handler = [chosen](Id act) { chosen(ns::text(send<Id>(act, "title"))); };
    for (const auto& b : buttons) send<void>(a, "addAction:", action(b, UIAlertActionStyleDefault, handler));
    send<void>(a, "addAction:", action("Cancel", UIAlertActionStyleCancel, handler));
    return a;
}

// A one-field prompt whose "OK" reads the field of its own alert (a capture of the alert
// itself, which the platform must not turn into a leak).
Id prompt(bool numeric, std::function<void(std::string, std::optional<std::string>)> done) {
    Id a = alert(Id(), ns::str("New folder name"), UIAlertControllerStyleAlert);
    send<void>(a, "addTextFieldWithConfigurationHandler:", TextFieldHandler([numeric](Id field) {
                   send<void>(field, "setPlaceholder:", ns::str("Folder name…"));
                   send<void>(field, "setAutocapitalizationType:", UITextAutocapitalizationTypeWords);
                   if (numeric) send<void>(field, "setKeyboardType:", UIKeyboardTypeNumberPad);
               }));
    Id keep = a; // the OK handler refers to this very alert
    send<void>(a, "addAction:", action("OK", UIAlertActionStyleDefault, [done, keep](Id act) {
                   Id field = objc::cast<ns::Array>(send<Id>(keep, "textFields"))->objectAt(0);
                   done(ns::text(send<Id>(act, "title")), ns::text(send<Id>(field, "text")));
               }));
    send<void>(a, "addAction:", action("Cancel", UIAlertActionStyleCancel,
                                       [done](Id act) { done(ns::text(send<Id>(act, "title")), std::nullopt); }));
    return a;
}

class Alerts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CountedWindow::live, 0) << "an overlay of an earlier test lingers";
        home_ = send<Id>(send<Id>(objc::getClass("UIWindow"), "alloc"), "initWithFrame:", Screen::main()->bounds());
        send<void>(home_, "setRootViewController:", send<Id>(objc::getClass("UIViewController"), "new"));
        send<void>(home_, "makeKeyAndVisible");
    }
    void TearDown() override {
        Application::shared()->hideAllWindows();
        ns::RunLoop::main().drain();
        home_ = nullptr;
    }
    // Runs the main queue until `n` alerts are shown.
    void waitForAlerts(size_t n) {
        bool ok = ns::RunLoop::main().runUntil([&] { return AlertDriver::shownAlerts().size() == n; }, 5000ms);
        ASSERT_TRUE(ok) << "expected " << n << " alerts, see " << Screen::describeAlerts().dump();
    }
    void settle() {
        ns::RunLoop::main().runUntil([] { return !ns::RunLoop::main().hasDueTasks(); }, 5000ms);
    }
    Id home_;
};

TEST_F(Alerts, BuiltAsAskedAndDescribed) {
    Id s = sheet("Add Maps to folder...", {"Games", "Cancel", "Utilities"}, [](std::string) {});
    EXPECT_EQ(send<int64_t>(s, "preferredStyle"), UIAlertControllerStyleActionSheet);
    EXPECT_EQ(send<Id>(s, "message"), nullptr);
    std::vector<std::string> titles;
    for (const Id& a : items(send<Id>(s, "actions"))) titles.push_back(ns::text(send<Id>(a, "title")));
    EXPECT_EQ(titles, (std::vector<std::string>{"Games", "Cancel", "Utilities", "Cancel"}));

    // The platform's refusals: a second cancel button, a text field on a sheet; unknown styles.
    send<void>(s, "addAction:", action("Other cancel", UIAlertActionStyleCancel, nullptr));
    int configured = 0;
    send<void>(s, "addTextFieldWithConfigurationHandler:", TextFieldHandler([&](Id) { ++configured; }));
    EXPECT_EQ(items(send<Id>(s, "actions")).size(), 4u);
    EXPECT_EQ(configured, 0);
    EXPECT_TRUE(items(send<Id>(s, "textFields")).empty());
    EXPECT_EQ(send<int64_t>(alert(Id(), Id(), 7), "preferredStyle"), UIAlertControllerStyleAlert);
    EXPECT_EQ(send<int64_t>(action("x", 9, nullptr), "style"), UIAlertActionStyleDefault);

    showOverEverything(s);
    showOverEverything(prompt(true, [](auto, auto) {}));
    waitForAlerts(2);
    auto json = Screen::describeAlerts();
    EXPECT_EQ(json, nlohmann::json::parse(R"([
      {"title":"Add Maps to folder...","message":null,"style":"actionSheet","windowLevel":2001.0,"textFields":[],
       "buttons":[{"title":"Games","style":"default"},{"title":"Cancel","style":"default"},
                  {"title":"Utilities","style":"default"},{"title":"Cancel","style":"cancel"}]},
      {"title":null,"message":"New folder name","style":"alert","windowLevel":2001.0,
       "textFields":[{"text":"","placeholder":"Folder name…","keyboardType":4,"autocapitalizationType":1}],
       "buttons":[{"title":"OK","style":"default"},{"title":"Cancel","style":"cancel"}]}
    ])")) << json.dump(2);
}

TEST_F(Alerts, TextFieldsAreConfiguredWhenMadeAndKeepTheirDefaults) {
    Id plain = prompt(false, [](auto, auto) {});
    Id numeric = prompt(true, [](auto, auto) {});
    Id field = items(send<Id>(plain, "textFields")).at(0);
    EXPECT_EQ(send<int64_t>(field, "keyboardType"), UIKeyboardTypeDefault) << "unset keyboard type stays the default";
    EXPECT_EQ(send<int64_t>(items(send<Id>(numeric, "textFields")).at(0), "keyboardType"), UIKeyboardTypeNumberPad);
    EXPECT_EQ(send<int64_t>(field, "autocapitalizationType"), UITextAutocapitalizationTypeWords);
    EXPECT_TRUE(ns::equals(send<Id>(field, "text"), "")) << "nothing typed is empty text, not none";
    send<void>(field, "setText:", Id());
    EXPECT_TRUE(ns::equals(send<Id>(field, "text"), ""));
    Id bare = objc::make<TextField>();
    EXPECT_EQ(send<int64_t>(bare, "autocapitalizationType"), UITextAutocapitalizationTypeSentences);
    EXPECT_EQ(send<Id>(bare, "placeholder"), nullptr);
    // These prompts are never shown, so no dismissal breaks their self-capture: break it here.
    for (Id* a : {&plain, &numeric}) {
        for (const Id& act : items(send<Id>(*a, "actions"))) objc::cast<AlertAction>(act)->releaseHandler();
    }
}

TEST_F(Alerts, PressingDismissesThenRunsTheHandlerOnceOnTheMainThread) {
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    bool shownWhenHandled = true;
    showOverEverything(sheet("Pick", {"Games", "Games"}, [&](std::string t) {
        got.push_back(t);
        threads.push_back(std::this_thread::get_id());
        shownWhenHandled = !AlertDriver::shownAlerts().empty();
    }));
    waitForAlerts(1);
    AlertDriver::press("Games");
    EXPECT_TRUE(AlertDriver::shownAlerts().empty()) << "the platform dismisses at once";
    EXPECT_TRUE(got.empty()) << "the handler runs later, on the main queue";
    settle();
    EXPECT_EQ(got, std::vector<std::string>{"Games"});
    EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_FALSE(shownWhenHandled) << "the handler runs after the dismissal";
    EXPECT_THROW(AlertDriver::press("Games"), UIError) << "a dismissed alert cannot be pressed again";
}

TEST_F(Alerts, DriverErrors) {
    struct Case { std::function<void()> input; const char* message; };
    auto expectError = [](const Case& c) {
        try {
            c.input();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const UIError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    };
    expectError({[] { AlertDriver::press("OK"); }, "no alert is shown"});
    expectError({[] { AlertDriver::type("x"); }, "no alert is shown"});
    Id unshown = sheet("t", {}, [](std::string) {});
    expectError({[&] { AlertDriver::press(objc::cast<AlertController>(unshown), "Cancel"); }, "the alert is not shown"});

    int pressed = 0;
    Id s = sheet("t", {"A"}, [&](std::string) { ++pressed; });
    objc::cast<AlertAction>(items(send<Id>(s, "actions")).at(0))->setEnabled(false);
    showOverEverything(s);
    waitForAlerts(1);
    for (const Case& c : {Case{[] { AlertDriver::press("Nope"); }, "the alert has no button titled \"Nope\""},
                          Case{[] { AlertDriver::press("A"); }, "the button \"A\" is disabled"},
                          Case{[] { AlertDriver::type("x"); }, "the alert has no text field"}})
        expectError(c);
    settle();
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(AlertDriver::shownAlerts().size(), 1u) << "failed input leaves the alert up";
}

TEST_F(Alerts, DescriptionAlwaysSerialises) {
    // Right-to-left text, emoji and a 10,000-character title pass as they are; malformed bytes
    // become U+FFFD.
    std::string rtl = "\u05EA\u05D9\u05E7\u05D9\u05D4 📁", longTitle(10000, 'x');
    Id a = alert(ns::str(rtl), ns::str("bad \xff\xc0\xaf end \xed\xa0\x80"), UIAlertControllerStyleAlert);
    send<void>(a, "addAction:", action(longTitle, UIAlertActionStyleDestructive, nullptr));
    send<void>(a, "addTextFieldWithConfigurationHandler:", TextFieldHandler([](Id f) {
                   send<void>(f, "setText:", ns::str("\xe2\x82"));
               }));
    showOverEverything(a);
    waitForAlerts(1);
    auto json = nlohmann::json::parse(Screen::describeAlerts().dump());
    EXPECT_EQ(json[0]["title"], rtl);
    EXPECT_EQ(json[0]["message"], "bad \uFFFD\uFFFD\uFFFD end \uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(json[0]["buttons"][0], (nlohmann::json{{"title", longTitle}, {"style", "destructive"}}));
    EXPECT_EQ(json[0]["textFields"][0]["text"], "\uFFFD\uFFFD");
    AlertDriver::press(longTitle);
}

// Every sequence of sheets and prompts ends with the home window alone, key, and every overlay
// released.
TEST_F(Alerts, OverlaysEndAfterEverySequence) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>& log)> run;
        std::vector<std::string> expected;
    };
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
         {"Cancel"}},
        {"prompt confirmed with nothing typed",
         [&](auto& log) {
             showOverEverything(prompt(false, promptRecord(log)));
             waitForAlerts(1);
             AlertDriver::press("OK");
         },
         {"OK:"}},
        {"prompt cancelled after typing",
         [&](auto& log) {
             showOverEverything(prompt(true, promptRecord(log)));
             waitForAlerts(1);
             AlertDriver::type("12");
             AlertDriver::press("Cancel");
         },
         {"Cancel:<none>"}},
        {"sheet then a prompt from the sheet's handler",
         [&](auto& log) {
             showOverEverything(sheet("s", {"➕ New folder"}, [&log, promptRecord](std::string t) {
                 log.push_back(t);
                 showOverEverything(prompt(false, promptRecord(log)));
             }));
             waitForAlerts(1);
             AlertDriver::press("➕ New folder");
             waitForAlerts(1);
             EXPECT_EQ(Screen::describeAlerts()[0]["message"], "New folder name");
             AlertDriver::type("Work  Stuff");
             AlertDriver::press("OK");
         },
         {"➕ New folder", "OK:Work  Stuff"}},
        {"two overlays at once, top first",
         [&](auto& log) {
             showOverEverything(sheet("first", {"A"}, record(log)));
             showOverEverything(sheet("second", {"B"}, record(log)));
             waitForAlerts(2);
             EXPECT_EQ(Screen::describeAlerts()[1]["title"], "second") << "the later overlay lies on top";
             AlertDriver::press("B");
             waitForAlerts(1);
             AlertDriver::press("A");
         },
         {"B", "A"}},
        {"two overlays at once, bottom first",
         [&](auto& log) {
             showOverEverything(sheet("first", {"A"}, record(log)));
             showOverEverything(sheet("second", {"B"}, record(log)));
             waitForAlerts(2);
             AlertDriver::press(AlertDriver::shownAlerts().front().alert, "A");
             EXPECT_TRUE(Application::shared()->keyWindowPtr()->windowLevel() > UIWindowLevelNormal)
                 << "the top overlay keeps key status";
             AlertDriver::press("Cancel");
         },
         {"A", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        c.run(log);
        settle();
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(AlertDriver::shownAlerts().empty());
        auto visible = Application::shared()->visibleWindows();
        ASSERT_EQ(visible.size(), 1u) << "an overlay lingers";
        EXPECT_EQ(visible[0], home_);
        EXPECT_TRUE(send<bool>(home_, "isKeyWindow"));
        EXPECT_EQ(CountedWindow::live, 0) << "an overlay window was not released";
    }
}

} // namespace

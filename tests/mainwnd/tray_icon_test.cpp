// The notification-area icon: its record, showing and hiding, and the mouse turned into commands.
#include "src/mainwnd/tray_icon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/shell/menu.h"
#include "platform/text.h"
#include "platform/ui/test_driver.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::ElementsAre;
using namespace kw;

// The window the icon's commands go to.
class CTargetDlg : public ui::CDialog {
public:
    CTargetDlg() : CDialog(ui::DialogTemplate{}) {}
    // Every command id passed to OnCommand, in arrival order. The mouse tests compare the whole
    // list, so an extra or repeated command fails them.
    std::vector<int> commands;

protected:
    void OnCommand(int id, ui::Notify) override { commands.push_back(id); }
};

class TrayIconTest : public kwtest::IsolatedTest {
protected:
    // Each test starts with an empty message queue, no icons in the notification area and no menu
    // templates, then registers the tray menu again so CreateIcon and the right-click menu can
    // load it.
    void SetUp() override {
        IsolatedTest::SetUp();
        ui::ResetMessageQueue();
        shell::ResetNotificationArea();
        shell::ForgetMenuTemplates();
        RegisterTrayMenu();
    }
    // Messages a test left behind are cleared before the isolated environment is torn down.
    void TearDown() override {
        ui::ResetMessageQueue();
        IsolatedTest::TearDown();
    }

    // A fresh snapshot taken on each call, so every assertion sees the area after the latest
    // change.
    std::vector<shell::ShownIcon> Icons() const { return shell::NotificationIcons(); }

    CTrayIcon tray;
};

// CreateIcon fills the record with a fixed size and id, this tray's own window and the message
// number registered under the class name. The shown icon carries that same callback message, so
// mouse events come back to this window, while the tray window itself stays hidden with an empty
// caption.
TEST_F(TrayIconTest, CreateAddsTheIconWithItsRecord) {
    ASSERT_TRUE(tray.CreateIcon(u"Tip", ui::LoadIcon(189), kCmdOpenUtilityWindow, false));
    EXPECT_TRUE(tray.IsIconCreated());
    const shell::NotifyIconData& record = tray.Record();
    EXPECT_EQ(record.size, 152u);
    EXPECT_EQ(record.id, 173u);
    EXPECT_EQ(record.window, tray.Handle());
    EXPECT_EQ(record.callbackMessage, ui::RegisterWindowMessage(u"CTrayIcon"));
    EXPECT_FALSE(tray.IsVisible());
    EXPECT_EQ(tray.Caption(), u"");
    EXPECT_EQ(tray.Position().width, 10);
    auto icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, 189u);
    EXPECT_EQ(icons[0].tip, u"Tip");
    EXPECT_EQ(icons[0].callbackMessage, record.callbackMessage);
}

TEST_F(TrayIconTest, HiddenShownRenamedAndDestroyed) {
    ASSERT_TRUE(tray.CreateIcon(u"Tip", ui::LoadIcon(189), kCmdOpenUtilityWindow, false));
    // Hiding removes the icon from the area but keeps the record, so ShowIcon later brings it back
    // with the earlier tip and a new image.
    EXPECT_TRUE(tray.HideIcon());
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(tray.SetIcon(ui::LoadIcon(192)));  // nothing shown to change
    EXPECT_TRUE(tray.ShowIcon(ui::LoadIcon(193)));
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].icon, 193u);
    EXPECT_EQ(Icons()[0].tip, u"Tip");
    // A tip longer than the record holds is cut to 63 characters.
    std::u16string longTip(70, u'T');
    EXPECT_TRUE(tray.SetTip(longTip));
    EXPECT_EQ(Icons()[0].tip, longTip.substr(0, 63));
    EXPECT_TRUE(tray.SetIcon(ui::LoadIcon(174)));
    EXPECT_EQ(Icons()[0].icon, 174u);
    // After DestroyIcon, every call that needs the icon fails and the area stays empty until
    // CreateIcon runs again.
    tray.DestroyIcon();
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(tray.IsIconCreated());
    EXPECT_FALSE(tray.IsCreated());
    EXPECT_FALSE(tray.ShowIcon(ui::LoadIcon(193)));
    EXPECT_FALSE(tray.SetDefaultItem(kCmdExit, false));
    EXPECT_TRUE(Icons().empty());
}

// One mouse scenario: the events sent to the icon, the menu item the driver picks (0 dismisses the
// menu), whether the default item is set by position, and the commands main must receive.
struct MouseCase {
    const char* name;
    std::vector<shell::IconMouse> mouse;
    int menuChoice;
    bool defaultByPosition;
    std::vector<int> expected;  // commands that reach the main window
};

class TrayMouseTest : public TrayIconTest, public ::testing::WithParamInterface<MouseCase> {};

// With position 0 as the default, a double click still sends kCmdOpenUtilityWindow, so the default
// set by position and the one set by command pick the same first item.
const MouseCase kMouseCases[] = {
    {"SingleClickDoesNothing", {shell::IconMouse::Click}, 0, false, {}},
    {"DoubleClickOpens", {shell::IconMouse::DoubleClick}, 0, false, {kCmdOpenUtilityWindow}},
    {"DoubleClickWithDefaultByPosition", {shell::IconMouse::DoubleClick}, 0, true, {kCmdOpenUtilityWindow}},
    {"MenuExit", {shell::IconMouse::RightClick}, kCmdExit, false, {kCmdExit}},
    {"MenuDismissed", {shell::IconMouse::RightClick}, 0, false, {}},
};

TEST_P(TrayMouseTest, TurnsTheMouseIntoCommands) {
    const MouseCase& c = GetParam();
    CTargetDlg main;
    ui::SetMainWindow(&main);
    ASSERT_TRUE(tray.CreateIcon(u"Tip", ui::LoadIcon(189), kCmdOpenUtilityWindow, false));
    if (c.defaultByPosition) {
        ASSERT_TRUE(tray.SetDefaultItem(0, true));
    }
    tray.SetMenuTexts(u"Open it", u"Leave");
    ui::CTestDriver user;
    // The choice is queued before any event, so the driver answers the menu when it opens; with 0
    // nothing is queued and the menu is dismissed.
    if (c.menuChoice != 0) user.ChooseMenu(c.menuChoice);
    bool foreground = false;
    for (shell::IconMouse mouse : c.mouse) {
        // Each mouse event is sent from inside main's modal loop, and UseIcon must report nothing
        // for it.
        user.Run([mouse](ui::CDialog&) { EXPECT_EQ(shell::UseIcon(mouse), ""); });
    }
    // Read after the events, so it records whether handling them brought main to the foreground.
    user.Run([&](ui::CDialog&) { foreground = main.IsForeground(); });
    main.DoModal();
    // Unset before main, a local, goes out of scope.
    ui::SetMainWindow(nullptr);
    EXPECT_EQ(main.commands, c.expected);
    // A command that reaches main must also have brought it forward; cases with no command make no
    // claim about the foreground.
    if (!c.expected.empty()) {
        EXPECT_TRUE(foreground);
    }
    // Only right-click cases open the menu. The driver's log must show a window opened, both items
    // with the texts from SetMenuTexts and the first marked as default, the choice or none, and
    // then the window closed.
    if (c.mouse[0] == shell::IconMouse::RightClick) {
        std::string chosen = c.menuChoice ? std::to_string(c.menuChoice) : "none";
        EXPECT_THAT(user.Lines(), ElementsAre("window: open \"\"",
                                              "tray: menu 32771 \"Open it\" default | 32773 \"Leave\" -> " + chosen,
                                              "window: close \"\""));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrayMouseTest, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, DefaultItemIsStoredOnlyWhenItChanges) {
    ASSERT_TRUE(tray.CreateIcon(u"Tip", ui::LoadIcon(189), kCmdOpenUtilityWindow, false));
    shell::ForgetMenuTemplates();  // no menu to load from now on
    EXPECT_TRUE(tray.SetDefaultItem(kCmdOpenUtilityWindow, false));  // unchanged: no load needed
    EXPECT_FALSE(tray.SetDefaultItem(kCmdExit, false));
}

}  // namespace

// Profiles: the linked list of keys (names in any case and with blanks, deleting at every
// position, hand-edited chains that loop or lead nowhere, names the hive file cannot hold), the
// record's read and write, capture with its range rules and apply through the appliers.
#include "src/security/authentication.h"
#include "src/settings/profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "src/settings/setting_keys.h"
#include "tests/support/sim_env.h"

namespace kwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using kw::reg::Hive;

const std::u16string kAppKey = u"Software\\Talvo\\KWConfig";

// Converts the walked profile list to UTF-8, so that gmock matchers can compare it against plain
// string literals.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& name : kw::ProfileNames()) names.push_back(kw::ToUtf8(name));
    return names;
}

std::string Link(const std::u16string& profile) {
    // An empty profile name reads the link stored on the application key itself, which names the
    // head of the chain.
    std::u16string path = profile.empty() ? kAppKey : kAppKey + u"\\Profile\\" + profile;
    auto link = kw::reg::ReadString(Hive::CurrentUser, path, u"PROFILELINK");
    // A missing link value is reported as "<absent>", so an empty link and a missing one can be
    // told apart.
    return link ? kw::ToUtf8(*link) : "<absent>";
}

class ProfilesTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        OpenAdapter();
    }
    // Each name must be added with result 0; a refusal fails the test and names the offending
    // profile.
    void AddAll(std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) ASSERT_EQ(kw::AddProfile(name), 0) << kw::ToUtf8(name);
    }
};

TEST_F(ProfilesTest, NamesCompareTrimmedAndInAnyCase) {
    // With no profiles stored, both the lookup and the delete report -1 instead of creating
    // anything.
    EXPECT_EQ(kw::FindProfile(u"Home"), -1);  // empty list
    EXPECT_EQ(kw::DeleteProfile(u"Home"), -1);
    AddAll({u"Home", u" Office "});
    // Duplicates are found after trimming and ignoring case, so "home" and "  HOME\t" both clash
    // with "Home". A name that trims to nothing is refused as well.
    EXPECT_EQ(kw::AddProfile(u"home"), -1);
    EXPECT_EQ(kw::AddProfile(u"  HOME\t"), -1);
    EXPECT_EQ(kw::AddProfile(u"   "), -1);
    // The stored names keep their blanks: " Office " is listed exactly as it was added.
    EXPECT_THAT(Names(), ElementsAre("Home", " Office "));
    ASSERT_EQ(kw::FindProfile(u"OFFICE"), 0);
    EXPECT_EQ(kw::CurrentProfile(), u" Office ");  // the cursor holds the stored name
    EXPECT_EQ(kw::FindProfile(u"Offic"), -1);
    // The chain runs from the application key to Home, then to " Office ", whose missing link ends
    // the chain.
    EXPECT_EQ(Link(u""), "Home");
    EXPECT_EQ(Link(u"Home"), " Office ");
    EXPECT_EQ(Link(u" Office "), "<absent>");
}

TEST_F(ProfilesTest, DeletingHeadMiddleOrLastKeepsTheChainWhole) {
    struct Case {
        const char16_t* victim;
        std::vector<std::string> left;
        std::string head;
    } cases[] = {
        {u"a", {"B", "c"}, "B"},
        {u" b ", {"a", "c"}, "a"},
        {u"C", {"a", "B"}, "a"},
    };
    // Each case begins from an empty store. The in-memory hive is reset, its file is deleted, and
    // the hive is reset again before the three profiles are added.
    for (const Case& c : cases) {
        kw::reg::ResetForTests();
        std::filesystem::remove(kw::reg::HiveFilePath(Hive::CurrentUser));
        kw::reg::ResetForTests();
        AddAll({u"a", u"B", u"c"});
        ASSERT_EQ(kw::DeleteProfile(c.victim), 0);
        EXPECT_EQ(Names(), c.left) << kw::ToUtf8(c.victim);
        EXPECT_EQ(Link(u""), c.head);
        // The last survivor must end the chain with an empty or missing link.
        EXPECT_THAT(Link(kw::FromUtf8(c.left.back())), ::testing::AnyOf("", "<absent>"));
        // The key is looked up by the trimmed victim name; " b " becomes "b", which must not exist
        // any more even though it was stored as "B".
        EXPECT_FALSE(kw::reg::KeyExists(Hive::CurrentUser, kAppKey + u"\\Profile\\" + kw::FromUtf8(kw::Trim(std::string(kw::ToUtf8(c.victim))))));
        // A second delete of the same name finds nothing and reports -1.
        EXPECT_EQ(kw::DeleteProfile(c.victim), -1);
    }
    // The last one goes too, and the list is empty.
    ASSERT_EQ(kw::DeleteProfile(u"a"), 0);
    // After the last case only "a" and "B" remain, and the lowercase "b" still deletes "B".
    ASSERT_EQ(kw::DeleteProfile(u"b"), 0);
    EXPECT_THAT(Names(), IsEmpty());
}

TEST_F(ProfilesTest, DeletingANameStoredWithBlanksRemovesItsOwnKey) {
    AddAll({u"  Cafe  "});
    ASSERT_EQ(kw::DeleteProfile(u"cafe"), 0);
    EXPECT_FALSE(kw::reg::KeyExists(Hive::CurrentUser, kAppKey + u"\\Profile\\  Cafe  "));
    EXPECT_THAT(Names(), IsEmpty());
}

TEST_F(ProfilesTest, HandEditedChainsThatLoopOrLeadNowhereEndTheWalk) {
    AddAll({u"One", u"Two", u"Three"});
    // Three links back to one (in another letter case): a loop.
    kw::reg::WriteString(Hive::CurrentUser, kAppKey + u"\\Profile\\Three", u"ProfileLink", u"ONE");
    // The walk stops when it comes back to One, so each profile is listed once, and a search for
    // an absent name still ends.
    EXPECT_THAT(Names(), ElementsAre("One", "Two", "Three"));
    EXPECT_EQ(kw::FindProfile(u"Four"), -1);
    // Adding appends after the last profile reached and so mends the loop.
    ASSERT_EQ(kw::AddProfile(u"Four"), 0);
    // The new profile is written over Three's looping link, which leaves a proper end to the
    // chain.
    EXPECT_EQ(Link(u"Three"), "Four");
    EXPECT_THAT(Names(), ElementsAre("One", "Two", "Three", "Four"));
    // Two names a key that is not there.
    kw::reg::WriteString(Hive::CurrentUser, kAppKey + u"\\Profile\\Two", u"ProfileLink", u"Ghost");
    // The walk stops at Two because Ghost has no key, so Three and Four are no longer reached.
    EXPECT_THAT(Names(), ElementsAre("One", "Two"));
    EXPECT_EQ(kw::DeleteProfile(u"Ghost"), -1);
    ASSERT_EQ(kw::DeleteProfile(u"Two"), 0);
    // Deleting Two leaves One with an empty link, and the dangling Ghost is not carried over.
    EXPECT_EQ(Link(u"One"), "");
    EXPECT_THAT(Names(), ElementsAre("One"));
    // A profile that links to itself.
    kw::reg::WriteString(Hive::CurrentUser, kAppKey + u"\\Profile\\One", u"ProfileLink", u"one ");
    // "one " trims and case-folds to One itself, so the walk lists One only once.
    EXPECT_THAT(Names(), ElementsAre("One"));
}

TEST_F(ProfilesTest, NamesTheHiveFileCannotHoldAreRefusedWithoutAWrite) {
    // These names are refused: a backslash, a line break, a tab, 256 characters, and an empty
    // string.
    const std::u16string refused[] = {u"Home\\Office", u"Line\nbreak", u"Tab\there", std::u16string(256, u'x'), u""};
    for (const auto& name : refused) {
        EXPECT_FALSE(kw::ProfileNameStorable(name));
        EXPECT_EQ(kw::AddProfile(name), -1);
    }
    EXPECT_THAT(Names(), IsEmpty());
    // A refused name leaves no trace; not even the parent Profile key is created.
    EXPECT_FALSE(kw::reg::KeyExists(Hive::CurrentUser, kAppKey + u"\\Profile"));
    // The limit is inclusive: 255 characters is accepted. Quotes, brackets and a non-ASCII letter
    // are also storable.
    for (const std::u16string& name : {std::u16string(255, u'y'), std::u16string(u"Caf\u00e9 [5] \"x\"")}) {
        EXPECT_TRUE(kw::ProfileNameStorable(name));
        EXPECT_EQ(kw::AddProfile(name), 0);
    }
    kw::reg::ResetForTests();  // read back from the file
    // Resetting forces the list to be read from the hive file, so this proves the unusual name
    // survived being saved.
    EXPECT_EQ(kw::ProfileNames().back(), u"Caf\u00e9 [5] \"x\"");
}

TEST_F(ProfilesTest, CaptureAppliesTheRangeRulesAndWriteKeepsOldTextsForEmptyOnes) {
    // These stored values lie outside their ranges, so capture must replace them. Channel 149
    // becomes 6, NetworkType 9 becomes 1, WirelessMode -3 becomes 0 and AuthenticationMode 8
    // becomes 2.
    kw::WriteSettingText(0, u"Channel", u"149");
    kw::WriteSettingText(0, u"NetworkType", u"9");
    kw::WriteSettingText(0, u"WirelessMode", u"-3");
    kw::WriteSettingText(0, u"AuthenticationMode", u"8");
    kw::WriteSettingText(0, u"FragmentationThreshold", u"2346");
    kw::WriteSettingText(0, u"WEPKeyLength", u"128");
    kw::WriteSettingText(0, u"WEPKey128_2", u"01 02 03 04 05 06 07 08 09 0A 0B 0C 0D");
    kw::WriteSettingText(0, u"SSID", u"0123456789012345678901234567890123456789");
    kw::WriteSettingText(0, u"Dot1xUsername", u"alice");
    AddAll({u"Home"});
    kw::ProfileRecord captured;
    kw::CaptureProfile(captured);
    EXPECT_EQ(captured.channel, 6);
    EXPECT_EQ(captured.networkType, 1);
    EXPECT_EQ(captured.wirelessMode, 0);
    EXPECT_EQ(captured.authenticationMode, 2);
    // 2346 is within range and is kept. RTSThreshold was never stored and takes 2347, and the
    // 40-character SSID is cut to 32.
    EXPECT_EQ(captured.fragmentationThreshold, 2346);
    EXPECT_EQ(captured.rtsThreshold, 2347);
    EXPECT_EQ(captured.ssid.size(), 32u);
    EXPECT_EQ(captured.wepKeys[2], u"01 02 03 04 05 06 07 08 09 0A 0B 0C 0D");
    EXPECT_EQ(captured.wepKeys[0], u"21 22 23 24 25 26 27 28 29 2A 2B 2C 2D");  // the built-in key
    ASSERT_EQ(kw::WriteProfile(captured), 0);

    // Saved again with no user name: the profile keeps alice.
    kw::WriteSettingText(0, u"Dot1xUsername", u"");
    kw::WriteSettingText(0, u"Channel", u"11");
    kw::ProfileRecord again;
    kw::CaptureProfile(again);
    // The lookup selects Home as the current profile for the write and read that follow.
    ASSERT_EQ(kw::FindProfile(u"HOME"), 0);
    ASSERT_EQ(kw::WriteProfile(again), 0);
    kw::ProfileRecord read;
    ASSERT_EQ(kw::ReadProfile(read), 0);
    // An empty captured user name does not overwrite the stored one, so the first capture's
    // "alice" remains.
    EXPECT_EQ(read.dot1xUsername, u"alice");
    EXPECT_EQ(read.channel, 11);
    // The stored WEPKeyLength of 128 is carried into the record, and the 128-bit key 2 is read
    // back unchanged.
    EXPECT_EQ(read.keyLengthBits, 128);
    EXPECT_EQ(read.wepKeys[2], u"01 02 03 04 05 06 07 08 09 0A 0B 0C 0D");
    EXPECT_EQ(read.desiredRates, u"");  // never captured, never written
    EXPECT_EQ(read.dot1xProtocol, -1);  // absent in the store, written as -1
    EXPECT_EQ(kw::reg::ReadDword(Hive::CurrentUser, kAppKey + u"\\Profile\\Home", u"Channel"), 11u);
}

TEST_F(ProfilesTest, ApplyGoesThroughTheAppliersInOrderAndStartsAuthenticationWhenAsked) {
    kw::ProfileRecord record;
    record.ssid = u"  HomeWPA2 ";
    record.wirelessMode = 3;
    record.channel = 6;
    record.networkType = 1;
    record.authenticationMode = 7;
    record.encryptionStatus = 6;
    // The four keys cover the cases for index 3: key 2 is empty and key 3 has no hex digits.
    record.keyLengthBits = 100;  // not a key length: 64 bits
    record.defaultKeyIndex = 1;
    record.wepKeys = {u"01 02 03 04 05", u"0A 0B 0C 0D 0E", u"", u"zz"};
    record.powerSaveMode = 1;
    record.fragmentationThreshold = 1500;
    record.rtsThreshold = 2347;
    record.dot1xPassphrase = u"correct horse";
    record.dot1xPassphraseFormat = 0;
    record.dot1xUsername = u"bob";
    record.dot1xRc4Wep = 0;
    kw::ApplyProfile(kw::Adapter(), record, kw::StartAuthentication);
    std::vector<std::string> sets;
    for (const auto& line : Log()) {
        // Only the driver setter names are kept, each cut at its opening parenthesis, so the order
        // can be compared without the arguments.
        if (line.rfind("SetWL_", 0) == 0) sets.push_back(line.substr(0, line.find('(')));
    }
    ASSERT_GE(sets.size(), 14u);
    // The first fourteen setter calls must come in this order: power and thresholds, then
    // authentication, the four keys and WEP status, then mode, channel, network type, and two SSID
    // calls.
    EXPECT_THAT(std::vector<std::string>(sets.begin(), sets.begin() + 14),
                ElementsAre("SetWL_PSMode", "SetWL_FragmentationThreshold", "SetWL_RTS_CTS_Threshold",
                            "SetWL_AuthenticationMode", "SetWL_WriteKey", "SetWL_WriteKey", "SetWL_WriteKey",
                            "SetWL_WriteKey", "SetWL_WEPStatus", "SetWL_802_11_NetworkTypeInUse", "SetWL_Channel",
                            "SetWL_NetworkType", "SetWL_SSID", "SetWL_SSID"));
    // The third argument is 1 only for key 1, the record's default key index.
    EXPECT_TRUE(Called("SetWL_WriteKey(1, 0, 1, [0A 0B 0C 0D 0E]) = 0"));
    // "zz" yields no bytes, so key 3 is sent as five zero bytes, the size of a 64-bit key.
    EXPECT_TRUE(Called("SetWL_WriteKey(3, 0, 0, [00 00 00 00 00]) = 0"));
    // The SSID is trimmed before it is sent: "  HomeWPA2 " goes out as its 8 bytes.
    EXPECT_TRUE(Called("SetWL_SSID([48 6F 6D 65 57 50 41 32], 8) = 0"));
    EXPECT_EQ(Stored(u"SSID"), u"HomeWPA2");
    EXPECT_EQ(Stored(u"Dot1xPassphrase"), u"correct horse");
    EXPECT_EQ(Stored(u"Dot1xUsername"), u"bob");
    EXPECT_EQ(Stored(u"Dot1xRC4WEP"), u"0");
    // The invalid 100-bit length is stored as 64, the length that was actually applied.
    EXPECT_EQ(Stored(u"WEPKeyLength"), u"64");
    EXPECT_TRUE(kw::AuthenticationWanted());
}

}  // namespace
}  // namespace kwtest

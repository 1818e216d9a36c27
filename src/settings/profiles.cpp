/*
 * Keeps station profiles as a chain of registry keys under the current user's application key, and
 * moves settings between a profile key, the current operating mode's store and the driver.
 * ProfileNames walks the chain. FindProfile and AddProfile put the file's one cursor, g_cursor, on
 * a stored name, and ReadProfile and WriteProfile act on that profile's key, so one of the first
 * two must succeed before either of them. CaptureProfile fills a record from the store, and
 * ApplyProfile sends a record through the appliers and then into the store. Names are compared in
 * NormalProfileName form, but keys are always opened under the stored form.
 */
#include "src/settings/profiles.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/registry.h"
#include "platform/text.h"
#include "src/device/kwwlan.h"
#include "src/device/records.h"
#include "src/settings/app_key.h"
#include "src/settings/appliers.h"
#include "src/settings/hex_bytes.h"
#include "src/settings/restore.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"

namespace kw {

namespace {

// User-interface thread only.
std::u16string g_cursor;

// The name goes into the path exactly as given, so " Home" and "Home" make different paths even
// though they compare equal. For "Home" the path is the application key path followed by
// \Profile\Home.
std::u16string ProfileKeyPath(std::u16string_view name) { return AppKeyPath() + u"\\" + kProfileKeyPrefix + std::u16string(name); }

// A missing link value reads as an empty name, and the list walk takes that as its end.
std::u16string ReadLink(std::u16string_view keyPath) {
    return reg::ReadString(reg::Hive::CurrentUser, keyPath, kProfileLinkValue).value_or(u"");
}

long WriteLink(std::u16string_view keyPath, std::u16string_view next) {
    return reg::WriteString(reg::Hive::CurrentUser, keyPath, kProfileLinkValue, next);
}

// The last profile of a list has no link value at all; creating its key is part of removing it.
long CreateWithoutLink(std::u16string_view name) {
    // Create also opens a key that already exists, and deleting the link then makes it a list end.
    // The result of the delete is not examined, so a key that never had the value still succeeds.
    reg::Key key;
    long result = reg::Key::Create(reg::Hive::CurrentUser, ProfileKeyPath(name), key);
    if (result != reg::kSuccess) return result;
    key.DeleteValue(kProfileLinkValue);
    return reg::kSuccess;
}

// Returns the first match in list order, compared in normal form: looking for "home" finds a
// stored "Home " at its index. Gives -1 when no name matches.
int IndexOf(const std::vector<std::u16string>& names, std::u16string_view name) {
    std::u16string wanted = NormalProfileName(name);
    for (size_t i = 0; i < names.size(); ++i) {
        if (NormalProfileName(names[i]) == wanted) return static_cast<int>(i);
    }
    return -1;
}

// Both bounds are inclusive: InRangeOr(4, 0, 4, 1) gives 4, and InRangeOr(5, 0, 4, 1) gives 1.
int InRangeOr(int value, int low, int high, int fallback) { return value >= low && value <= high ? value : fallback; }

int StoredInRange(std::u16string_view key, int low, int high, int fallback) {
    return InRangeOr(ReadSettingNumber(key), low, high, fallback);
}

// Reads from the branch of whichever operating mode is current at the moment of the call.
std::u16string StoredText(std::u16string_view key) { return ReadSettingText(OperationMode(), key); }

// Numbers go to the store as decimal text in the current mode's branch, so 1 is stored as "1".
void WriteNumber(std::u16string_view key, int value) {
    WriteSettingText(OperationMode(), key, FormatW("%d", value));
}

}  // namespace

// " home " becomes "HOME".
std::u16string NormalProfileName(std::u16string_view name) { return ToUpperAscii(Trim(name)); }

// The length limit counts the untrimmed name, while emptiness is judged after trimming. A
// backslash, any character below 0x20, or DEL each make the name unstorable.
bool ProfileNameStorable(std::u16string_view name) {
    if (Trim(name).empty() || name.size() > kMaxProfileNameLength) return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'\\' || c < 0x20 || c == 0x7F; });
}

// For a chain A, B, a the walk stops after B, because "a" repeats "A" in normal form. A link to a
// name whose key was deleted ends the walk just before that name.
std::vector<std::u16string> ProfileNames() {
    std::vector<std::u16string> names;
    std::set<std::u16string> seen;
    std::u16string name = ReadLink(AppKeyPath());
    while (!name.empty()) {
        std::u16string path = ProfileKeyPath(name);
        if (!seen.insert(NormalProfileName(name)).second || !reg::KeyExists(reg::Hive::CurrentUser, path)) break;
        names.push_back(name);
        name = ReadLink(path);
    }
    return names;
}

// On a match the cursor takes the stored spelling, not the one asked for. On a miss the cursor
// stays where it was.
int FindProfile(std::u16string_view name) {
    std::vector<std::u16string> names = ProfileNames();
    int index = IndexOf(names, name);
    if (index < 0) return -1;
    g_cursor = names[static_cast<size_t>(index)];
    return 0;
}

int AddProfile(std::u16string_view name) {
    // FindProfile doubles as the duplicate check, so adding a name that already exists fails but
    // leaves the cursor on the existing profile.
    if (!ProfileNameStorable(name) || FindProfile(name) == 0) return -1;
    std::vector<std::u16string> names = ProfileNames();
    // The key first: a link never names a profile that is not there.
    if (CreateWithoutLink(name) != reg::kSuccess) return -1;
    // The new profile goes at the end of the list: the last listed profile's key gets the link, or
    // the application key when the list is empty.
    std::u16string previous = names.empty() ? AppKeyPath() : ProfileKeyPath(names.back());
    if (WriteLink(previous, name) != reg::kSuccess) return -1;
    // The cursor takes the name as typed, which is also the spelling its key was created under.
    g_cursor = std::u16string(name);
    return 0;
}

// Unlinks the profile by pointing its predecessor (the application key for the first profile) at
// its successor, then deletes its key tree. Returns 0 once the name is found; the results of the
// link write and of the delete are not examined.
int DeleteProfile(std::u16string_view name) {
    std::vector<std::u16string> names = ProfileNames();
    int index = IndexOf(names, name);
    if (index < 0) return -1;
    size_t at = static_cast<size_t>(index);
    // The next name as the walk saw it, so a loop or a dangling link ends here.
    std::u16string next = at + 1 < names.size() ? names[at + 1] : u"";
    std::u16string previous = at == 0 ? AppKeyPath() : ProfileKeyPath(names[at - 1]);
    // Writing an empty next name leaves a link value that reads as empty, so the predecessor
    // becomes the list end.
    WriteLink(previous, next);
    // The key under the name it was stored with: names that differ in blanks name other keys.
    reg::Key appKey;
    if (reg::Key::Open(reg::Hive::CurrentUser, AppKeyPath(), reg::Access::Full, appKey) == reg::kSuccess) {
        appKey.DeleteTree(kProfileKeyPrefix + names[at]);
    }
    // The cursor is cleared only when it stood on the deleted profile. ReadProfile and
    // WriteProfile then fail until another find or add sets it.
    if (NormalProfileName(g_cursor) == NormalProfileName(names[at])) g_cursor.clear();
    return 0;
}

const std::u16string& CurrentProfile() { return g_cursor; }

// Fails when no cursor is set or the key cannot be opened for reading. A missing number reads as
// 0xFFFFFFFF, which becomes -1 as an int, and a missing text reads as empty.
int ReadProfile(ProfileRecord& record) {
    if (g_cursor.empty()) return -1;
    reg::Key key;
    if (reg::Key::Open(reg::Hive::CurrentUser, ProfileKeyPath(g_cursor), reg::Access::Read, key) != reg::kSuccess) return -1;
    auto number = [&key](std::u16string_view name) { return static_cast<int>(key.ReadDword(name).value_or(0xFFFFFFFFu)); };
    auto text = [&key](std::u16string_view name) { return key.ReadString(name).value_or(u""); };
    record.ssid = text(key::kSsid);
    record.wirelessMode = number(key::kWirelessMode);
    record.channel = number(key::kChannel);
    record.networkType = number(key::kNetworkType);
    record.desiredRates = text(key::kDesiredRate);
    record.authenticationMode = number(key::kAuthenticationMode);
    record.encryptionStatus = number(key::kWepStatus);
    record.defaultKeyIndex = number(key::kWepDefaultKeyId);
    record.keyLengthBits = number(key::kWepKeyLength);
    record.keyFormat = number(key::kWepKeyFormat);
    // The WEP key value names depend on the key length read just above, so the length must be read
    // first. Keys stored under another length are not read.
    for (int i = 0; i < kWepKeyCount; ++i) record.wepKeys[static_cast<size_t>(i)] = text(WepKeyRecordName(record.keyLengthBits, i));
    record.powerSaveMode = number(key::kPowerSaveMode);
    record.fragmentationThreshold = number(key::kFragmentationThreshold);
    record.rtsThreshold = number(key::kRtsThreshold);
    record.preambleMode = number(key::kPreambleMode);
    record.dot1xProtocol = number(key::kDot1xProtocol);
    record.dot1xPassphrase = text(key::kDot1xPassphrase);
    record.dot1xPassphraseFormat = number(key::kDot1xPassphraseFormat);
    record.dot1xUsername = text(key::kDot1xUsername);
    record.dot1xPassword = text(key::kDot1xPassword);
    record.dot1xPhase2Auth = text(key::kDot1xPhase2Auth);
    record.dot1xValidateServerCertificate = number(key::kDot1xValidateServerCertificate);
    record.dot1xCertSubject = text(key::kDot1xCertSubject);
    record.dot1xCertIssuer = text(key::kDot1xCertIssuer);
    record.dot1xRc4Wep = number(key::kDot1xRc4Wep);
    return 0;
}

// Create opens the cursor's key, or makes it again if it is gone. Each write's result is ORed into
// failed, so a single failure gives -1, while the writes that did succeed stay in place.
int WriteProfile(const ProfileRecord& record) {
    if (g_cursor.empty()) return -1;
    reg::Key key;
    if (reg::Key::Create(reg::Hive::CurrentUser, ProfileKeyPath(g_cursor), key) != reg::kSuccess) return -1;
    long failed = 0;
    auto number = [&](std::u16string_view name, int value) { failed |= key.WriteDword(name, static_cast<uint32_t>(value)); };
    // An empty text keeps what the profile holds.
    auto text = [&](std::u16string_view name, const std::u16string& value) {
        if (!value.empty()) failed |= key.WriteString(name, value);
    };
    text(key::kSsid, record.ssid);
    number(key::kWirelessMode, record.wirelessMode);
    number(key::kChannel, record.channel);
    number(key::kNetworkType, record.networkType);
    text(key::kDesiredRate, record.desiredRates);
    number(key::kAuthenticationMode, record.authenticationMode);
    number(key::kWepStatus, record.encryptionStatus);
    // The key names come from record.keyLengthBits, so keys stored under other lengths are left as
    // they were.
    for (int i = 0; i < kWepKeyCount; ++i) text(WepKeyRecordName(record.keyLengthBits, i), record.wepKeys[static_cast<size_t>(i)]);
    number(key::kWepDefaultKeyId, record.defaultKeyIndex);
    number(key::kWepKeyLength, record.keyLengthBits);
    number(key::kWepKeyFormat, record.keyFormat);
    number(key::kPowerSaveMode, record.powerSaveMode);
    number(key::kFragmentationThreshold, record.fragmentationThreshold);
    number(key::kRtsThreshold, record.rtsThreshold);
    number(key::kPreambleMode, record.preambleMode);
    number(key::kDot1xProtocol, record.dot1xProtocol);
    text(key::kDot1xPassphrase, record.dot1xPassphrase);
    number(key::kDot1xPassphraseFormat, record.dot1xPassphraseFormat);
    text(key::kDot1xUsername, record.dot1xUsername);
    text(key::kDot1xPassword, record.dot1xPassword);
    text(key::kDot1xPhase2Auth, record.dot1xPhase2Auth);
    number(key::kDot1xValidateServerCertificate, record.dot1xValidateServerCertificate);
    text(key::kDot1xCertSubject, record.dot1xCertSubject);
    text(key::kDot1xCertIssuer, record.dot1xCertIssuer);
    number(key::kDot1xRc4Wep, record.dot1xRc4Wep);
    return failed == 0 ? 0 : -1;
}

// Each number outside its range gets a fallback: a stored channel of 0 or 120 becomes 6, a network
// type of 9 becomes infrastructure, and a negative wireless mode becomes 0. desiredRates and
// preambleMode keep whatever the record held, and the 802.1X numbers are taken without a range
// check.
void CaptureProfile(ProfileRecord& record) {
    record.networkType = StoredInRange(key::kNetworkType, 0, 4, kNetTypeInfrastructure);
    record.wirelessMode = std::max(ReadSettingNumber(key::kWirelessMode), 0);
    record.channel = StoredInRange(key::kChannel, 1, 99, 6);
    std::u16string ssid = StoredText(key::kSsid);
    record.ssid = ssid.substr(0, kSsidMaxLength);
    record.keyLengthBits = StoredInRange(key::kWepKeyLength, 64, 256, 64);
    record.keyFormat = StoredInRange(key::kWepKeyFormat, 0, 1, 0);
    record.defaultKeyIndex = StoredInRange(key::kWepDefaultKeyId, 0, 3, 0);
    // A length that is in range but gives a negative WEP length index falls back to index 0.
    int lengthIndex = std::max(WepLengthIndexOfBits(record.keyLengthBits), 0);
    for (int i = 0; i < kWepKeyCount; ++i) {
        // The buffer is zeroed, so each key text always gets WepKeyBytes(lengthIndex) bytes to
        // format.
        uint8_t bytes[kMaxWepKeyBytes] = {};
        ReadWepKeyRecord(record.keyLengthBits, i, bytes, sizeof bytes);
        record.wepKeys[static_cast<size_t>(i)] = FormatHexBytes(bytes, static_cast<size_t>(WepKeyBytes(lengthIndex)));
    }
    record.authenticationMode = StoredInRange(key::kAuthenticationMode, 0, 7, kAuthAutoSwitch);
    record.fragmentationThreshold = StoredInRange(key::kFragmentationThreshold, 256, 2345, kFragmentationOff);
    record.rtsThreshold = StoredInRange(key::kRtsThreshold, 0, 2346, kRtsOff);
    record.encryptionStatus = StoredInRange(key::kWepStatus, 0, 7, kWepDisabled);
    record.powerSaveMode = StoredInRange(key::kPowerSaveMode, 0, 2, 0);
    record.dot1xProtocol = ReadSettingNumber(key::kDot1xProtocol);
    record.dot1xPassphrase = StoredText(key::kDot1xPassphrase);
    record.dot1xPassphraseFormat = ReadSettingNumber(key::kDot1xPassphraseFormat);
    record.dot1xUsername = StoredText(key::kDot1xUsername);
    record.dot1xPassword = StoredText(key::kDot1xPassword);
    record.dot1xPhase2Auth = StoredText(key::kDot1xPhase2Auth);
    record.dot1xValidateServerCertificate = ReadSettingNumber(key::kDot1xValidateServerCertificate);
    record.dot1xCertSubject = StoredText(key::kDot1xCertSubject);
    record.dot1xCertIssuer = StoredText(key::kDot1xCertIssuer);
    record.dot1xRc4Wep = ReadSettingNumber(key::kDot1xRc4Wep);
}

// Applier results are not examined, so a refused setting does not stop the later ones.
// desiredRates and preambleMode are not applied.
void ApplyProfile(AdapterContext* ctx, const ProfileRecord& record, StartAuthenticationStep startAuthentication) {
    ApplyPowerSaveMode(ctx, record.powerSaveMode);
    ApplyFragmentationThreshold(ctx, record.fragmentationThreshold);
    ApplyRtsThreshold(ctx, record.rtsThreshold);
    ApplyAuthenticationMode(ctx, record.authenticationMode);

    int lengthIndex = WepLengthIndexOfBits(record.keyLengthBits);
    if (lengthIndex < 0) lengthIndex = 0;
    for (int i = 0; i < kWepKeyCount; ++i) {
        uint8_t bytes[kMaxWepKeyBytes] = {};
        // Each key text is parsed as hex into as many bytes as the key length takes, into a zeroed
        // buffer. The key at defaultKeyIndex is written with the default flag 1.
        ParseHexBytes(LowBytes(record.wepKeys[static_cast<size_t>(i)]), bytes, static_cast<size_t>(WepKeyBytes(lengthIndex)));
        WriteWepKey(ctx, i, lengthIndex, i == record.defaultKeyIndex ? 1 : 0, bytes);
    }

    ApplyEncryptionStatus(ctx, record.encryptionStatus);
    ApplyWirelessMode(ctx, record.wirelessMode);
    ApplyChannel(ctx, record.channel);
    ApplyNetworkType(ctx, record.networkType);

    // A random 32-byte SSID goes to the driver before the record's trimmed SSID.
    SendThrowAwaySsid(ctx);
    std::string ssid = SsidBytes(Trim(record.ssid));
    ApplySsid(ctx, reinterpret_cast<const uint8_t*>(ssid.data()), static_cast<int>(ssid.size()));

    // The 802.1X settings reach only the store, in the current operating mode's branch, and never
    // the driver.
    WriteNumber(key::kDot1xProtocol, record.dot1xProtocol);
    WriteNumber(key::kDot1xPassphraseFormat, record.dot1xPassphraseFormat);
    WriteNumber(key::kDot1xValidateServerCertificate, record.dot1xValidateServerCertificate);
    WriteNumber(key::kDot1xRc4Wep, record.dot1xRc4Wep);
    int mode = OperationMode();
    WriteSettingText(mode, key::kDot1xPassphrase, record.dot1xPassphrase);
    WriteSettingText(mode, key::kDot1xUsername, record.dot1xUsername);
    WriteSettingText(mode, key::kDot1xPassword, record.dot1xPassword);
    WriteSettingText(mode, key::kDot1xPhase2Auth, record.dot1xPhase2Auth);
    WriteSettingText(mode, key::kDot1xCertSubject, record.dot1xCertSubject);
    WriteSettingText(mode, key::kDot1xCertIssuer, record.dot1xCertIssuer);

    // WPA modes from kAuthWpa to kAuthWpa2Psk start authentication directly. Open or auto-switch
    // mode with WEP enabled and dot1xRc4Wep equal to 1 first sets open authentication through
    // SetWL_AuthenticationMode rather than an applier, and then starts it. Every other case starts
    // nothing.
    int auth = record.authenticationMode;
    if (auth >= kAuthWpa && auth <= kAuthWpa2Psk) {
        startAuthentication();
    } else if ((auth == kAuthOpen || auth == kAuthAutoSwitch) && record.encryptionStatus == kWepEnabled && record.dot1xRc4Wep == 1) {
        SetWL_AuthenticationMode(ctx, kAuthOpen);
        startAuthentication();
    }
}

}  // namespace kw

/*
 * Reads and writes per-mode setting values as text under the current user's application key, with
 * numbers stored as decimal text and parsed back. Each access rebuilds the branch path from the
 * chip model and adapter key. Reads never create the branch, while writes do. Any mode other than
 * station or access point is refused: reads give empty text and writes give -1.
 */
#include "src/settings/setting_store.h"


#include "platform/registry.h"
#include "platform/text.h"
#include "src/device/identity.h"
#include "src/settings/app_key.h"
#include "src/settings/setting_keys.h"

namespace kw {

namespace {
bool IsMode(int mode) { return mode == kModeStation || mode == kModeAccessPoint; }

std::u16string ReadOnce(int mode, std::u16string_view key) {
    // Reading does not create the branch: nothing depends on empty keys.
    return reg::ReadString(reg::Hive::CurrentUser, AppKeyPath() + u"\\" + BranchPath(mode), key).value_or(u"");
}
}  // namespace


// Example: chip model KW7100, adapter key 0007 and the station mode give
// "LastSetting\KW7100\0007\Station\".
std::u16string BranchPath(int mode) {
    std::u16string path = u"LastSetting\\" + AdapterChipModel() + u"\\" + FromCodePage(AdapterKey()) + u"\\";
    return path + (mode == kModeAccessPoint ? u"AccessPoint\\" : u"Station\\");
}

std::u16string ReadSettingText(int mode, std::u16string_view key) {
    if (!IsMode(mode)) return {};
    std::u16string text = ReadOnce(mode, key);
    // A read that comes back empty is tried once more before it counts as absent.
    return text.empty() ? ReadOnce(mode, key) : text;
}

int ReadSettingNumber(std::u16string_view key) { return ReadSettingNumber(OperationMode(), key, -1); }

// ReadSettingText already reads twice, so a value stored as empty text costs four reads before
// ABSENT is returned.
int ReadSettingNumber(int mode, std::u16string_view key, int absent) {
    std::u16string text = ReadSettingText(mode, key);
    if (text.empty()) text = ReadSettingText(mode, key);
    if (text.empty()) return absent;
    return ParseStoredInt(text).value_or(absent);
}

int WriteSettingText(int mode, std::u16string_view key, std::u16string_view text) {
    if (!IsMode(mode)) return -1;
    reg::Key branch;
    if (reg::Key::Create(reg::Hive::CurrentUser, AppKeyPath() + u"\\" + BranchPath(mode), branch) != reg::kSuccess) {
        return -1;
    }
    return branch.WriteString(key, text) == reg::kSuccess ? 0 : -1;
}

int WriteSettingNumber(int mode, std::u16string_view key, int value) {
    return WriteSettingText(mode, key, FormatW("%d", value));
}

}  // namespace kw

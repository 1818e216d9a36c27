// The setting store: one branch per operating mode under
// LastSetting\<ReleaseChipMode>\<adapter key>\{Station|AccessPoint} of the application key.
// Every call builds the path afresh, so a change of chip mode or adapter redirects all later
// accesses at once; each call opens and closes its own registry handles (safe from any thread).
#pragma once

#include <string>

#include "src/device/adapter_session.h"

namespace kw {


std::u16string BranchPath(int mode);

// Empty for a mode other than 0 or 1, an absent value or a branch that cannot be opened.
std::u16string ReadSettingText(int mode, std::u16string_view key);
// From the current mode's branch: -1 when not stored, else the leading decimal value.
int ReadSettingNumber(std::u16string_view key);
// From MODE's branch: ABSENT when not stored or when the number lies outside int (corrupt: the
// caller's range rule then replaces it as any other bad value).
int ReadSettingNumber(int mode, std::u16string_view key, int absent);
// 0 on success, -1 for a bad mode or a failed write.
int WriteSettingText(int mode, std::u16string_view key, std::u16string_view text);
int WriteSettingNumber(int mode, std::u16string_view key, int value);

}  // namespace kw

/*
 * Builds the program title from the localised dialog title. StartTitle adds a three-space gap only
 * outside the GENERAL chip mode. SwitchedTitle adds the gap plus the chip mode name and cuts the
 * result to 63 characters.
 */
#include "src/mainwnd/program_title.h"

#include "src/device/identity.h"
#include "src/lang/language_table.h"

namespace kw {

namespace {
constexpr char16_t kGeneralChipMode[] = u"GENERAL";
constexpr char16_t kTitleGap[] = u"   ";
constexpr size_t kRecordedTitleLimit = 63;
}  // namespace

std::u16string StartTitle() {
    std::u16string title = GetText(kKeyDialogTitle, kDefaultDialogTitle);
    return ReleaseChipMode() == kGeneralChipMode ? title : title + kTitleGap;
}

std::u16string SwitchedTitle() {
    std::u16string title = GetText(kKeyDialogTitle, kDefaultDialogTitle);
    std::u16string chipMode = ReleaseChipMode();
    if (chipMode != kGeneralChipMode) title += kTitleGap + chipMode;
    // For example, a 70-character title keeps only its first 63 characters.
    if (title.size() > kRecordedTitleLimit) title.resize(kRecordedTitleLimit);
    return title;
}

}  // namespace kw

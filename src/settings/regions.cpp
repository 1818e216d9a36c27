/*
 * Maps regulatory region codes to the 2.4 GHz channels they allow, sends a region and its channel
 * list to the driver, and handles the roaming choice and the language file's country list.
 * kRegions holds inclusive code ranges, each with a channel mask in which bit n stands for channel
 * n+1. RegionMask finds a code's range and RegionChannels expands its mask. Region changes go
 * through ApplyRegion, and channel lists are sent only when DeviceKind() is 1.
 */
#include "src/settings/regions.h"

#include <array>

#include "platform/text.h"
#include "src/device/identity.h"
#include "src/device/kwwlan.h"
#include "src/lang/language_table.h"
#include "src/settings/appliers.h"

namespace kw {

namespace {

// An inclusive range of region codes that share one channel mask.
struct RegionRange {
    int first;
    int last;
    uint16_t mask;
};

constexpr uint16_t kCh1To11 = 0x07FF;
constexpr uint16_t kCh1To13 = 0x1FFF;
constexpr uint16_t kCh10To13 = 0x1E00;
constexpr uint16_t kCh1To14 = 0x3FFF;
constexpr uint16_t kCh3To9 = 0x01FC;
constexpr uint16_t kCh10 = 0x0200;

// 74 codes; every code appears once.
constexpr std::array kRegions = {
    RegionRange{0, 0, 0x0000},
    RegionRange{16, 16, kCh1To11},   RegionRange{32, 34, kCh1To11},   RegionRange{48, 49, kCh1To13},
    RegionRange{50, 50, kCh10To13},  RegionRange{51, 51, kCh1To11},   RegionRange{52, 54, kCh1To13},
    RegionRange{64, 65, kCh1To14},   RegionRange{66, 70, kCh1To11},   RegionRange{71, 71, kCh10To13},
    RegionRange{72, 72, kCh1To13},   RegionRange{80, 80, kCh3To9},    RegionRange{81, 81, kCh10},
    RegionRange{82, 104, kCh1To13},  RegionRange{105, 105, kCh1To11}, RegionRange{106, 110, kCh1To13},
    RegionRange{111, 112, kCh1To11}, RegionRange{113, 120, kCh1To13}, RegionRange{121, 121, kCh1To11},
    RegionRange{122, 123, kCh1To13}, RegionRange{125, 130, kCh1To11}, RegionRange{131, 133, kCh1To13},
};

// Together with the static_assert below, any table edit that changes the number of covered codes
// fails to compile.
constexpr int CountCodes() {
    int count = 0;
    for (const auto& r : kRegions) count += r.last - r.first + 1;
    return count;
}
static_assert(CountCodes() == 74);

// A linear scan in which the first range holding the code wins. Codes in gaps, such as 124, are
// not found.
bool RegionMask(int code, uint16_t& mask) {
    for (const auto& r : kRegions) {
        if (code >= r.first && code <= r.last) {
            mask = r.mask;
            return true;
        }
    }
    return false;
}

void SendChannelList(AdapterContext* ctx, const std::vector<uint8_t>& channels) {
    SetWL_SupportChannel(ctx, channels.data(), static_cast<int>(channels.size()));
}

constexpr int kRoamUserSelection = 0;
constexpr int kRoamWorldMode = 1;
constexpr int kWorldRegion = 0;

}  // namespace

// Code 80 has mask kCh3To9 (0x01FC), whose bits 2 through 8 are set, giving channels 3 to 9. Code
// 0 is found but has an empty mask, so it gives true with no channels. The list is cleared even
// when the code is unknown.
bool RegionChannels(int regionCode, std::vector<uint8_t>& channels) {
    uint16_t mask = 0;
    channels.clear();
    if (!RegionMask(regionCode, mask)) return false;
    for (int bit = 0; bit < 16; ++bit) {
        if (mask & (1u << bit)) channels.push_back(static_cast<uint8_t>(bit + 1));
    }
    return true;
}

// KwOpenAdapter returning 0 means the adapter could not be opened. The code is checked before
// anything is sent; once it passes, the result is 0 whatever the driver answers.
extern "C" int KWConfig_SetWL_RegionAndSupportChannel(AdapterContext* ctx, int regionCode) {
    if (KwOpenAdapter(ctx) == 0) return -1;
    std::vector<uint8_t> channels;
    if (!RegionChannels(regionCode, channels)) return -1;
    ApplyRegion(ctx, regionCode);
    if (DeviceKind() == 1) SendChannelList(ctx, channels);
    return 0;
}

// Each character is one hex digit, so "3A" gives 3*16+10 = 58.
int ParseRegionCodeText(std::u16string_view text) {
    if (text.empty()) return 0;
    int value = 0;
    for (char c : LowBytes(text)) {
        int digit = HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0) return -1;
        // 0x7FFFFFF is the largest value that still fits an int after *16 + 15, which gives
        // 0x7FFFFFFF.
        if (value > 0x7FFFFFF) return -1;  // longer than any region code
        value = value * 16 + digit;
    }
    return value;
}

// Entries are numbered from 1, and a missing region code text parses to 0.
std::vector<Country> BuildCountryList() {
    std::vector<Country> countries;
    for (int n = 1;; ++n) {
        std::u16string name = GetText(FormatW("AS_Country_Name_%d", n), u"");
        if (name.empty()) break;
        countries.push_back({std::move(name), ParseRegionCodeText(GetText(FormatW("AS_Country_Region_Code_%d", n), u""))});
    }
    return countries;
}

// The world region, and for device kind 1 an empty channel list, are sent even when world mode is
// already chosen. Multi-domain capability is switched on only when the choice changes.
bool ChooseWorldMode(AdapterContext* ctx, int& roamingChoice) {
    ApplyRegion(ctx, kWorldRegion);
    if (DeviceKind() == 1) SendChannelList(ctx, {});
    if (roamingChoice == kRoamWorldMode) return false;
    roamingChoice = kRoamWorldMode;
    ApplyMultiDomainCapability(ctx, 1);
    return true;
}

// When user selection is already chosen nothing is sent. Otherwise only multi-domain capability is
// switched off, and the region stays as it was.
bool ChooseUserSelection(AdapterContext* ctx, int& roamingChoice) {
    if (roamingChoice == kRoamUserSelection) return false;
    roamingChoice = kRoamUserSelection;
    ApplyMultiDomainCapability(ctx, 0);
    return true;
}

// The region the driver reports back, not the picked code, is passed on. A report of -1 sends
// nothing more.
void PickCountry(AdapterContext* ctx, int regionCode) {
    ApplyRegion(ctx, regionCode);
    int region = QueryWL_OperationRegionCode(ctx);
    if (region != -1 && DeviceKind() == 1) SetWL_RegionAndSupportChannel(ctx, region);
}

}  // namespace kw

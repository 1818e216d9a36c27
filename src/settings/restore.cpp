/*
 * Sends the stored settings of the current operating mode's branch to the driver, mostly through
 * the appliers, checking each number against a range and using a fallback when it is outside.
 * RestoreSettings settles the band first, because the wireless mode, the channel limit and the ad
 * hoc rate choice depend on Bands(). It then follows one order for station and access point mode,
 * with some steps done in only one of them. SendThrowAwaySsid is also used when loading a profile.
 */
#include "src/settings/restore.h"

#include <array>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/text.h"
#include "src/config/program_config.h"
#include "src/device/discovery.h"
#include "src/device/identity.h"
#include "src/device/kwwlan.h"
#include "src/settings/regions.h"
#include "src/lang/language_table.h"
#include "src/settings/appliers.h"
#include "src/settings/hex_bytes.h"
#include "src/settings/setting_keys.h"
#include "src/settings/setting_store.h"
#include "src/settings/wep_keys.h"

namespace kw {

namespace {

// The pause taken before authentication starts.
constexpr uint64_t kAuthenticationDelayMs = 1000;

int InRangeOr(int value, int low, int high, int fallback) { return value >= low && value <= high ? value : fallback; }

// For example, Stored(key::kPowerSaveMode, 0, 2, 0) gives 0 for a stored 3.
int Stored(std::u16string_view key, int low, int high, int fallback) {
    return InRangeOr(ReadSettingNumber(key), low, high, fallback);
}

bool IsStation() { return OperationMode() == kModeStation; }


// When the driver refuses the band code that the configuration asks for, the adapter is taken as
// 2.4 GHz only, with false as the second argument. Otherwise the band the driver reports decides.
void RestoreBand(AdapterContext* ctx) {
    if (SetWL_KWWirelessMode(ctx, RequiredBandCode(Config().wirelessMode)) != 0) {
        SetBands(BandCapability::TwoFourOnly, false);
        return;
    }
    switch (QueryWL_KWWirelessMode(ctx)) {
        case kBandOfdm5: SetBands(BandCapability::FiveOnly, true); break;
        case kBandAutomatic: SetBands(BandCapability::Dual, true); break;
        default: SetBands(BandCapability::TwoFourOnly, true); break;
    }
}

// Returns 0 without sending anything when band selection is unsupported; otherwise returns the
// mode sent, which RestoreFixedRate uses later. With both bands available, a stored mode outside
// kBandOfdm5..kBandAutomatic becomes kBandAutomatic.
int RestoreWirelessMode(AdapterContext* ctx) {
    if (!BandSelectionSupported()) return 0;
    int mode = kBandOfdm24;
    if (Bands() == BandCapability::FiveOnly) {
        mode = kBandOfdm5;
    } else if (Bands() == BandCapability::Dual) {
        int stored = ReadSettingNumber(key::kWirelessMode);
        mode = stored >= kBandOfdm5 && stored <= kBandAutomatic ? stored : kBandAutomatic;
    }
    ApplyWirelessMode(ctx, mode);
    return mode;
}

// The fallback is channel 36 when only 5 GHz is available and 6 otherwise. Channels above 14 are
// accepted unless only 2.4 GHz is available.
int RestoreChannelFallback() { return Bands() == BandCapability::FiveOnly ? 36 : 6; }
int RestoreChannelLimit() { return Bands() == BandCapability::TwoFourOnly ? 14 : 200; }

void RestoreWepKeys(AdapterContext* ctx) {
    // A length between 64 and 256 that is no known WEP length falls back to 64 bits at index 0.
    // Only the key at the stored default index gets flag 1.
    int bits = Stored(key::kWepKeyLength, 64, 256, 64);
    int lengthIndex = WepLengthIndexOfBits(bits);
    if (lengthIndex < 0) {
        lengthIndex = 0;
        bits = 64;
    }
    int defaultIndex = Stored(key::kWepDefaultKeyId, 0, 3, 0);
    for (int index = 0; index < kWepKeyCount; ++index) {
        uint8_t keyBytes[kMaxWepKeyBytes];
        ReadWepKeyRecord(bits, index, keyBytes, sizeof keyBytes);
        WriteWepKey(ctx, index, lengthIndex, index == defaultIndex ? 1 : 0, keyBytes);
    }
}

// Addresses come from 16 numbered keys, the prefix followed by 0 to 15. Text that does not parse
// leaves zero bytes, which SetMacFilterEntry marks as not in use.
void RestoreMacFilterList(AdapterContext* ctx) {
    std::array<uint8_t, kMacFilterListBytes> list{};
    for (int i = 0; i < kMacFilterEntries; ++i) {
        uint8_t address[6] = {};
        std::u16string text = ReadSettingText(OperationMode(), FormatW("%s%d", key::kMacFilterAddrPrefix, i));
        ParseHexBytes(LowBytes(text), address, 6);
        SetMacFilterEntry(list.data(), i, address);
    }
    ApplyMacFilterList(ctx, list.data(), kMacFilterListBytes);
}

void RestoreAccessPointRadio(AdapterContext* ctx) {
    ApplyTxPowerLevel(ctx, Stored(key::kTxPowerLevel, 0, 3, 0));
    int apMode = Stored(key::kApWirelessMode, 0, 4, 0);
    // A stored 0 is replaced: by 4 when only 5 GHz is available, by 1 otherwise.
    if (apMode == 0) apMode = Bands() == BandCapability::FiveOnly ? 4 : 1;
    ApplyApWirelessMode(ctx, apMode);
    ApplyApProtectionMode(ctx, Stored(key::kApProtectionMode, 0, 3, 0));
}

void RestoreRegion(AdapterContext* ctx) {
    ApplyMultiDomainCapability(ctx, Stored(key::kMultiDomainCapability, 0, 1, 0));
    ApplyRegion(ctx, Stored(key::kOperationRegion, 0, 254, 0));
    // The driver's own region is sent back through KWConfig_SetWL_RegionAndSupportChannel, which
    // stores it again and sends its channel list. A -1 from the query is not in the table, so that
    // call returns -1 without applying anything.
    int region = QueryWL_OperationRegionCode(ctx);
    if (DeviceKind() == 1) KWConfig_SetWL_RegionAndSupportChannel(ctx, region);
}

// At most one empty slot: a real rate list; two or more: too thin to trust.
bool LooksLikeRateList(const uint8_t* rates) {
    int empty = 0;
    for (int i = 0; i < kDesiredRateBytes; ++i) empty += rates[i] == 0 ? 1 : 0;
    return empty <= 1;
}

// Falls back to every supported rate when the stored text is empty or parses to two or more zero
// bytes.
void RestoreDesiredRates(AdapterContext* ctx) {
    std::u16string text = Trim(ReadSettingText(OperationMode(), key::kDesiredRate));
    uint8_t rates[kDesiredRateBytes] = {};
    if (!text.empty()) ParseHexBytes(LowBytes(text), rates, kDesiredRateBytes);
    if (!text.empty() && LooksLikeRateList(rates)) {
        ApplyDesiredRates(ctx, rates);
    } else {
        ApplySupportedRates(ctx);
    }
}

bool IsCckRate(int rate) { return rate == 2 || rate == 4 || rate == 11 || rate == 22; }

// In 2.4 GHz OFDM mode or mode 0, ad hoc mode 0 turns a non-CCK rate such as 96 into 22, and ad
// hoc mode 2 turns a CCK rate such as 4 into 96. In 5 GHz mode a CCK rate becomes 96. Every other
// case keeps the rate.
int AdjustAdHocRate(AdapterContext* ctx, int rate, int restoredWirelessMode) {
    if (restoredWirelessMode == kBandOfdm24 || restoredWirelessMode == 0) {
        int adhocMode = QueryWL_KWAdhocMode(ctx);
        if (adhocMode == 0 && !IsCckRate(rate)) return 22;
        if (adhocMode == 2 && IsCckRate(rate)) return 96;
    } else if (restoredWirelessMode == kBandOfdm5 && IsCckRate(rate)) {
        return 96;
    }
    return rate;
}

// A stored 0x116 becomes 0x16, which is 22, and only the first rate byte is set. A stored 256
// masks to 0, so nothing is sent.
void RestoreFixedRate(AdapterContext* ctx, int restoredWirelessMode) {
    int rate = ReadSettingNumber(key::kStaTxRate);
    if (rate <= 0) return;
    rate &= 0xFF;  // kept as one byte
    if (CurrentNetworkType() == kNetTypeAdHoc) rate = AdjustAdHocRate(ctx, rate, restoredWirelessMode);
    uint8_t rates[kDesiredRateBytes] = {static_cast<uint8_t>(rate)};
    if (rates[0] != 0) ApplyDesiredRates(ctx, rates);
}

// Uses the same conditions as ApplyProfile, read from the store instead, with a pause before each
// start.
void StartStoredAuthentication(AdapterContext* ctx, StartAuthenticationStep startAuthentication) {
    int auth = ReadSettingNumber(key::kAuthenticationMode);
    if (auth >= kAuthWpa && auth <= kAuthWpa2Psk) {
        clock::SleepMs(kAuthenticationDelayMs);
        startAuthentication();
    } else if ((auth == kAuthOpen || auth == kAuthAutoSwitch) && ReadSettingNumber(key::kDot1xRc4Wep) == 1 &&
               ReadSettingNumber(key::kWepStatus) == kWepEnabled) {
        SetWL_AuthenticationMode(ctx, kAuthOpen);
        clock::SleepMs(kAuthenticationDelayMs);
        startAuthentication();
    }
}

// In station mode a random SSID is sent first. In access point mode an empty stored SSID is
// replaced by the language file's default.
void RestoreSsid(AdapterContext* ctx) {
    std::u16string ssid = ReadSettingText(OperationMode(), key::kSsid);
    if (IsStation()) SendThrowAwaySsid(ctx);
    if (!IsStation() && ssid.empty()) ssid = GetText(u"MP_AP_Curr_Net_Setting_SSID_Default", u"WLAN_AP");
    std::string bytes = SsidBytes(ssid);
    ApplySsid(ctx, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace


// Seeded from wall-clock seconds, so two calls within the same second send the same 32 bytes.
void SendThrowAwaySsid(AdapterContext* ctx) {
    std::minstd_rand random(static_cast<unsigned>(clock::WallSeconds()));
    uint8_t ssid[32];
    for (auto& byte : ssid) byte = static_cast<uint8_t>(random() & 0xFF);
    SetWL_SSID(ctx, ssid, sizeof ssid);
}

// Station mode alone restores network type, power save, rates and authentication; access point
// mode alone restores the MAC filter, the radio settings and SSID hiding. An infrastructure
// station skips the channel. Access point authentication must be 0 or 1, else it falls back to
// open. Station preamble is always 2. Always returns 0, since applier results are not examined.
int RestoreSettings(AdapterContext* ctx, StartAuthenticationStep startAuthentication) {
    const bool station = IsStation();
    RestoreBand(ctx);
    int restoredWirelessMode = RestoreWirelessMode(ctx);
    int networkType = kNetTypeInfrastructure;
    if (station) {
        networkType = Stored(key::kNetworkType, 0, 4, kNetTypeInfrastructure);
        ApplyNetworkType(ctx, networkType);
    }
    ApplyAuthenticationMode(ctx, station ? Stored(key::kAuthenticationMode, 0, 7, kAuthAutoSwitch)
                                         : Stored(key::kAuthenticationMode, 0, 1, kAuthOpen));
    if (!station || networkType != kNetTypeInfrastructure) {
        ApplyChannel(ctx, Stored(key::kChannel, 0, RestoreChannelLimit(), RestoreChannelFallback()));
    }
    RestoreWepKeys(ctx);
    ApplyEncryptionStatus(ctx, Stored(key::kWepStatus, 0, 7, kWepDisabled));
    if (!station) {
        RestoreMacFilterList(ctx);
        ApplyMacFilterMode(ctx, Stored(key::kMacFilterMode, 0, 2, 0));
        RestoreAccessPointRadio(ctx);
    }
    ApplyPreambleMode(ctx, station ? 2 : Stored(key::kPreambleMode, 0, 2, 0));
    ApplyFragmentationThreshold(ctx, Stored(key::kFragmentationThreshold, 256, 2345, kFragmentationOff));
    ApplyRtsThreshold(ctx, Stored(key::kRtsThreshold, 0, 2346, kRtsOff));
    if (station) ApplyPowerSaveMode(ctx, Stored(key::kPowerSaveMode, 0, 2, 0));
    RestoreRegion(ctx);
    if (station) {
        RestoreDesiredRates(ctx);
        RestoreFixedRate(ctx, restoredWirelessMode);
        StartStoredAuthentication(ctx, startAuthentication);
    }
    RestoreSsid(ctx);
    if (!station) ApplyHideSsid(ctx, Stored(key::kHideSsid, 0, 1, 0));
    ApplyPspXLinkMode(ctx, Stored(key::kPspXLinkMode, 0, 1, 0));
    ApplyWmmQosMode(ctx, Stored(key::kWmmQosMode, 0, 1, 0));
    return 0;
}

}  // namespace kw

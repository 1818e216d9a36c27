// The setting keys of the two store branches and their value codes, defined once.
#pragma once

namespace kw::key {

// Each key names one value in a mode's store branch, and every value is text. Numeric ones go
// through WriteSettingNumber as decimal, so an open AuthenticationMode is stored as "0".
inline constexpr char16_t kSsid[] = u"SSID";
inline constexpr char16_t kNetworkType[] = u"NetworkType";
inline constexpr char16_t kWirelessMode[] = u"WirelessMode";
inline constexpr char16_t kChannel[] = u"Channel";
inline constexpr char16_t kAuthenticationMode[] = u"AuthenticationMode";
inline constexpr char16_t kWepStatus[] = u"WEPStatus";
inline constexpr char16_t kWepKeyLength[] = u"WEPKeyLength";
inline constexpr char16_t kWepDefaultKeyId[] = u"WEPDefaultKeyId";
inline constexpr char16_t kWepKeyFormat[] = u"WEPKeyFormat";
// This is plain char because it feeds a printf-style format: bits 64 and index 1 give
// "WEPKey64_1".
inline constexpr char kWepKeyRecordPrefix[] = "WEPKey";  // "%s%d_%d": prefix, bits, index
inline constexpr char16_t kPowerSaveMode[] = u"PowerSaveMode";
inline constexpr char16_t kFragmentationThreshold[] = u"FragmentationThreshold";
inline constexpr char16_t kRtsThreshold[] = u"RTSThreshold";
inline constexpr char16_t kPreambleMode[] = u"PreambleMode";
inline constexpr char16_t kDesiredRate[] = u"DesiredRate";
inline constexpr char16_t kStaTxRate[] = u"STATxRate";
inline constexpr char16_t kMultiDomainCapability[] = u"MultiDomainCapability";
inline constexpr char16_t kOperationRegion[] = u"OperationRegion";
inline constexpr char16_t kPspXLinkMode[] = u"PSPXLinkMode";
inline constexpr char16_t kWmmQosMode[] = u"WMMQosMode";
inline constexpr char16_t kHideSsid[] = u"HideSSID";
inline constexpr char16_t kApWirelessMode[] = u"ApWirelessMode";
inline constexpr char16_t kApProtectionMode[] = u"ApProtectionMode";
inline constexpr char16_t kTxPowerLevel[] = u"TxPowerLevel";
inline constexpr char16_t kMacFilterMode[] = u"MACFilterMode";
// With the %d suffix the sixteen filter entries are MACFilterAddr0 to MACFilterAddr15, each a
// separate value in the access-point branch.
inline constexpr char kMacFilterAddrPrefix[] = "MACFilterAddr";  // "%s%d": prefix, 0..15
inline constexpr char16_t kBridgeAdapter[] = u"BridgeAdapter";
inline constexpr char16_t kDot1xRc4Wep[] = u"Dot1xRC4WEP";
inline constexpr char16_t kDot1xProtocol[] = u"Dot1xProtocol";
inline constexpr char16_t kDot1xUsername[] = u"Dot1xUsername";
inline constexpr char16_t kDot1xPassword[] = u"Dot1xPassword";
inline constexpr char16_t kDot1xPhase2Auth[] = u"Dot1xPhase2Auth";
inline constexpr char16_t kDot1xValidateServerCertificate[] = u"Dot1xValidateServerCertificate";
inline constexpr char16_t kDot1xCertSubject[] = u"Dot1xCertSubject";
inline constexpr char16_t kDot1xCertIssuer[] = u"Dot1xCertIssuer";
inline constexpr char16_t kDot1xPassphrase[] = u"Dot1xPassphrase";
inline constexpr char16_t kDot1xPassphraseFormat[] = u"Dot1xPassphraseFormat";

}  // namespace kw::key

namespace kw {

// The operating modes and the "NetworkType" values are the session's: src/device/adapter_session.h.

// "AuthenticationMode"
inline constexpr int kAuthOpen = 0;
// The codes run consecutively from 0 to 7. A stored number outside that range matches none of
// them, and ReadSettingNumber gives -1 for an absent key.
inline constexpr int kAuthShared = 1;
inline constexpr int kAuthAutoSwitch = 2;
inline constexpr int kAuthWpa = 3;
inline constexpr int kAuthWpaPsk = 4;
inline constexpr int kAuthWpaNone = 5;
inline constexpr int kAuthWpa2 = 6;
inline constexpr int kAuthWpa2Psk = 7;

// "WEPStatus"
inline constexpr int kWepEnabled = 0;
// Each cipher has an enabled code and a key-absent code: WEP 0 and 2, TKIP 4 and 5, AES 6 and 7.
// Code 1 means no encryption and 3 means no WEP support.
inline constexpr int kWepDisabled = 1;
inline constexpr int kWepKeyAbsent = 2;
inline constexpr int kWepNotSupported = 3;
inline constexpr int kTkipEnabled = 4;
inline constexpr int kTkipKeyAbsent = 5;
inline constexpr int kAesEnabled = 6;
inline constexpr int kAesKeyAbsent = 7;

// "WirelessMode": the 802.11 network type in use.
inline constexpr int kBandOfdm5 = 2;
// The named codes start at 2, so the -1 from reading an absent key matches none of them.
inline constexpr int kBandOfdm24 = 3;
inline constexpr int kBandAutomatic = 4;

// Thresholds: the top values mean off.
inline constexpr int kFragmentationOff = 2346;
// The two off values differ by one: 2346 for fragmentation and 2347 for RTS.
inline constexpr int kRtsOff = 2347;

// The desired rate goes to the driver as a block of this many bytes.
inline constexpr int kDesiredRateBytes = 16;

}  // namespace kw

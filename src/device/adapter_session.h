// The open adapter's session: the state the program keeps for the adapter it works with, shared by
// the settings, the dialogs, the main window and the authentication worker. One record with one
// owner, reset in one place when a session starts afresh. Each part is safe from any thread.
#pragma once

namespace kw {

// Operating modes: they select the store branch and the main window's layout.
inline constexpr int kModeStation = 0;
inline constexpr int kModeAccessPoint = 1;

// Network types ("NetworkType"), as the registry and the driver number them.
inline constexpr int kNetTypeAdHoc = 0;
inline constexpr int kNetTypeInfrastructure = 1;
inline constexpr int kNetTypeWds = 2;
inline constexpr int kNetTypePseudoIbss = 3;

// What the last restore learnt of the radio's bands (the values the dialogs' lists count on).
enum class BandCapability : int { TwoFourOnly = 0, FiveOnly = 1, Dual = 2 };

// The operating mode (0 station, 1 access point): it picks the settings branch and the layout.
int OperationMode();
void SetOperationMode(int mode);

BandCapability Bands();
// Whether the driver lets the program choose the band.
bool BandSelectionSupported();
void SetBands(BandCapability bands, bool selectable);

// The network type last set by the applier, the restore or the general settings dialog.
int CurrentNetworkType();
void SetCurrentNetworkType(int type);

// Set while the link is down, so that the next connection renews the address (Windows 95 family);
// setting a network name clears it.
bool AddressRenewalPending();
void SetAddressRenewalPending(bool pending);

// Station mode, 2.4 GHz only without band choice, infrastructure, no renewal pending.
void ResetAdapterSession();

}  // namespace kw

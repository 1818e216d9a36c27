/*
 * Holds the adapter session in one file-local record of atomics, with a getter and a setter for
 * each value. ResetAdapterSession writes back the same defaults the fields start with.
 */
#include "src/device/adapter_session.h"

#include <atomic>

namespace kw {

namespace {

struct AdapterSession {
    std::atomic<int> operationMode{kModeStation};
    std::atomic<BandCapability> bands{BandCapability::TwoFourOnly};
    std::atomic<bool> bandSelection{false};
    std::atomic<int> networkType{kNetTypeInfrastructure};
    std::atomic<bool> addressRenewalPending{false};
};

AdapterSession g_session;

}  // namespace

int OperationMode() { return g_session.operationMode; }
void SetOperationMode(int mode) { g_session.operationMode = mode; }

BandCapability Bands() { return g_session.bands; }
bool BandSelectionSupported() { return g_session.bandSelection; }
// These are two separate atomic stores, so another thread can see the new bands while still seeing
// the old selectability flag.
void SetBands(BandCapability bands, bool selectable) {
    g_session.bands = bands;
    g_session.bandSelection = selectable;
}

int CurrentNetworkType() { return g_session.networkType; }
void SetCurrentNetworkType(int type) { g_session.networkType = type; }

bool AddressRenewalPending() { return g_session.addressRenewalPending; }
void SetAddressRenewalPending(bool pending) { g_session.addressRenewalPending = pending; }

void ResetAdapterSession() {
    SetOperationMode(kModeStation);
    SetBands(BandCapability::TwoFourOnly, false);
    SetCurrentNetworkType(kNetTypeInfrastructure);
    SetAddressRenewalPending(false);
}

}  // namespace kw

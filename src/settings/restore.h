// The restore: every stored setting of the current operating mode is pushed into the driver
// through its applier, with range rules that replace missing or corrupt values.
#pragma once

struct AdapterContext;

namespace kw {

// The step that starts the supplicant for the stored security settings. It lives above the
// settings (in the security subsystem), so the caller hands it in.
using StartAuthenticationStep = void (*)();

int RestoreSettings(AdapterContext* ctx, StartAuthenticationStep startAuthentication);

// A throw-away network name of 32 random bytes (seeded with the time), so that the adapter leaves
// the network it is in.
void SendThrowAwaySsid(AdapterContext* ctx);

}  // namespace kw

// Whether another copy of the program runs on the same state folder: the first copy holds a lock
// on a file there for as long as it lives (the system drops it when the process ends, however it
// ends), so a start that finds the lock free knows no copy is there to hand over to.
#pragma once

namespace kw {

// Takes the state folder's instance lock and keeps it until the process ends. True when this
// process holds it now (no other copy holds it); false when another copy does, or the lock file
// cannot be used (then nothing is known, and the caller behaves as if a copy ran).
bool TakeInstanceLock();
// Lets go of the lock, so a test can start again as a copy that finds another one.
void ReleaseInstanceLockForTests();

}  // namespace kw

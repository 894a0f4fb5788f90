/*
 * Stops the program on a nested claim, otherwise raises the flag until the destructor clears it.
 */
#include "common/physics/scratch_claim.h"

#include "platform/base/log.h"

PhysScratchClaim::PhysScratchClaim(bool* busy, const char* what) : busy_(busy) {
  if (*busy) FATAL("physics: %s started inside another query (the narrowphase is not reentrant)", what);
  *busy = true;
}

/*
 * Reads and changes the calling thread's capability sets through the raw system calls. The scoped
 * guard lowers the effective set alone; since the permitted set keeps the rights, the destructor
 * can raise them again.
 */
#include "tests/support/override_rights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct Capabilities {
  // Process id 0 means the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

// Both rights live in the first word of the sets.
constexpr uint32_t kOverrideRights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

Capabilities current_capabilities() {
  Capabilities caps;
  if (::syscall(SYS_capget, &caps.header, caps.data) != 0) std::abort();
  return caps;
}

// Starts from the current sets, so permitted and inheritable are written back unchanged.
void set_effective(uint32_t first_word) {
  Capabilities caps = current_capabilities();
  caps.data[0].effective = first_word;
  if (::syscall(SYS_capset, &caps.header, caps.data) != 0) std::abort();
}

}  // namespace

bool has_override_rights() { return (current_capabilities().data[0].effective & kOverrideRights) != 0; }

std::string without_override_rights_command() {
  if (!has_override_rights()) return "";
  // The trailing space lets the caller append the command directly.
  return "setpriv --bounding-set -dac_override,-dac_read_search --inh-caps -dac_override,-dac_read_search ";
}

ScopedWithoutOverrideRights::ScopedWithoutOverrideRights() {
  const uint32_t effective = current_capabilities().data[0].effective;
  dropped_ = effective & kOverrideRights;
  if (dropped_) set_effective(effective & ~kOverrideRights);
}

ScopedWithoutOverrideRights::~ScopedWithoutOverrideRights() {
  // Merges the dropped bits into the set as it is now, keeping other changes made in the meantime.
  if (dropped_) set_effective(current_capabilities().data[0].effective | dropped_);
}

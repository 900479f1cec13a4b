/*
 * Judges a host by its literal address when it is one, and otherwise by looking the name up and
 * testing the addresses found.
 */
#include "dashboard/loopback_check.h"

#include <optional>

#include "dashboard/request_rules.h"

namespace torvalin {

LoopbackVerdict JudgeLoopback(std::string_view host,
                              const HostResolver& resolve) {
  if (const std::optional<bool> literal = LiteralIsLoopback(host)) {
    return {*literal, ""};
  }
  const std::string name(host);
  const HostAddresses found = resolve(name);
  // Must come before the loop, which would pass over an empty list and end in a loopback verdict.
  if (found.addresses.empty()) {
    return {false, name + " does not resolve here (" + found.problem + ")"};
  }
  for (const IpAddress& address : found.addresses) {
    if (!IsLoopbackAddress(address)) {
      return {false, name + " resolves to " + IpAddressText(address) +
                         ", which others can reach"};
    }
  }
  return {true, ""};
}

}  // namespace torvalin

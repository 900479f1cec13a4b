// Whether the host the server is to listen on is one only this machine
// can reach, which lets it serve without a token: a literal address by
// itself, a name by every address it resolves to as the server starts.
#ifndef TORVALIN_DASHBOARD_LOOPBACK_CHECK_H_
#define TORVALIN_DASHBOARD_LOOPBACK_CHECK_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/ip_address.h"

namespace torvalin {

struct LoopbackVerdict {
  bool loopback = false;
  // For a name that is not: why, for the message ("x.example resolves to
  // 10.0.0.1, which others can reach"); empty otherwise.
  std::string why_not;
};

using HostResolver = std::function<HostAddresses(const std::string& host)>;

// A name is loopback only when it resolves to at least one address and
// each is a loopback one: "localhost" on most systems, "127.1"; not a
// name that merely begins like an address ("127.0.0.1.example"), nor one
// that does not resolve here. |resolve| looks names up (tests give their
// own).
LoopbackVerdict JudgeLoopback(std::string_view host,
                              const HostResolver& resolve = ResolveHost);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_LOOPBACK_CHECK_H_

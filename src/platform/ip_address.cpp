/*
 * Turns address text into bytes in network order and back, and tells loopback addresses from the
 * bytes alone. Parsing tries the dotted IPv4 form first and goes on to IPv6 only when the text has
 * a colon; the IPv6 reader uses the IPv4 one again for a dotted ending. The v6 flag set there
 * decides how the writer and the loopback test read the bytes. No function here keeps state
 * between calls.
 */
#include "platform/ip_address.h"

#include <cstdint>

namespace torvalin {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Eats |text| from the front, one number a round. At most three digits are taken, so the value
// cannot overflow; a fourth stays behind and fails the next check: "1234.0.0.1" reads 123, then
// finds '4' where a dot must be.
std::optional<std::array<unsigned char, 4>> ParseIpv4(std::string_view text) {
  std::array<unsigned char, 4> bytes = {};
  for (std::size_t part = 0; part < bytes.size(); ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    int value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' &&
           digits < 3) {
      value = value * 10 + (text[digits] - '0');
      ++digits;
    }
    // A lone "0" passes, but "01" does not.
    if (digits == 0 || value > 255 || (digits > 1 && text.front() == '0')) {
      return std::nullopt;
    }
    bytes[part] = static_cast<unsigned char>(value);
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return bytes;
}

// Groups go to |head| until "::" is met and to |tail| after it, so the width of the gap need not
// be known while reading. Each round of the loop starts at the first character of a group.
std::optional<std::array<unsigned char, 16>> ParseIpv6(std::string_view text) {
  // The groups before "::" and those after it.
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  std::vector<std::uint16_t>* groups = &head;
  bool gap = false;
  // Taken before the loop, which refuses an empty group and so a single leading ":". For "::"
  // alone the loop never runs and all groups stay zero.
  if (text.starts_with("::")) {
    gap = true;
    groups = &tail;
    text.remove_prefix(2);
  }
  while (!text.empty()) {
    const std::size_t colon = text.find(':');
    const std::string_view part = text.substr(0, colon);
    if (colon == std::string_view::npos &&
        part.find('.') != std::string_view::npos) {
      // An IPv4 address as the last two groups.
      const auto v4 = ParseIpv4(part);
      if (!v4) return std::nullopt;
      groups->push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
      groups->push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
      break;
    }
    if (part.empty() || part.size() > 4) return std::nullopt;
    std::uint16_t value = 0;
    for (char c : part) {
      const int digit = HexValue(c);
      if (digit < 0) return std::nullopt;
      value = static_cast<std::uint16_t>(value << 4 | digit);
    }
    groups->push_back(value);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
    // One colon is already gone, so another here completes "::". Text may end after it, as in
    // "1::".
    if (text.starts_with(':')) {
      if (gap) return std::nullopt;
      gap = true;
      groups = &tail;
      text.remove_prefix(1);
    } else if (text.empty()) {
      return std::nullopt;  // a single ":" at the end
    }
  }
  const std::size_t count = head.size() + tail.size();
  // A gap stands for at least one group, hence at most 7 written ones. This check also keeps the
  // indexes below inside |all|.
  if (gap ? count > 7 : count != 8) return std::nullopt;
  std::array<std::uint16_t, 8> all = {};
  for (std::size_t i = 0; i < head.size(); ++i) all[i] = head[i];
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // The tail is aligned to the end: for "1::2:3" it fills groups 6 and 7, and 1 to 5 stay zero.
    all[8 - tail.size() + i] = tail[i];
  }
  std::array<unsigned char, 16> bytes = {};
  for (std::size_t i = 0; i < all.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(all[i] >> 8);
    bytes[2 * i + 1] = static_cast<unsigned char>(all[i] & 0xFF);
  }
  return bytes;
}

}  // namespace

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
  IpAddress address;
  if (const auto v4 = ParseIpv4(text)) {
    for (std::size_t i = 0; i < v4->size(); ++i) address.bytes[i] = (*v4)[i];
    return address;
  }
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  const auto v6 = ParseIpv6(text);
  if (!v6) return std::nullopt;
  address.v6 = true;
  address.bytes = *v6;
  return address;
}

std::string IpAddressText(const IpAddress& address) {
  const auto& b = address.bytes;
  if (!address.v6) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
           std::to_string(b[2]) + "." + std::to_string(b[3]);
  }
  std::array<unsigned, 8> groups = {};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i] = static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
  }
  // The longest run of two or more zero groups, the first of equals.
  std::size_t run_start = groups.size();
  // Starting at 1 leaves a single zero group written as "0"; |run_start| then stays 8, which no
  // index reaches.
  std::size_t run_length = 1;
  for (std::size_t i = 0; i < groups.size();) {
    std::size_t end = i;
    while (end < groups.size() && groups[end] == 0) ++end;
    if (end - i > run_length) {
      run_start = i;
      run_length = end - i;
    }
    i = end == i ? i + 1 : end;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i == run_start) {
      text += "::";
      // The loop's own increment steps over the last group of the run.
      i += run_length - 1;
      continue;
    }
    if (!text.empty() && !text.ends_with(':')) text += ':';
    std::string group;
    // Digits come lowest first and go in at the front, without leading zeros; the empty test makes
    // a zero group give "0".
    for (unsigned value = groups[i]; group.empty() || value != 0; value >>= 4) {
      group.insert(group.begin(), kDigits[value & 0xF]);
    }
    text += group;
  }
  return text;
}

bool IsLoopbackAddress(const IpAddress& address) {
  const auto& b = address.bytes;
  if (!address.v6) return b[0] == 127;
  bool zeros_to_10 = true;
  for (std::size_t i = 0; i < 10; ++i) zeros_to_10 = zeros_to_10 && b[i] == 0;
  if (!zeros_to_10) return false;
  // ::ffff:127.x.x.x
  if (b[10] == 0xFF && b[11] == 0xFF) return b[12] == 127;
  // ::1
  return b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 &&
         b[15] == 1;
}

}  // namespace torvalin

// How far the local clock is ahead of UTC at the start of a day: the
// offset a time stamp of local midnight carries ("+01:00" in a Berlin
// winter, "+02:00" in its summer), from the system's time-zone rules.
#ifndef TORVALIN_PLATFORM_UTC_OFFSET_H_
#define TORVALIN_PLATFORM_UTC_OFFSET_H_

#include <chrono>

namespace torvalin {

// The local UTC offset at the first moment of |day| in the local time
// zone (its midnight, or the hour a change of clocks at midnight skips
// to), as the system's rules give it now (TZ included).
std::chrono::minutes LocalUtcOffsetAtStartOf(std::chrono::sys_days day);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_UTC_OFFSET_H_

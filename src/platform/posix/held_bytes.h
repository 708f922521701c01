// Bytes that the POSIX back end took from the system ahead of the requests
// (a terminal's line, a socket's message), handed to the requests in turn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::posix {

// One request of at most `capacity` (> 0) bytes served from `held`, whose
// bytes from `next` to `end` no request has taken yet. When none are left,
// `take_more` first refills `held` and returns its count (0 at the end of
// the input, -1 on failure, either of which the request returns as it is).
// Returns the bytes delivered.
template <typename TakeMore>
std::int32_t hand_out_held(const std::uint8_t* held, std::int32_t& next, std::int32_t& end, std::uint8_t* buffer,
                           std::int32_t capacity, TakeMore take_more) {
  if (next == end) {
    std::int32_t n = take_more();
    if (n <= 0) return n;
    next = 0;
    end = n;
  }
  std::int32_t count = std::min(capacity, end - next);
  std::memcpy(buffer, held + next, static_cast<std::size_t>(count));
  next += count;
  return count;
}

}  // namespace platform::posix

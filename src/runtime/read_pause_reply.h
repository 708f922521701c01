// The reply line of the pause.
#pragma once

#include <cstdint>

inline constexpr std::int32_t reply_capacity = 128;

// Reads one reply line into `reply` without its line end and returns its
// length: from a console by one read request, whatever of a longer line did
// not fit being dropped, otherwise from the input records, continuing where
// the last input statement left off.
std::int32_t read_pause_reply(char (&reply)[reply_capacity + 1]);

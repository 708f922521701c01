// A bounded buffer in which a program path is put together.
#pragma once

#include <cstddef>
#include <cstring>

// At 32 KiB a buffer is more than a small stack limit leaves the whole
// program: keep each one in static storage, never on the stack.
class PathBuffer {
 public:
  // Room for the longest path of every platform (Windows takes 32767 bytes).
  static constexpr std::size_t capacity = 32768;

  // Empties the buffer for a new path of at most `longest` bytes.
  void start(std::size_t longest) {
    longest_ = longest < capacity ? longest : capacity - 1;
    truncate(0);
  }

  // Appends `count` bytes of `text`; a path that would not fit is marked too long.
  void append(const char* text, std::size_t count) {
    if (count > longest_ - length_) {
      too_long_ = true;
      return;
    }
    std::memcpy(bytes_ + length_, text, count);
    length_ += count;
    bytes_[length_] = 0;
  }
  void append(const char* text) { append(text, std::strlen(text)); }
  // Cuts the path back to its first `length` bytes, which fit.
  void truncate(std::size_t length) {
    length_ = length;
    bytes_[length_] = 0;
    too_long_ = false;
  }

  const char* c_str() const { return bytes_; }
  std::size_t length() const { return length_; }
  bool too_long() const { return too_long_; }

 private:
  char bytes_[capacity] = {};
  std::size_t longest_ = 0;
  std::size_t length_ = 0;
  bool too_long_ = false;
};

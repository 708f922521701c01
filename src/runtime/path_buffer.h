// A bounded buffer in which a program path is put together.
#pragma once

#include <cstddef>
#include <cstring>

class PathBuffer {
 public:
  static constexpr std::size_t capacity = 1024;

  // Appends `count` bytes of `text`; a path that would not fit is marked too long.
  void append(const char* text, std::size_t count) {
    if (count >= capacity - length_) {
      too_long_ = true;
      return;
    }
    std::memcpy(bytes_ + length_, text, count);
    length_ += count;
    bytes_[length_] = 0;
  }
  void append(const char* text) { append(text, std::strlen(text)); }
  void truncate(std::size_t length) {
    length_ = length;
    bytes_[length_] = 0;
  }

  const char* c_str() const { return bytes_; }
  std::size_t length() const { return length_; }
  bool too_long() const { return too_long_; }

 private:
  char bytes_[capacity] = {};
  std::size_t length_ = 0;
  bool too_long_ = false;
};

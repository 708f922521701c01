// Scratch files of a test: a private temporary directory and whole-file
// reads and writes.
#pragma once

#include <string>

namespace matris_test {

// A temporary directory removed with everything in it at scope exit.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The bytes of the file at `path`; empty, and *exists false, when it cannot
// be read.
std::string read_file(const std::string& path, bool* exists = nullptr);

// Replaces the file at `path` by `bytes` with the permissions `mode`.
void write_file(const std::string& path, const std::string& bytes, unsigned mode = 0644);

}  // namespace matris_test

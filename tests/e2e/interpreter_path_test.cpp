// The interpreter that COMSPEC names, found by its path: paths as long as the
// system takes, one byte more, and directories standing where the program
// file would be.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

// What stands at the path COMSPEC names.
enum class Entry { Recorder, Directory, Nothing };

struct ComspecPathCase {
  const char* name;
  std::size_t length;  // of the whole path, in bytes
  Entry entry;
  bool recorder_runs;  // false: the program falls back to /bin/sh
};

using matris_test::PrintTo;

// A path of exactly `length` bytes under `dir`: directories of up to 200
// bytes each, then a file name.
std::string path_of_length(const std::string& dir, std::size_t length) {
  std::string path = dir;
  while (length - path.size() > 201) path.append(1, '/').append(200, 'd');
  path += '/';
  path.append(length - path.size(), 'r');
  return path;
}

class PosixComspecPath : public ::testing::TestWithParam<ComspecPathCase> {};

TEST_P(PosixComspecPath, FoundAsTheSystemFindsIt) {
  const ComspecPathCase& c = GetParam();
  TempDir dir;
  ASSERT_LT(dir.path().size() + 210, c.length) << "the temporary folder's name is too long for this case";
  const std::string comspec = path_of_length(dir.path(), c.length);
  ASSERT_EQ(comspec.size(), c.length);
  std::filesystem::path where(comspec);
  if (c.entry != Entry::Nothing) std::filesystem::create_directories(where.parent_path());
  if (c.entry == Entry::Recorder) {
    ASSERT_EQ(symlink(kRecorder.c_str(), comspec.c_str()), 0);
  }
  if (c.entry == Entry::Directory) std::filesystem::create_directory(where);

  RunResult r = run_matris(reply_request(dir, StdinKind::Pipe, StdoutKind::Pipe, kShellNameReply,
                                         {{"COMSPEC", comspec}, {"MATRIS_E2E_RECORD", dir.file("record")}}));
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  EXPECT_EQ(r.err, "");
  if (c.recorder_runs) {
    expect_recorded(dir.file("record"), recorded_run(comspec, kShellNameReply));
  } else {
    expect_recorded(dir.file("record"), std::nullopt);
    expect_file(dir.file("zero.txt"), "/bin/sh");
  }
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixComspecPath,
                         ::testing::Values(ComspecPathCase{"Path1228Bytes", 1228, Entry::Recorder, true},
                                           ComspecPathCase{"LongestPathTheSystemTakes", PATH_MAX - 1, Entry::Recorder,
                                                           true},
                                           ComspecPathCase{"OneByteLonger", PATH_MAX, Entry::Nothing, false},
                                           ComspecPathCase{"FarLonger", 3 * PATH_MAX, Entry::Nothing, false},
                                           ComspecPathCase{"DirectoryAtTheLongPath", 1228, Entry::Directory, false},
                                           ComspecPathCase{"DirectoryAtAShortPath", 300, Entry::Directory, false}),
                         case_name);

}  // namespace
}  // namespace matris_e2e

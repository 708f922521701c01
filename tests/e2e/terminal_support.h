// What the tests of a terminal on standard input share: the line typed after
// the program's last one and the shell that reads it after the program, and
// typed lines of the shapes they need.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace matris_e2e {

// The line typed after the program's last line, and how the shell that reads
// it after the program shows it.
inline const std::string kAheadLine = "for-the-next-reader\n";
inline const std::string kAheadShown = "got=for-the-next-reader\n";

// `front`, then the words that start the program.
inline std::vector<std::string> with_program(std::vector<std::string> front) {
  for (const std::string& word : program_command()) front.push_back(word);
  return front;
}

// `req` started by a shell on the same terminal, which then reads one line
// and shows it: whatever the program took of the lines after its own is
// missing there.
inline RunRequest followed_by_shell(RunRequest req) {
  req.command = with_program({"/bin/sh", "-c", "\"$@\"; IFS= read -r line; echo \"got=$line\"", "sh"});
  return req;
}

// Enter (CR) after each line.
inline std::string entered(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\r";
  return all;
}

// A line of `length` characters: `start` and blanks up to the `request`
// that reads it, then the words of a rest that no reader may see.
inline std::string long_line(const std::string& start, std::size_t request, std::size_t length) {
  std::string line = start + std::string(request - start.size(), ' ') + "the-rest" + std::string(length, ' ');
  return line.substr(0, length);
}

// Everything after the reference dialogue's pause message when its reply was
// "echo ran" and the shell after the program read the line typed ahead.
inline const std::string kAfterReply = kFullDialogueBeforeEnd + "ran\n" + kFinalLineEnd + kAheadShown;

// Standard output up to the prompt for element (2,2) of the first matrix.
inline const std::string kUpToFirstMatrixLastPrompt = kUpToFirstPrompt + kRestOfMatrixPrompts;

}  // namespace matris_e2e

// The system calls a run must make, worked out from the line rules
// (line_rules.h) and the rules of reading alone.
//
// The requests are written as one token each, in order:
//   T      one write request of a record's text on standard output
//   L      one write request of CR LF (a record's line break, or the line end
//          that an input statement, the pause or the exit owes an open line)
//   P      the pause line: its message and CR LF in one write request
//   E      a run-time report on standard error, in one write request
//   R132   a read request of a record from a file or a pipe (132 bytes asked)
//   R4096  a read request at a terminal, for a record or the pause's reply:
//          the back end asks for the longest line a terminal edits, so that
//          one read takes the whole typed line, and keeps what does not fit
//          the 132-byte record or the 128-byte reply for the next request
//   R1     a read request of one byte at a terminal not in canonical mode,
//          whose lines the back end gathers itself
//   Q      a mode query at a terminal (tcgetattr, ioctl TCGETS), made where a
//          line begins there, so that a switch of the mode that another
//          program made since the last line is seen
//   Mpeek65536  a receive on a socket that keeps its messages apart, which
//          looks at its next message without taking it (whether it fits the
//          back end's 64 KiB, or is the empty one that ends the input)
//   Mtake65536  the receive that then takes that message whole; the reads
//          of records are served from it without a system call
//   X0 X1  the end of the process with its status
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "line_rules.h"

namespace matris_budget {

using matris_test::LineEvent;
using matris_test::Part;

// Where standard input comes from, as far as its reads go.
enum class InputSource {
  Redirected,        // a file or a pipe
  Terminal,          // a terminal in canonical mode
  KeyByKeyTerminal,  // a terminal not in canonical mode
  MessageSocket,     // a socket whose messages are taken whole
};

// The reads of the input lines, in turn: a terminal in canonical mode
// delivers one line per read, one not in it a byte per read, each line after
// one mode query; redirected input delivers 132 bytes per read, the last read
// the rest; a message socket a message per two receives, the messages holding
// the lines' bytes in turn with the lengths `message_lengths`.
class Reads {
 public:
  Reads(InputSource source, const std::vector<std::size_t>& line_lengths,
        const std::vector<std::size_t>& message_lengths)
      : source_(source), lengths_(line_lengths), message_lengths_(message_lengths) {}

  void take_line(std::vector<std::string>& requests) {
    const std::size_t length = line_ < lengths_.size() ? lengths_[line_] : 0;
    ++line_;
    if (source_ == InputSource::Terminal) {
      requests.insert(requests.end(), {"Q", "R4096"});
      return;
    }
    if (source_ == InputSource::KeyByKeyTerminal) {
      requests.emplace_back("Q");
      requests.insert(requests.end(), length, "R1");
      return;
    }
    // Each byte past those already read needs one more read of 132 bytes,
    // or the next message.
    consumed_ += length;
    while (buffered_ < consumed_) {
      if (source_ == InputSource::MessageSocket) {
        requests.insert(requests.end(), {"Mpeek65536", "Mtake65536"});
        buffered_ += message_ < message_lengths_.size() ? message_lengths_[message_++] : 0;
      } else {
        requests.emplace_back("R132");
        buffered_ += 132;
      }
    }
  }

 private:
  InputSource source_;
  std::vector<std::size_t> lengths_;
  std::vector<std::size_t> message_lengths_;
  std::size_t line_ = 0;
  std::size_t message_ = 0;
  std::size_t consumed_ = 0;  // bytes the statements have taken
  std::size_t buffered_ = 0;  // bytes read so far
};

// The requests of `events`, standard input coming from `source` and holding
// `line_lengths` (each line with its line end) in that order, a message
// socket in messages of `message_lengths`.
inline std::vector<std::string> expected_requests(const std::vector<LineEvent>& events, InputSource source,
                                                  const std::vector<std::size_t>& line_lengths,
                                                  const std::vector<std::size_t>& message_lengths = {}) {
  std::vector<std::string> requests;
  Reads reads(source, line_lengths, message_lengths);
  bool reported = false;
  for (const LineEvent& event : events) {
    switch (event.part) {
      case Part::RecordText: requests.emplace_back("T"); break;
      case Part::LeadingLineEnd:
      case Part::InputLineEnd:
      case Part::PauseLineEnd:
      case Part::FinalLineEnd: requests.emplace_back("L"); break;
      case Part::PauseLine: requests.emplace_back("P"); break;
      case Part::ElementRead:
      case Part::ReplyRead: reads.take_line(requests); break;
      case Part::Report:
        requests.emplace_back("E");
        reported = true;
        break;
    }
  }
  requests.emplace_back(reported ? "X1" : "X0");
  return requests;
}

}  // namespace matris_budget

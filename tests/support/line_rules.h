// The reference dialogue (the elements 1 to 8, an empty reply) as the line
// rules of the output records make it: every write request on standard
// output, with its bytes, and where the reads and a report fall.
//
// A record's line end goes out before its text, when the line is open. On a
// unit that serves both directions an input statement ends the open line and
// leaves it closed once its read is done; with an output unit of its own,
// every record after the first brings its own line end. Termination ends a
// line that is still open.
#pragma once

#include <string>
#include <vector>

namespace matris_test {

// How the standard handles map onto console units.
enum class Units {
  Shared,    // both on the console: one unit serves input and output
  Separate,  // otherwise: an output unit of its own
};

// What one event of a run is.
enum class Part {
  RecordText,      // the text of an output record
  LeadingLineEnd,  // the CR LF written before a record on an open line
  InputLineEnd,    // the CR LF an input statement writes on the shared unit
  PauseLineEnd,    // the CR LF the pause writes on the open line
  PauseLine,       // the pause's message and its CR LF, in one request
  FinalLineEnd,    // the CR LF termination owes the open line
  ElementRead,     // no write: the input statement of an element reads
  ReplyRead,       // no write: the pause reads its reply
  Report,          // a run-time report on standard error, which ends the run
};

struct LineEvent {
  Part part;
  std::string bytes;  // the bytes of a write request on standard output
  bool line_open;     // the output line is open: at a record, when the record
                      // began; at a read, while the read is made
};

// True for a write request on standard output.
bool is_output_write(const LineEvent& event);

// The events of the reference dialogue on `units`, in order. With
// `bad_element` (1 to 8) the run ends at that element instead, its line read
// and holding no valid value: the report follows the read.
std::vector<LineEvent> dialogue_events(Units units, int bad_element = 0);

}  // namespace matris_test

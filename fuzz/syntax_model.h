// A second, deliberately separate description of what the input path must
// do: the integer value syntax, the input records of standard input, the
// list-directed scan of one value, and the whole dialogue as far as its input
// decides it. The fuzz targets run the program and this model on the same
// bytes and compare. Nothing here calls the program's code; the model is
// written from the rules of the value syntax, in its own terms (strings and
// 64-bit arithmetic instead of fixed buffers and guarded 32-bit steps).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model {

// The outcome of converting one integer text.
enum class TextStatus { Ok, Overflow, BadDigit, MultipleRadix, BadRadix };

struct TextValue {
  std::int32_t value;  // meaningful when status is Ok
  TextStatus status;
};

// The integer syntax: sign, decimal digits, an optional radix form.
TextValue convert_integer_text(const std::string& text);

// The error number that a conversion status raises (0 for Ok).
int error_number_of(TextStatus status);

// A run-time error met by the model; carries the number its report prints.
struct Stop {
  int number;
};

// What one read request of the platform delivers, as the test back end
// scripts it: bytes (delivered up to the request's capacity, the rest kept
// for the next request), the end of the file, a failed read, or a console
// read that an interrupt aborted before any byte came. When the script is
// exhausted every read is the end of the file.
struct Step {
  enum class Kind { Bytes, EndOfFile, Failure, Aborted } kind = Kind::Bytes;
  std::string bytes;
};

// Standard input as the program's input unit sees it: records obtained by
// read requests of 132 bytes, handed out byte by byte. A console record is
// one read; a redirected record is gathered from reads until it ends in LF,
// fills 132 bytes or the input ends.
class InputRecords {
 public:
  InputRecords(std::deque<Step> script, bool console) : script_(std::move(script)), console_(console) {}

  bool console() const { return console_; }
  // The capacity of every read request made so far, in order.
  const std::vector<std::int32_t>& requests() const { return requests_; }
  // The end of the input came right behind a record of 132 bytes without an
  // LF, which therefore got none: where the reads fall decides that case.
  bool full_record_met_end() const { return full_record_met_end_; }

  // One read on the platform, requested again while it is aborted; -1 for
  // a failure, 0 at the end.
  std::int32_t request(std::int32_t capacity, std::string& delivered);
  // A console read of `got` into a request of `capacity` that filled it
  // without an LF: the rest of the typed line is read through its line end.
  void drop_rest_of_line(const std::string& got, std::int32_t capacity);

  std::uint8_t next();
  void give_back();
  void finish_record();
  // What a fresh statement on the console unit shared with output finds.
  void drop_shared_buffer();

 private:
  std::uint8_t read_record();

  std::deque<Step> script_;
  bool console_;
  std::vector<std::int32_t> requests_;
  std::string record_;    // the bytes of the record held, its added LF included
  std::size_t at_ = 0;    // next byte to hand out
  bool holding_ = false;  // a record is held (it may be used up)
  bool full_record_met_end_ = false;
};

// The outcome of one input statement with one 32-bit integer item.
struct StatementOutcome {
  bool stored = false;     // false: a null value left the item unchanged
  std::int32_t value = 0;  // the value stored
};

// Runs one input statement; throws Stop for a run-time error.
StatementOutcome read_one_integer(InputRecords& input);

// The whole dialogue as its input decides it.
struct DialogueOutcome {
  int status = 0;                 // 0 or 1
  int error = 0;                  // the report's number when status is 1
  bool error_names_read = false;  // the report names READ(CON) (else WRITE(CON))
  int statements_begun = 0;       // element prompts written
  bool matrix_held = false;       // a matrix's storage was still held at the report
  std::int32_t product[2][2] = {};
  std::optional<std::string> command;  // the command text run from the pause
  std::vector<std::int32_t> requests;  // every read request's capacity
  bool full_record_met_end = false;    // as InputRecords tells it
};

// The dialogue over one scripted standard input, with the kinds of the
// standard handles.
DialogueOutcome run_dialogue(std::deque<Step> script, bool stdin_is_console, bool stdout_is_console);

}  // namespace model

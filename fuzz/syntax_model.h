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

// Where standard input comes from: a console, a regular file, or a pipe
// (any other redirected input).
enum class Source { Console, File, Pipe };

// Standard input as the program's input unit sees it: records obtained by
// read requests of 132 bytes, handed out byte by byte. A console record is
// one read; a file's record is gathered from reads until it ends in LF,
// fills 132 bytes or the input ends. A pipe's record is the next line, or
// its next 132 bytes, whatever the reads delivered; its bytes past that
// wait for the next record. The end of the input ends a last line without
// its LF, also when its record is full.
class InputRecords {
 public:
  InputRecords(std::deque<Step> script, Source source) : script_(std::move(script)), source_(source) {}

  bool console() const { return source_ == Source::Console; }
  // The capacity of every read request made so far, in order.
  const std::vector<std::int32_t>& requests() const { return requests_; }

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
  // The bytes of the next record into `got`: their count, 0 at the end of the
  // input, -1 for a failure; `end_of_file` when Ctrl+Z marks the record so.
  std::int32_t read_delivered(std::string& got, bool& end_of_file);
  std::int32_t next_line_of_pipe(std::string& got, bool& end_of_file);

  std::deque<Step> script_;
  Source source_;
  std::vector<std::int32_t> requests_;
  std::string record_;    // the bytes of the record held, its added LF included
  std::size_t at_ = 0;    // next byte to hand out
  bool holding_ = false;  // a record is held (it may be used up)
  std::string waiting_;   // a pipe's bytes delivered and in no record yet
  std::string line_;      // a pipe's current line as far as records hold it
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
};

// The dialogue over one scripted standard input, with the kinds of the
// standard handles.
DialogueOutcome run_dialogue(std::deque<Step> script, Source stdin_source, bool stdout_is_console);

}  // namespace model

// Records of standard input through a pipe: redirected input that is no
// regular file (a pipe, a FIFO, a socket). Where one of its reads ends
// depends on how the writer timed its writes, so its records are cut at its
// line ends instead, as a console delivers lines: each record is the next
// line through its LF or, of a line longer than a record, its next 132 bytes
// counted from the line's start, however the reads fell.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"
#include "platform/platform.h"

// What the reads through a pipe delivered that no record has taken yet, and
// the end of the line being cut into records. Process state, kept here only:
// it starts empty, only read_pipe_record changes it, and what it still holds
// when the process ends is dropped unread, as is the rest of a file's last
// read.
struct PipeInput {
  std::uint8_t held[record_capacity];  // the last read; its bytes from `start` to `end` are no record's yet
  std::int32_t start;
  std::int32_t end;
  std::uint8_t line_tail[3];  // the last bytes of the current line put into records, the latest last
  std::int32_t line_taken;    // how many of those three belong to the line; 0 at a line's start
};
extern PipeInput pipe_input;

// What the reads behind one record brought.
struct RecordRead {
  std::int32_t count;   // bytes put into the record; 0 at the end of the input, -1 when a read failed
  bool ends_in_ctrl_z;  // Ctrl+Z marks the record as the end of the file
};

// Puts the next record of the pipe into `record` (record_capacity bytes):
// the bytes held, and while they neither end the line nor fill the record,
// those of the next read of record_capacity bytes, made only when nothing is
// held any more. A line ends at its LF or at the end of the input; the
// record that ends a line whose third-last byte, counting its LF, is Ctrl+Z
// is marked as the end of the file.
RecordRead read_pipe_record(platform::StdHandle handle, std::uint8_t* record);

// Where the records of standard input come from, one source per kind of
// handle, side by side, and the pause's reply from a console; every read of
// standard input is made here.
//   a console (a terminal or another device): one read request per record,
//     which a console answers with one typed line;
//   a regular file: one read of 132 bytes, and where that read came short
//     inside a line, the reads that gather the rest of it;
//   a stream (a pipe, a FIFO, a socket): where its reads end depends on how
//     the writer timed its writes, so its records are cut at its line ends
//     instead, as a console delivers lines: each record is the next line
//     through its LF or, of a line longer than a record, its next 132 bytes
//     counted from the line's start, however the reads fell.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"
#include "platform/platform.h"

// What the reads of a stream delivered that no record has taken yet, and
// the end of the line being cut into records. Process state, kept here only:
// it starts empty, only read_record changes it, and what it still holds
// when the process ends is dropped unread, as is the rest of a file's last
// read.
struct StreamInput {
  std::uint8_t held[record_capacity];  // the last read; its bytes from `start` to `end` are no record's yet
  std::int32_t start;
  std::int32_t end;
  std::uint8_t line_tail[3];  // the last bytes of the current line put into records, the latest last
  std::int32_t line_taken;    // how many of those three belong to the line; 0 at a line's start
};
extern StreamInput stream_input;

// What the reads behind one record brought.
struct RecordRead {
  std::int32_t count;   // bytes put into the record; 0 at the end of the input, -1 when a read failed
  bool ends_in_ctrl_z;  // Ctrl+Z marks the record as the end of the file
};

// Puts the next record of standard input into the unit's buffer, from the
// source of `stdin_kind`. The bytes arrive untranslated: CR, LF and Ctrl+Z
// as they are. A console's or a file's record whose third-last byte of
// those the reads delivered is Ctrl+Z is marked as the end of the file; a
// stream's record is, when it ends a line whose third-last byte, counting
// its LF, is Ctrl+Z.
RecordRead read_record(ConsoleUnit& unit);

// The pause's reply from a console (standard input a terminal or another
// character device): one read request of at most `capacity` bytes on
// standard input, past the unit's buffer (what it still holds of earlier
// records is neither used nor dropped), made again while a console
// interrupt aborts it; at a terminal the rest of a typed line longer than
// the request is read and dropped through its line end, lines typed after
// it staying unread. Returns how many of the bytes delivered are the
// reply's, without the line end: a terminal's line ends in CR LF (a read of
// n >= 3 bytes gives n - 2, a shorter one none); another device's in CR LF,
// LF alone or CR alone, only that going. A failed or ended read, or a
// standard input that is no console, gives 0.
std::int32_t read_console_reply(std::uint8_t* reply, std::int32_t capacity);

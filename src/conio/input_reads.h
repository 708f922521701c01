// Read requests on standard input as the records and the pause make them:
// interrupted console reads made again, a file's lines gathered from short
// reads, and the unread rest of a long typed line dropped.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// One read request, made again while a console interrupt aborts it (a read
// aborted on anything but a console is a failed one). Returns the bytes
// delivered, 0 at end of file, or -1 when the request failed.
std::int32_t read_input(platform::StdHandle handle, std::uint8_t* buffer, std::int32_t capacity);

// A regular file: one read, and then, while the bytes gathered neither end
// in LF nor fill `capacity`, further reads into the rest of the buffer, until
// one delivers nothing. A file whose reads come short (one still being
// written, a file system that delivers in pieces) so gives what one read of
// the same bytes gives. Returns the bytes gathered, 0 when the first read met
// the end, or -1 when any read failed. (A pipe's records are cut at its line
// ends instead: pipe_records.h.)
std::int32_t read_input_through_line_end(platform::StdHandle handle, std::uint8_t* buffer, std::int32_t capacity);

// Console: after a read of `count` bytes into a request of `capacity`, when
// that read filled the request without the line's LF, reads and drops the
// rest of the typed line through its line end, so that it is neither left
// for whoever reads the terminal next nor taken as a later line. Lines typed
// after it stay unread. Does nothing on a device that is no terminal, where
// there is no line to finish.
void drop_unread_rest_of_line(const std::uint8_t* bytes, std::int32_t count, std::int32_t capacity);

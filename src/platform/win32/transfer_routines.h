// Win32 back end: the transfer routine of each kind of standard handle,
// chosen once by classify_handle (see classify_handle.cpp). Each makes one
// read, or one write that may take fewer bytes than offered, and waits as
// its kind needs; read_request and write_request map what they return.
#pragma once

#include "platform/win32/back_end_state.h"

namespace platform::win32 {

// A character device that is no console, or a handle that cannot be told:
// plain calls. Ctrl+C during a console read makes it fail with
// ERROR_OPERATION_ABORTED, once per key press, while the default handler
// ends the process on another thread; the read returns that after a pause,
// so that a console that keeps answering it is not asked without rest.
extern const TransferRoutine device_routine;

// A console (console_input.cpp): one typed line per read, as a console in
// line mode delivers it. While the console's line input is on, it makes the
// line: a read is device_routine's. While it is off, the console hands over
// every key typed so far: the routine gathers the line itself, one key per
// call, so that no key typed after the line's end leaves the console (keys
// typed ahead stay for the next read and for the next reader). CR or LF
// ends a line as Enter does, and the LF right after a CR belongs to the
// line end before it; the line is delivered with CR LF, its rest kept for
// the next reads when it is longer than a read. Every other key, Ctrl+Z and
// Ctrl+C included when the console hands them over, is a character of the
// line; characters past the longest line are dropped. A read cut short by
// Ctrl+C (ERROR_OPERATION_ABORTED) is made again after a pause, the line so
// far kept; a read that ends without a key ends the input at the start of a
// line and fails the request in the middle of one, which is lost. The
// console's mode, learnt at the classification for the first line, is asked
// again where each later line begins, so that a switch between lines is
// seen; the mode is never changed. Writes are device_routine's.
extern const TransferRoutine console_routine;

// Who makes the lines of a console in `mode` (GetConsoleMode's).
LineMaker line_maker_of(DWORD mode);

// A disk file (not opened with FILE_FLAG_NO_BUFFERING, see
// unbuffered_disk_routine): plain calls, which move its file pointer. A
// disk file opened for overlapped I/O refuses them (ERROR_INVALID_PARAMETER),
// which nothing tells before the first transfer: the routine then replaces
// itself by overlapped_disk_routine for good and makes the call again.
extern const TransferRoutine disk_routine;

// A disk file opened for overlapped I/O: overlapped calls at the file's
// position (back_end_state.h), taken from its file pointer when it was found
// to be such a file, and moved on by what each call transferred. A handle
// opened for appending only still appends: the system puts its writes at
// the end whatever the position.
extern const TransferRoutine overlapped_disk_routine;

// A pipe that waits: the calls its end needs. A read that succeeds with no
// byte met a zero-byte write or an empty message, no end of the pipe: it is
// made again. The end of the pipe is a failed read (ERROR_BROKEN_PIPE, or
// ERROR_PIPE_NOT_CONNECTED when its server disconnected it). A server end
// handed over before its client connected refuses every transfer with
// ERROR_PIPE_LISTENING, which no call tells beforehand: the transfer then
// waits for the client (ConnectNamedPipe, by the calls its end needs) and is
// made again, as an open of a FIFO waits for its other end.
extern const TransferRoutine pipe_routine;

// A non-blocking (PIPE_NOWAIT) pipe: as pipe_routine, but an empty pipe
// answers a read with ERROR_NO_DATA and a full one takes no byte of a write,
// at once; both are asked again after a pause. A write offers the whole rest
// up to the most the pipe can take at all (`piece_limit`, its buffer: Wine
// takes a write to such a pipe only whole, and a message pipe takes a
// message only whole), so that a message that fits is never split. It also
// serves a pipe end that may not be asked whether it waits (a write-only
// end): a pipe that waits never takes no byte of a write, nor answers a read
// with ERROR_NO_DATA. A server end still listening waits for its client as
// in pipe_routine; a non-blocking one answers the wait at once, and is asked
// again after a pause.
extern const TransferRoutine nowait_pipe_routine;

// A handle of the pipe type that is no named pipe, so neither an anonymous
// nor a named pipe's end: a socket, and under Wine a pipe of the host
// system. The calls its handle needs; a read that succeeds with no byte is
// its end.
extern const TransferRoutine socket_routine;

// A disk file opened with FILE_FLAG_NO_BUFFERING (its mode holds
// FILE_NO_INTERMEDIATE_BUFFERING): the system takes a transfer on it only
// at an offset and for a count of whole sectors, from a buffer aligned to
// them, which no record is. No call is made. A read fails as the system
// would fail it (ERROR_INVALID_PARAMETER); a write fails as on a handle that
// takes no write (ERROR_ACCESS_DENIED), which the record writer reports,
// where the system's own refusal (ERROR_INVALID_PARAMETER) would have every
// record lost unreported.
extern const TransferRoutine unbuffered_disk_routine;

}  // namespace platform::win32

// Standard input and output on a local socket that keeps its messages apart
// (sequenced-packet or datagram): the system hands over one message per read
// and drops what of it does not fit, so each message must be taken whole.
// Its bytes then read as a pipe's: a message may hold many lines or part of
// one, and where it ends means nothing; a message too long for the program
// is a failed read, never cut short in silence. A byte-stream socket gives
// the same as they do. Output goes out a record per message, and nothing of
// it is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

// The longest message the program holds.
constexpr std::size_t kLongestMessage = 65536;

// "1" and `blanks` blanks (made in place: GCC 12's optimiser warns wrongly
// of overlapping copies in a literal added before a string).
std::string one_then_blanks(std::size_t blanks) {
  std::string text(blanks + 1, ' ');
  text[0] = '1';
  return text;
}

// A message of `size` bytes: the first element and blanks, then the other
// seven and the reply "echo ran" at its very end, each line ended by LF.
std::string message_of_size(std::size_t size) {
  std::string rest = "\n";
  rest += typed({"2", "3", "4", "5", "6", "7", "8", "echo ran"});
  return one_then_blanks(size - 1 - rest.size()) + rest;
}

// What the dialogue shows when the reply was "echo ran".
const std::string kRanOut = kFullDialogueBeforeEnd + "ran\n" + kFinalLineEnd;

// Up to the prompt for element (2,2) of the first matrix, and the line end of the exit.
const std::string kEndedAtA22 = kUpToFirstPrompt + kRestOfMatrixPrompts + kFinalLineEnd;

struct MessageCase {
  const char* name;
  StdinKind in;
  std::vector<InputChunk> messages;  // each one message
  int status;
  std::string out;
  std::string err;
  bool nonblocking = false;
};

using matris_test::PrintTo;

class PosixMessageSocketInput : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PosixMessageSocketInput, ReadsAsAStream) {
  const MessageCase& c = GetParam();
  RunRequest req = request(c.in, StdoutKind::Pipe, c.messages);
  req.nonblocking_stdin = c.nonblocking;
  expect_run(run_matris(req), c.status, c.out, c.err);
}

// The whole input in one message, its first line longer than a record.
std::vector<InputChunk> one_message() { return input_of(one_then_blanks(200) + "\n2\n3\n4\n5\n6\n7\n8\n\n"); }

// Messages that end inside lines, the first longer than a record, one line
// across records and messages, some sent only once the program waits for
// them.
std::vector<InputChunk> several_messages() {
  return {InputChunk{one_then_blanks(200) + "\n2\n3", ""}, InputChunk{"\n4\n5\n", ""},
          InputChunk{"6\n7", kSecondMatrixHeading}, InputChunk{"\n8\n", "", 100}, InputChunk{"echo ran\n", kPauseText}};
}

// A message with no bytes: the end of the input, as a read of nothing is on
// any stream; what comes after it is not read.
std::vector<InputChunk> empty_message_in_between() {
  return {InputChunk{"1\n2\n3\n", ""}, InputChunk{"", ""}, InputChunk{"4\n5\n6\n7\n8\n\n", ""}};
}

INSTANTIATE_TEST_SUITE_P(
    Posix, PosixMessageSocketInput,
    ::testing::Values(
        MessageCase{"SequencedPacketOneMessage", StdinKind::SequencedPacketSocket, one_message(), 0, kFullDialogue, ""},
        MessageCase{"DatagramOneMessage", StdinKind::DatagramSocket, one_message(), 0, kFullDialogue, ""},
        // A byte-stream socket, as a pipe: the same bytes, the same dialogue.
        MessageCase{"StreamOneWrite", StdinKind::StreamSocket, one_message(), 0, kFullDialogue, ""},
        MessageCase{"StreamSeveralWrites", StdinKind::StreamSocket, several_messages(), 0, kRanOut, ""},
        MessageCase{"SequencedPacketSeveralMessages", StdinKind::SequencedPacketSocket, several_messages(), 0, kRanOut,
                    ""},
        MessageCase{"DatagramSeveralMessages", StdinKind::DatagramSocket, several_messages(), 0, kRanOut, ""},
        MessageCase{"NonBlockingSequencedPacketSeveralMessages", StdinKind::SequencedPacketSocket, several_messages(),
                    0, kRanOut, "", true},
        MessageCase{"NonBlockingDatagramSeveralMessages", StdinKind::DatagramSocket, several_messages(), 0, kRanOut, "",
                    true},
        MessageCase{"SequencedPacketLongestMessage", StdinKind::SequencedPacketSocket,
                    input_of(message_of_size(kLongestMessage)), 0, kRanOut, ""},
        MessageCase{"DatagramLongestMessage", StdinKind::DatagramSocket, input_of(message_of_size(kLongestMessage)), 0,
                    kRanOut, ""},
        MessageCase{"SequencedPacketEmptyMessageEndsTheInput", StdinKind::SequencedPacketSocket,
                    empty_message_in_between(), 1, kEndedAtA22, read_error(6501)},
        MessageCase{"DatagramEmptyMessageEndsTheInput", StdinKind::DatagramSocket, empty_message_in_between(), 1,
                    kEndedAtA22, read_error(6501)},
        // The writer gone after the last element: the end of the input at
        // the pause, as from a pipe.
        MessageCase{"SequencedPacketWriterGone", StdinKind::SequencedPacketSocket, input_of(typed(kElementLines)), 1,
                    kFullDialogueBeforeEnd + kFinalLineEnd, write_error(6501)}),
    case_name);

// One byte more than the longest: the message cannot be held, no part of it
// is used, and it stays whole in the socket for whoever reads next: here the
// shell that started the program, which then shows its first 9 bytes.
class PosixMessageSocketTooLong : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PosixMessageSocketTooLong, StaysForTheNextReader) {
  const MessageCase& c = GetParam();
  RunRequest req = request(c.in, StdoutKind::Pipe, c.messages);
  req.command = {"/bin/sh", "-c", "\"$@\"; status=$?; head -c 9; exit $status", "sh"};
  for (const std::string& word : program_command()) req.command.push_back(word);
  expect_run(run_matris(req), c.status, c.out + c.messages.front().bytes.substr(0, 9), c.err);
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixMessageSocketTooLong,
                         ::testing::Values(MessageCase{"SequencedPacket", StdinKind::SequencedPacketSocket,
                                                       input_of(message_of_size(kLongestMessage + 1)), 1,
                                                       kUpToFirstPrompt + kFinalLineEnd, read_error(6500)},
                                           MessageCase{"Datagram", StdinKind::DatagramSocket,
                                                       input_of(message_of_size(kLongestMessage + 1)), 1,
                                                       kUpToFirstPrompt + kFinalLineEnd, read_error(6500)}),
                         case_name);

// A datagram socket shows no end when its writer has gone (the system
// reports nothing to the reader): the program waits at the pause for a
// message, as it would at a terminal nobody types at.
TEST(PosixMessageSocketInputEnd, DatagramWriterGoneIsWaitedFor) {
  RunRequest req = request(StdinKind::DatagramSocket, StdoutKind::Pipe, input_of(typed(kElementLines)));
  req.timeout_seconds = 1;
  RunResult r = run_matris(req);
  ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
  EXPECT_TRUE(r.timed_out) << describe(r);
  EXPECT_EQ(r.out, kFullDialogueBeforeEnd);
  EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// Standard output on a message socket: every byte the program and its
// command wrote arrives, in order.

struct OutputCase {
  const char* name;
  StdinKind in;
  StdoutKind out;
};

class PosixMessageSocketOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(PosixMessageSocketOutput, LosesNoByte) {
  const OutputCase& c = GetParam();
  expect_run(run_matris(request(c.in, c.out, input_of(typed(kElementLines) + "echo ran\n"))), 0, kRanOut, "");
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixMessageSocketOutput,
                         ::testing::Values(OutputCase{"PipeToSequencedPacket", StdinKind::Pipe,
                                                      StdoutKind::SequencedPacketSocket},
                                           OutputCase{"PipeToDatagram", StdinKind::Pipe, StdoutKind::DatagramSocket},
                                           OutputCase{"SequencedPacketToDatagram", StdinKind::SequencedPacketSocket,
                                                      StdoutKind::DatagramSocket}),
                         case_name);

}  // namespace
}  // namespace matris_e2e

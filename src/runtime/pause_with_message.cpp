#include "runtime/pause_with_message.h"

#include <cstring>

#include "conio/console_unit.h"
#include "conio/output_record.h"
#include "platform/platform.h"
#include "runtime/read_pause_reply.h"
#include "runtime/report_run_error.h"
#include "runtime/run_shell_command.h"

namespace {

void write_prompt_line(std::int32_t length, const char* message) {
  std::size_t size = static_cast<std::size_t>(length);
  auto* line = static_cast<std::uint8_t*>(obtain_storage(size + 3, RunErrorCode::HeapSpaceLimitExceeded));
  std::memcpy(line, message, size);
  line[size] = '\r';
  line[size + 1] = '\n';
  line[size + 2] = 0;
  // A prompt that cannot be written is no error.
  platform::write_request(platform::StdHandle::Output, line, length + 2);
  release_storage(line);
}

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void pause_with_message(std::int32_t length, const char* message) {
  end_open_line(output_console_unit());
  write_prompt_line(length < 0 ? 0 : length, message);
  char reply[reply_capacity + 1];
  std::int32_t count = read_pause_reply(reply);
  while (count > 0 && is_blank_or_tab(reply[count - 1])) --count;
  if (count < 2) return;
  reply[count] = 0;
  run_shell_command(reply);
}

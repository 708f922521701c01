/*
 * Decides whether console traffic runs through one shared unit or two separate ones.
 * create_console_units classifies both standard handles first; after that a null
 * console_output_unit means sharing, and the selectors switch the shared unit's handle before
 * returning it. They dereference console_unit, so they may be called only between creation and
 * release.
 */
#include "conio/console_unit.h"

#include "runtime/report_run_error.h"

ConsoleUnit* console_unit = nullptr;
ConsoleUnit* console_output_unit = nullptr;
platform::HandleKind stdin_kind = platform::HandleKind::RegularFile;

namespace {

ConsoleUnit* new_console_unit(platform::StdHandle handle) {
  auto* unit = static_cast<ConsoleUnit*>(obtain_storage(sizeof(ConsoleUnit), RunErrorCode::HeapSpaceLimitExceeded));
  unit->name = "CON";
  unit->handle = handle;
  unit->pos = 0;
  unit->last = -1;
  unit->line_open = false;
  return unit;
}

}  // namespace

void create_console_units() {
  stdin_kind = platform::classify_handle(platform::StdHandle::Input);
  const bool stdout_is_device = counts_as_device(platform::classify_handle(platform::StdHandle::Output));
  console_unit = new_console_unit(platform::StdHandle::Output);
  if (!stdin_is_device() || !stdout_is_device) {
    console_output_unit = new_console_unit(platform::StdHandle::Output);
    // With a second unit serving output, this one moves from the output handle to input and stays
    // there.
    console_unit->handle = platform::StdHandle::Input;
  }
}

void release_console_units() {
  release_storage(console_output_unit);
  release_storage(console_unit);
  console_output_unit = nullptr;
  console_unit = nullptr;
}

ConsoleUnit& output_console_unit() {
  if (console_output_unit != nullptr) return *console_output_unit;
  console_unit->handle = platform::StdHandle::Output;
  return *console_unit;
}

ConsoleUnit& select_console_unit(Direction direction) {
  if (direction == Direction::Input) {
    if (console_output_unit == nullptr) console_unit->handle = platform::StdHandle::Input;
    return *console_unit;
  }
  ConsoleUnit& unit = output_console_unit();
  // A shared unit may still hold an input position, so output restarts at 0.
  if (&unit == console_unit) unit.pos = 0;
  return unit;
}

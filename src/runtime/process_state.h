// What start-up learns and termination needs: the system's family, the exit
// steps and whether termination has begun.
#pragma once

#include <cstddef>
#include <cstdint>

// The procedures run at the end of the process, last registered first.
struct ExitSteps {
  static constexpr std::size_t capacity = 4;
  void (*steps[capacity])();
  std::size_t count;
  std::int32_t status;  // the status the process ends with, once chosen
};

extern bool os_is_nt_family;
extern ExitSteps exit_steps;
extern bool terminating;  // set when the console I/O layer's exit step begins

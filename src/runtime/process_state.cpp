#include "runtime/process_state.h"

bool os_is_nt_family = false;
ExitSteps exit_steps = {};
bool terminating = false;

# The compiler warnings of the project's own code, in one place: targets link
# `matris_warnings`; a raw compiler line (the cross-built test tool) takes
# MATRIS_WARNING_FLAGS. MATRIS_WERROR makes every warning an error: CI turns
# it on, a packager's build leaves it off.
option(MATRIS_WERROR "Treat compiler warnings as errors (CI)" OFF)

set(MATRIS_WARNING_FLAGS -Wall -Wextra -Wpedantic)
if(MATRIS_WERROR)
  list(APPEND MATRIS_WARNING_FLAGS -Werror)
endif()

add_library(matris_warnings INTERFACE)
target_compile_options(matris_warnings INTERFACE ${MATRIS_WARNING_FLAGS})

# Two builds of one commit give the same bytes wherever they are made:
#   - source and build paths are mapped out of the debugging information and
#     of __FILE__;
#   - the time stamp of the packages (SOURCE_DATE_EPOCH) is the time of the
#     commit unless the environment sets it (cmake/cpack_options.cmake.in);
#   - compressed files carry no name and no time (gzip -n);
#   - the Windows linker writes no time stamp into matris.exe.
# The archive tools of binutils are deterministic by default.

# Mapped in this order: the build tree may lie inside the source tree, and
# the option given last wins for the paths that both match.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-ffile-prefix-map=a=b" MATRIS_HAS_FILE_PREFIX_MAP)
if(MATRIS_HAS_FILE_PREFIX_MAP)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(MATRIS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(MATRIS_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE MATRIS_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
  if(NOT MATRIS_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # No commit to take it from (a source archive): the packages carry the
    # time of the build.
    set(MATRIS_SOURCE_DATE_EPOCH "")
  endif()
endif()

# gzip -9n: the best compression, no file name and no time in the header.
find_program(MATRIS_GZIP NAMES gzip)

# Writes <output>.gz, a copy of INPUT named OUTPUT compressed with gzip -9n,
# as part of `all`.
function(matris_gzip_file target input output)
  if(NOT MATRIS_GZIP)
    message(FATAL_ERROR "gzip is needed to compress ${input}")
  endif()
  add_custom_command(
    OUTPUT "${output}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${input}" "${output}"
    COMMAND "${MATRIS_GZIP}" -9 -n -f "${output}"
    DEPENDS "${input}"
    COMMENT "Compressing ${input}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}.gz")
endfunction()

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

# Sets OUT to the time, in seconds since 1970 (UTC), of the first trailer line
# of CHANGELOG, " -- NAME <ADDRESS>  Fri, 18 Dec 2026 00:00:00 +0000", the
# latest release.
function(matris_changelog_epoch changelog out)
  file(STRINGS "${changelog}" trailers REGEX "^ -- .*  [A-Z][a-z][a-z], ")
  list(GET trailers 0 trailer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: no date in its latest trailer line '${trailer}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  set(year ${CMAKE_MATCH_3})
  math(EXPR seconds "(${CMAKE_MATCH_4} * 60 + ${CMAKE_MATCH_5}) * 60 + ${CMAKE_MATCH_6}")
  math(EXPR zone "(${CMAKE_MATCH_8} * 60 + ${CMAKE_MATCH_9}) * 60")
  if(CMAKE_MATCH_7 STREQUAL "-")
    math(EXPR zone "-${zone}")
  endif()
  if(month EQUAL 0)
    message(FATAL_ERROR "${changelog}: no month in its latest trailer line '${trailer}'")
  endif()
  # Days since 1970-01-01 of the proleptic Gregorian calendar, counted in
  # years that begin in March so that a leap day ends its year.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400 + ${seconds} - (${zone})")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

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
    # No commit to take it from (a source archive, a release tarball): the
    # date of the latest release in the changelog, as Debian takes it from
    # debian/changelog.
    matris_changelog_epoch("${PROJECT_SOURCE_DIR}/CHANGELOG.md" MATRIS_SOURCE_DATE_EPOCH)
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

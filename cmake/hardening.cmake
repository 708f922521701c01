# The Linux program as distributions ship it: position-independent, with the
# stack protector, _FORTIFY_SOURCE, full RELRO and immediate binding, linked
# dynamically against the C library only (libstdc++ and libgcc linked in).
# MATRIS_STATIC links it fully statically instead: no loader and no shared
# library to map at start-up.
#
# `matris_hardening` carries the compile options to each target of the
# program; matris_link_program() sets the link of the program itself.
# Sanitizer and fuzz builds keep their own runtime's link and get neither.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

add_library(matris_hardening INTERFACE)

set(MATRIS_HARDENED OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MATRIS_FUZZ AND NOT MATRIS_SANITIZE)
  set(MATRIS_HARDENED ON)
endif()

# A packager's own hardening wins: flags that name -fhardened, a
# _FORTIFY_SOURCE, a -fstack-protector* or a -fcf-protection choice leave the
# compile to them, the project adding none of its own (GCC 14 warns that
# -fhardened enables no _FORTIFY_SOURCE=3 where -D or -U name it, and none of
# its own stack protector where another is named). -fhardened, which links
# position-independent with full RELRO and immediate binding, takes the link
# too: an explicit -pie beside it makes GCC drop its linker hardening. Linker
# flags that name -z relro, norelro, now or lazy keep that choice.
set(MATRIS_HARDENING_BY_FLAGS OFF)
set(MATRIS_LINK_HARDENING_BY_FLAGS OFF)
if(CMAKE_CXX_FLAGS MATCHES "(^| )-fhardened( |$)")
  set(MATRIS_HARDENING_BY_FLAGS ON)
  set(MATRIS_LINK_HARDENING_BY_FLAGS ON)
elseif(CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE|(^| )-f(no-)?stack-protector|(^| )-fcf-protection")
  set(MATRIS_HARDENING_BY_FLAGS ON)
endif()

if(MATRIS_HARDENED AND NOT MATRIS_HARDENING_BY_FLAGS)
  check_cxx_compiler_flag(-fstack-protector-strong MATRIS_HAS_STACK_PROTECTOR)
  if(MATRIS_HAS_STACK_PROTECTOR)
    target_compile_options(matris_hardening INTERFACE -fstack-protector-strong)
  endif()
  # _FORTIFY_SOURCE needs the optimiser.
  set(optimised_by_flags OFF)
  if(CMAKE_CXX_FLAGS MATCHES "(^| )-O[1-3sz]")
    set(optimised_by_flags ON)
  endif()
  target_compile_options(matris_hardening INTERFACE
    "$<$<OR:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<BOOL:${optimised_by_flags}>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
if(MATRIS_HARDENED)
  check_pie_supported(OUTPUT_VARIABLE pie_problem LANGUAGES CXX)
endif()

# Sets the link of the program `target`.
function(matris_link_program target)
  if(WIN32)
    # A console program that needs no DLL beyond those of every Windows, and
    # no link time stamp in its header.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    check_linker_flag(CXX "-Wl,--no-insert-timestamp" MATRIS_LINKS_WITHOUT_TIMESTAMP)
    if(MATRIS_LINKS_WITHOUT_TIMESTAMP)
      target_link_options(${target} PRIVATE "-Wl,--no-insert-timestamp")
    endif()
    return()
  endif()
  if(NOT MATRIS_HARDENED)
    return()
  endif()
  set(wanted "")
  if(NOT MATRIS_LINK_HARDENING_BY_FLAGS)
    if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-z[ ,]*(no)?relro")
      list(APPEND wanted "-Wl,-z,relro")
    endif()
    if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-z[ ,]*(now|lazy)")
      list(APPEND wanted "-Wl,-z,now")
    endif()
  endif()
  if(MATRIS_STATIC)
    set_target_properties(${target} matris_core matris_platform PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    list(APPEND wanted -static)
  else()
    if(NOT MATRIS_LINK_HARDENING_BY_FLAGS)
      set_target_properties(${target} matris_core matris_platform PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    # Only the C library at run time: no libstdc++ or libgcc_s to load, and
    # no libm that nothing calls.
    list(APPEND wanted -static-libstdc++ -static-libgcc "-Wl,--as-needed")
  endif()
  foreach(flag IN LISTS wanted)
    string(MAKE_C_IDENTIFIER "MATRIS_LINKS_${flag}" result)
    check_linker_flag(CXX "${flag}" ${result})
    if(${result})
      target_link_options(${target} PRIVATE "${flag}")
    elseif(flag STREQUAL "-static")
      message(FATAL_ERROR "MATRIS_STATIC is on, but the toolchain cannot link statically")
    endif()
  endforeach()
endfunction()

# Run by cpack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS):
# gives each member of the package's ar archive the mode 0644, as dpkg-deb
# writes it. cpack takes the members' modes from the files it packed, whose
# permissions follow the umask of the one who packs.
# An ar member's header is 60 bytes: name (16), time (12), owner (6),
# group (6), mode (8, octal), size (10, decimal) and "`\n"; its data follow,
# padded to an even length.
cmake_policy(VERSION 3.22)
set(wanted_mode "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  set(offset 8)
  while(offset LESS package_size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    if(NOT mode STREQUAL wanted_mode)
      math(EXPR mode_offset "${offset} + 40")
      execute_process(
        COMMAND printf "%s" "${wanted_mode}"
        COMMAND dd "of=${package}" bs=1 seek=${mode_offset} count=8 conv=notrunc status=none
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${package}: could not set the mode of the member at byte ${offset}")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()

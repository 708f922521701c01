# Run by cpack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS),
# before deb_member_modes.cmake: puts into the control file the
# Installed-Size that dpkg-gencontrol counts for the packed files, the same on
# every file system. cpack adds up the sizes of files and directories alike,
# and a directory's size is the file system's (4 KiB on ext4, some tens of
# bytes on tmpfs). dpkg-gencontrol counts each regular file and symbolic link
# in KiB, rounded up, a hard link once, and 1 KiB for each other object: each
# directory, the package's root among them.
#
# The control member is packed again as cpack packs it (GNU tar, owner
# root 0/0, the entries' own modes and times, in its order) and compressed
# with gzip -9n; the data member and the other ar headers stay as they are.
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/package_bytes.cmake)

# Sets OUT to the members of the ar archive PACKAGE, each as
# <name>|<header offset>|<data offset>|<size>.
function(deb_members package out)
  file(SIZE "${package}" package_size)
  set(members "")
  set(offset 8)
  while(offset LESS package_size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 0 16 name)
    string(STRIP "${name}" name)
    string(REGEX REPLACE "/$" "" name "${name}")
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR data "${offset} + 60")
    list(APPEND members "${name}|${offset}|${data}|${size}")
    math(EXPR offset "${data} + ${size} + ${size} % 2")
  endwhile()
  set(${out} "${members}" PARENT_SCOPE)
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed: ${output}")
  endif()
endfunction()

# Sets OUT to the Installed-Size of the files that DATA (data.tar.gz) holds.
function(installed_size data out)
  execute_process(COMMAND tar -tvzf "${data}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not list ${data}")
  endif()
  # The package's root directory.
  set(kib 1)
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  foreach(entry IN LISTS listing)
    string(REGEX MATCH "^(.)[^ ]* +[^ ]+ +([0-9]+) " fields "${entry}")
    if(fields STREQUAL "")
      message(FATAL_ERROR "${data}: cannot read the entry '${entry}'")
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(size "${CMAKE_MATCH_2}")
    if(type STREQUAL "-")
      math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    elseif(type STREQUAL "l")
      # A symbolic link's size is that of its target's name.
      string(REGEX REPLACE "^.* -> " "" target "${entry}")
      string(LENGTH "${target}" length)
      math(EXPR kib "${kib} + (${length} + 1023) / 1024")
    elseif(NOT type STREQUAL "h")
      math(EXPR kib "${kib} + 1")
    endif()
  endforeach()
  set(${out} ${kib} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work "${package}.installed-size")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/control")

  deb_members("${package}" members)
  set(names "")
  foreach(member IN LISTS members)
    string(REPLACE "|" ";" fields "${member}")
    list(GET fields 0 name)
    list(APPEND names "${name}")
    list(GET fields 1 "header_${name}")
    list(GET fields 2 "data_${name}")
    list(GET fields 3 "size_${name}")
  endforeach()
  if(NOT names STREQUAL "debian-binary;control.tar.gz;data.tar.gz")
    message(FATAL_ERROR "${package}: members ${names}, not debian-binary, control.tar.gz and data.tar.gz")
  endif()
  copy_bytes("${package}" ${data_data.tar.gz} ${size_data.tar.gz} "${work}/data.tar.gz")
  copy_bytes("${package}" ${data_control.tar.gz} ${size_control.tar.gz} "${work}/control.tar.gz")
  installed_size("${work}/data.tar.gz" kib)

  # The control member with the new count, its entries in their order.
  run(tar -xpzf "${work}/control.tar.gz" -C "${work}/control")
  execute_process(COMMAND tar -tzf "${work}/control.tar.gz" OUTPUT_VARIABLE entries RESULT_VARIABLE status)
  string(REGEX REPLACE "\n$" "" entries "${entries}")
  string(REPLACE "\n" ";" entries "${entries}")
  file(TIMESTAMP "${work}/control/control" mtime "%s" UTC)
  file(READ "${work}/control/control" control)
  if(NOT control MATCHES "\nInstalled-Size: [0-9]+\n")
    message(FATAL_ERROR "${package}: the control file has no Installed-Size")
  endif()
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${work}/control/control" "${control}")
  run(tar --format=gnu --owner=root:0 --group=root:0 --mtime=@${mtime} --no-recursion --blocking-factor=1
      -C "${work}/control" -cf "${work}/control.tar" ${entries})
  run(gzip -9 -n -f "${work}/control.tar")
  file(SIZE "${work}/control.tar.gz" control_size)

  # The package again: its signature and debian-binary, the control member's
  # header with the new size, the new member, and the data member as it was.
  copy_bytes("${package}" 0 ${header_control.tar.gz} "${work}/front")
  file(READ "${package}" header OFFSET ${header_control.tar.gz} LIMIT 60)
  string(SUBSTRING "${header}" 0 48 head)
  string(SUBSTRING "${control_size}          " 0 10 size_field)
  file(WRITE "${work}/control-header" "${head}${size_field}`\n")
  set(pieces "${work}/front" "${work}/control-header" "${work}/control.tar.gz")
  math(EXPR odd "${control_size} % 2")
  if(odd)
    file(WRITE "${work}/control-padding" "\n")
    list(APPEND pieces "${work}/control-padding")
  endif()
  file(SIZE "${package}" package_size)
  math(EXPR rest "${package_size} - ${header_data.tar.gz}")
  copy_bytes("${package}" ${header_data.tar.gz} ${rest} "${work}/data-member")
  list(APPEND pieces "${work}/data-member")
  join_files("${work}/package.deb" ${pieces})
  file(RENAME "${work}/package.deb" "${package}")
  file(REMOVE_RECURSE "${work}")
endforeach()

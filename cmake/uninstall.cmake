# `make uninstall`: removes what `make install` installed, the files listed
# in MANIFEST (the copy of install_manifest.txt that `make install` keeps;
# cpack writes install_manifest.txt anew, with the paths of its own
# packages), each under $DESTDIR when that is set, then the folders of the
# package's own name (share/doc/matris) that are left empty.
# What it cannot remove (the uninstall run without the rights of the install)
# it names, one line each, and ends with a non-zero status, having removed
# what it could; MANIFEST then keeps what is still installed, so that the
# uninstall run again with those rights finishes the work. When everything is
# gone, MANIFEST goes too.
#   DESTDIR=... cmake -DMANIFEST=<build>/installed-files.txt -P uninstall.cmake
cmake_policy(VERSION 3.22)
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: there is no ${MANIFEST}, which `make install` writes")
endif()
file(STRINGS "${MANIFEST}" files)

# Whether PATH is still there, as a file, a folder or a link (a dangling one
# too).
macro(still_there path result)
  set(${result} OFF)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    set(${result} ON)
  endif()
endmacro()

set(kept "")
set(folders "")
foreach(file IN LISTS files)
  set(path "$ENV{DESTDIR}${file}")
  still_there("${path}" there)
  if(there)
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    still_there("${path}" there)
    if(there)
      message(NOTICE "Cannot remove ${path}")
      list(APPEND kept "${file}")
    endif()
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "matris" AND NOT folder IN_LIST folders)
    list(APPEND folders "${folder}")
  endif()
endforeach()

# A folder of the package's own that cannot be removed keeps the entries
# that lie in it, so that the next run tries it again.
foreach(folder IN LISTS folders)
  set(path "$ENV{DESTDIR}${folder}")
  file(GLOB left "${path}/*" "${path}/.*")
  if(IS_DIRECTORY "${path}" AND left STREQUAL "")
    message(STATUS "Removing ${path}")
    file(REMOVE_RECURSE "${path}")
    if(IS_DIRECTORY "${path}")
      message(NOTICE "Cannot remove the folder ${path}")
      foreach(file IN LISTS files)
        get_filename_component(file_folder "${file}" DIRECTORY)
        if(file_folder STREQUAL folder AND NOT file IN_LIST kept)
          list(APPEND kept "${file}")
        endif()
      endforeach()
    endif()
  endif()
endforeach()

if(kept STREQUAL "")
  file(REMOVE "${MANIFEST}")
else()
  # Rewritten only when something went: after `sudo make install`, the list
  # is root's, and a plain `make uninstall` that removed nothing may not
  # write it.
  if(NOT kept STREQUAL files)
    list(JOIN kept "\n" still_installed)
    file(WRITE "${MANIFEST}" "${still_installed}\n")
  endif()
  list(LENGTH kept count)
  message(FATAL_ERROR "Not everything was uninstalled: ${MANIFEST} keeps the ${count} files still listed; "
    "uninstall again with the rights that installed them (sudo make uninstall).")
endif()

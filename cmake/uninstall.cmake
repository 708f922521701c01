# `make uninstall`: removes what `make install` installed, the files listed
# in MANIFEST (the copy of install_manifest.txt that `make install` keeps;
# cpack writes install_manifest.txt anew, with the paths of its own
# packages), each under $DESTDIR when that is set, then the folders of the
# package's own name (share/doc/matris) that are left empty, then MANIFEST.
#   DESTDIR=... cmake -DMANIFEST=<build>/installed-files.txt -P uninstall.cmake
cmake_policy(VERSION 3.22)
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: there is no ${MANIFEST}, which `make install` writes")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders "")
foreach(file IN LISTS files)
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "matris" AND NOT folder IN_LIST folders)
    list(APPEND folders "${folder}")
  endif()
endforeach()
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND left STREQUAL "")
    message(STATUS "Removing ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${MANIFEST}")

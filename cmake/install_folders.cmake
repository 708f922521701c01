# Included by the install script (cmake_install.cmake) before it installs the
# first file: file(INSTALL) makes the folders that are missing with the
# installer's umask applied, so that under umask 077 a package's /usr/share
# or a DESTDIR's usr/local would be closed to every other user.
include_guard(GLOBAL)

# Makes each folder of DESTINATIONS (relative to CMAKE_INSTALL_PREFIX, or
# absolute), under $DESTDIR, and each of its parents that is missing, with
# mode 0755 whatever the umask, as `install -d -m 755` does; a folder that
# exists already keeps its mode.
function(matris_make_install_folders)
  foreach(destination IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${destination}")
      set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    get_filename_component(path "$ENV{DESTDIR}${destination}" ABSOLUTE)
    string(REPLACE "/" ";" parts "${path}")
    set(folder "")
    foreach(part IN LISTS parts)
      if(part STREQUAL "")
        continue()
      endif()
      string(APPEND folder "/${part}")
      if(NOT IS_DIRECTORY "${folder}")
        file(MAKE_DIRECTORY "${folder}")
        file(CHMOD "${folder}" PERMISSIONS
          OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endif()
    endforeach()
  endforeach()
endfunction()

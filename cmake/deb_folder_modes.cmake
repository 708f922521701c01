# Run by cpack after it installed the package's files into its staging tree
# and before it packs them (CPACK_PRE_BUILD_SCRIPTS): gives every folder of
# the tree the mode 0755, whatever the umask of the one who packs. The
# folders that the install makes are 0755 already
# (cmake/install_folders.cmake), but cpack makes the tree's root and the
# prefix's first folder (usr) itself, with the umask applied, and the package
# takes each folder's mode from the tree.
cmake_policy(VERSION 3.22)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries ITEMS "${CPACK_TEMPORARY_DIRECTORY}")
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# Installation and the packages of the program, made with cpack from a build
# tree:
#   Linux:   a Debian package, matris_<version>_<arch>.deb: the program in
#            /usr/bin, its manual page compressed, and in /usr/share/doc/matris
#            the machine-readable copyright and the changelog;
#   Windows: a .zip holding matris.exe, README.txt and LICENSE.txt (plain
#            text, CR LF).
#   cpack --config build/CPackConfig.cmake -B build/packages
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME matris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The matris authors")
set(CPACK_PACKAGE_CONTACT "The matris authors <matris@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiply two 2x2 integer matrices at the console")
# The long description of the Debian package, in lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "\
matris asks, in Turkish and one prompt at a time, for the elements of two
2x2 matrices of 32-bit integers, prints their product as two bracketed rows
and ends with a pause whose reply may be run as a command.

Elements are read as list-directed values: blanks, commas and slashes as
separators, null values, repeat counts such as 3*5 and radix forms such as
16#FF. A bad value or the end of the input ends the run with a numbered
report on standard error.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The mode that the install asks of the folders it makes; CMake makes them
# with the umask applied all the same, which cmake/install_folders.cmake and
# cmake/deb_folder_modes.cmake undo.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# Read by cpack when it runs: the commit's time for the packages' time stamps.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake.in ${PROJECT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_PACKAGE_FILE_NAME matris-${PROJECT_VERSION}-win32)
  install(TARGETS matris RUNTIME DESTINATION .)
  # The .zip's entries in this order, owned by 0/0, whoever packs where.
  set(CPACK_MATRIS_ZIP_ORDER matris.exe README.txt LICENSE.txt)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/zip_entries.cmake)

  # The README and the licence of the .zip, with the line ends of the system
  # it is for.
  foreach(text README LICENSE)
    if(text STREQUAL README)
      set(input ${PROJECT_SOURCE_DIR}/cmake/windows-readme.txt.in)
    else()
      set(input ${PROJECT_SOURCE_DIR}/LICENSE)
    endif()
    set(output ${PROJECT_BINARY_DIR}/${text}.txt)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DMATRIS_VERSION=${PROJECT_VERSION}
              -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
      DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
      COMMENT "Writing ${text}.txt with CR LF line ends"
      VERBATIM)
    string(TOLOWER ${text} name)
    add_custom_target(matris_windows_${name} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION .)
  endforeach()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends from the libraries the program links (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # The folders 0755 whatever the umask, the Installed-Size that
  # dpkg-gencontrol counts, whatever the file system, and the ar members'
  # modes as dpkg-deb writes them, whatever the umask.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_folder_modes.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_installed_size.cmake
    ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake)

  # The folders first, 0755 under any umask (make install and cpack alike).
  install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/install_folders.cmake\")
    matris_make_install_folders(\"${CMAKE_INSTALL_BINDIR}\" \"${CMAKE_INSTALL_MANDIR}/man1\" \"${CMAKE_INSTALL_DOCDIR}\")")
  install(TARGETS matris RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (the packages) also drops the compilers' .comment
  # section and the bare .note section, as Debian's dh_strip does.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/matris\" COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()

  matris_gzip_file(matris_man_page ${PROJECT_SOURCE_DIR}/man/matris.1 ${PROJECT_BINARY_DIR}/man/matris.1)
  install(FILES ${PROJECT_BINARY_DIR}/man/matris.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The copyright file in the machine-readable format, the licence text in
  # its body: each line indented by one blank, an empty line as " .".
  # The notice goes to the Copyright field, the rest of LICENSE below it.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) [^\n]*" notice "${license}")
  string(REGEX REPLACE "^Copyright \\(c\\) " "" notice "${notice}")
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n+" "" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license " ${license}")
  file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: matris
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${notice}
License: Expat

License: Expat
${license}
")
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  matris_gzip_file(matris_changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/doc/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # What `make install` builds first: the installed files and nothing else.
  add_custom_target(matris_install_files)
  add_dependencies(matris_install_files matris matris_man_page matris_changelog)
endif()

include(CPack)

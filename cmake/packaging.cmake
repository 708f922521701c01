# Packages of the program, made with cpack from a build tree:
#   Linux:   a Debian package, matris_<version>_<arch>.deb, with the program
#            in /usr/bin and its manual page;
#   Windows: a .zip holding matris.exe and README.txt (plain text, CR LF).
#   cpack --config build/CPackConfig.cmake -B build/packages
set(MATRIS_VERSION 1.0.0)

set(CPACK_PACKAGE_NAME matris)
set(CPACK_PACKAGE_VERSION ${MATRIS_VERSION})
set(CPACK_PACKAGE_VENDOR "The matris developers")
set(CPACK_PACKAGE_CONTACT "The matris developers <matris@users.noreply.invalid>")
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
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_PACKAGE_FILE_NAME matris-${MATRIS_VERSION}-win32)

  # The README of the .zip, with the line ends of the system it is for.
  set(MATRIS_WINDOWS_README ${PROJECT_BINARY_DIR}/README.txt)
  add_custom_command(
    OUTPUT ${MATRIS_WINDOWS_README}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/cmake/windows-readme.txt.in
            -DOUTPUT=${MATRIS_WINDOWS_README} -DMATRIS_VERSION=${MATRIS_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows-readme.txt.in ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
    COMMENT "Writing README.txt with CR LF line ends")
  add_custom_target(matris_windows_readme ALL DEPENDS ${MATRIS_WINDOWS_README})
  install(FILES ${MATRIS_WINDOWS_README} DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends from the libraries the program links (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

include(CPack)

# Checks the libraries matris.exe imports from: the system's own kernel32 and
# ntdll and the C run-time msvcrt, nothing more, whatever the back end calls.
# A call of a newer library (kernelbase.dll's CompareObjectHandles, say) is
# looked up at run time, so that the program still starts where that library
# is missing.
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DEXE=matris.exe -P windows_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed (${status})")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${headers}")
list(TRANSFORM names REPLACE "^DLL Name: " "")
list(TRANSFORM names TOLOWER)
list(SORT names)
set(expected kernel32.dll msvcrt.dll ntdll.dll)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "matris.exe imports from '${names}', not from '${expected}'")
endif()
message(STATUS "matris.exe imports from ${names}")

# Included by the scripts that cpack runs after it packed
# (deb_installed_size.cmake, zip_entries.cmake): the byte-level pieces they
# share.
include_guard(GLOBAL)

# Copies SIZE bytes from byte OFFSET of FILE to OUTPUT.
function(copy_bytes file offset size output)
  execute_process(
    COMMAND dd "if=${file}" "of=${output}" bs=65536 iflag=skip_bytes,count_bytes skip=${offset} count=${size}
            status=none
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not copy ${size} bytes at ${offset} of ${file}")
  endif()
endfunction()

# Writes the files PIECES, one after the other, to OUTPUT.
function(join_files output)
  execute_process(COMMAND cat ${ARGN} OUTPUT_FILE "${output}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write ${output}")
  endif()
endfunction()

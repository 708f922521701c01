# Writes a text file with CR LF line ends:
#   cmake -DINPUT=in.txt -DOUTPUT=out.txt [-DMATRIS_VERSION=x.y.z] -P crlf_text.cmake
# @MATRIS_VERSION@ in the input is replaced; any line end of the input,
# LF or CR LF, becomes CR LF, and the text ends with one.
foreach(required INPUT OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "crlf_text.cmake: -D${required}=... is required")
  endif()
endforeach()
file(READ "${INPUT}" text)
string(CONFIGURE "${text}" text @ONLY)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
string(APPEND text "\n")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")

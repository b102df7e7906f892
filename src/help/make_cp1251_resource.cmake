# Turns the UTF-8 user guide into the help resource: Windows-1251 text with
# CRLF line ends and one trailing NUL byte, the form the help window reads.
# Run as: cmake -DINPUT=<utf8 text> -DOUTPUT=<resource> -P make_cp1251_resource.cmake
cmake_minimum_required(VERSION 3.25)

find_program(ICONV_EXECUTABLE iconv REQUIRED)
find_program(HEAD_EXECUTABLE head REQUIRED)

file(READ "${INPUT}" text)
string(FIND "${text}" "\r" carriageReturn)
if(NOT carriageReturn EQUAL -1)
  message(FATAL_ERROR "${INPUT} must use LF line ends; CRLF is added here")
endif()
string(REPLACE "\n" "\r\n" text "${text}")

set(crlfText "${OUTPUT}.crlf.utf8")
set(body "${OUTPUT}.body")
set(nulByte "${OUTPUT}.nul")
file(WRITE "${crlfText}" "${text}")

# iconv fails on a character that Windows-1251 cannot hold, so a stray
# typographic sign in the guide breaks the build instead of the text.
execute_process(COMMAND "${ICONV_EXECUTABLE}" -f UTF-8 -t WINDOWS-1251 "${crlfText}"
                OUTPUT_FILE "${body}" RESULT_VARIABLE iconvResult)
if(NOT iconvResult EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${INPUT} to Windows-1251")
endif()

# CMake strings cannot carry a NUL byte, so the terminator is copied from /dev/zero.
execute_process(COMMAND "${HEAD_EXECUTABLE}" -c 1 /dev/zero
                OUTPUT_FILE "${nulByte}" RESULT_VARIABLE headResult)
if(NOT headResult EQUAL 0)
  message(FATAL_ERROR "could not produce the terminating NUL byte")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${body}" "${nulByte}"
                OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE catResult)
if(NOT catResult EQUAL 0)
  message(FATAL_ERROR "could not write ${OUTPUT}")
endif()
file(REMOVE "${crlfText}" "${body}" "${nulByte}")

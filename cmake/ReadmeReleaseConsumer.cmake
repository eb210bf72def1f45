# SPDX-License-Identifier: MIT
# Someone else's program that takes the library in from a release archive by the README's
# FetchContent recipe, as a user copies it: the README's CMake block that names the published
# archive's address, URL, with that address turned into the one of ARCHIVE on this machine and the
# hash the recipe asks for taken from the checksum file beside ARCHIVE. The program is MAIN; the
# project is written into OUTPUT.
file(READ ${README} readme)
set(recipe "")
while(NOT recipe)
  string(FIND "${readme}" "\n```cmake\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README.md has no CMake block that fetches ${URL}")
  endif()
  math(EXPR start "${start} + 10")
  string(SUBSTRING "${readme}" ${start} -1 readme)
  string(FIND "${readme}" "\n```\n" end)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${readme}" 0 ${end} block)
  string(SUBSTRING "${readme}" ${end} -1 readme)
  string(FIND "${block}" "URL ${URL}\n" at)
  if(NOT at EQUAL -1)
    set(recipe "${block}")
  endif()
endwhile()
if(NOT recipe MATCHES "\n +URL_HASH SHA256=")
  message(FATAL_ERROR "README.md's recipe for ${URL} does not check the archive's hash")
endif()
string(REPLACE "URL ${URL}\n" "URL file://${ARCHIVE}\n" recipe "${recipe}")

file(STRINGS ${ARCHIVE}.sha256 checksum LIMIT_COUNT 1)
string(REGEX MATCH "^[0-9a-f]+" hash "${checksum}")
file(WRITE ${OUTPUT}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(release_consumer LANGUAGES CXX)
set(TVELTOR_SHA256 ${hash})
add_executable(my_program main.cpp)
${recipe}")
configure_file(${MAIN} ${OUTPUT}/main.cpp COPYONLY)

# SPDX-License-Identifier: MIT
# A C++ example of the README must be the program of examples/ that the tests build and run, less
# the program's licence line.
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(REGEX REPLACE "^// SPDX-License-Identifier: [^\n]*\n" "" example "${example}")
string(FIND "${readme}" "```cpp\n${example}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md's C++ example differs from ${EXAMPLE}")
endif()

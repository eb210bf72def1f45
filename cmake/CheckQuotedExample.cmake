# SPDX-License-Identifier: MIT
# A C++ example that a DOCUMENT (the README or a guide) quotes must be the program of examples/
# that the tests build and run, less the program's licence line.
file(READ ${DOCUMENT} document)
file(READ ${EXAMPLE} example)
string(REGEX REPLACE "^// SPDX-License-Identifier: [^\n]*\n" "" example "${example}")
string(FIND "${document}" "```cpp\n${example}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${DOCUMENT}'s C++ example differs from ${EXAMPLE}")
endif()

# SPDX-License-Identifier: MIT
# Writes the window's watch lists, as its stored settings (SETTINGS) hold them, into a C++ header
# (HEADER), so that watch-line, the tests and the benchmarks watch for what the window watches for
# without the names being written anywhere else. The build runs it whenever the settings change.
# The lists are read as the window reads them: a list that the settings leave out is empty.

file(READ "${SETTINGS}" settings)
string(JSON type ERROR_VARIABLE error TYPE "${settings}")
if(error)
  message(FATAL_ERROR "${SETTINGS}: not valid JSON: ${error}")
endif()
if(NOT type STREQUAL "OBJECT")
  message(FATAL_ERROR "${SETTINGS}: not a JSON object of settings")
endif()

# A text as a C++ string literal, which may hold neither a line break nor an unescaped quote.
function(string_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The names of the list `setting`, as literals set apart by commas.
function(watch_list setting out)
  set(literals "")
  string(JSON type ERROR_VARIABLE missing TYPE "${settings}" ${setting})
  if(NOT missing)
    if(NOT type STREQUAL "ARRAY")
      message(FATAL_ERROR "${SETTINGS}: setting \"${setting}\" must be a list of strings")
    endif()
    string(JSON count LENGTH "${settings}" ${setting})
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON type TYPE "${settings}" ${setting} ${i})
        if(NOT type STREQUAL "STRING")
          message(FATAL_ERROR "${SETTINGS}: setting \"${setting}\": entry ${i} is not a string")
        endif()
        string(JSON name GET "${settings}" ${setting} ${i})
        string_literal("${name}" name)
        if(i GREATER 0)
          string(APPEND literals ", ")
        endif()
        string(APPEND literals "${name}")
      endforeach()
    endif()
  endif()
  set(${out} "${literals}" PARENT_SCOPE)
endfunction()

watch_list(ParamWatch param_watch)
watch_list(SwitchWatch switch_watch)
file(WRITE "${HEADER}" "// Made by the build from demo/Pars.json, the window's stored settings: change the lists there.
#pragma once

#include <string>
#include <vector>

namespace window {

// The names of parameters the window watches for.
inline const std::vector<std::string> kParamWatch{${param_watch}};
// The names of switches the window watches for, written without their - or /.
inline const std::vector<std::string> kSwitchWatch{${switch_watch}};

} // namespace window
")

# SPDX-License-Identifier: MIT
# Every program and library of the project is built hardened as Debian builds its packages:
# position-independent, with the stack protector, _FORTIFY_SOURCE, format checks, full RELRO and
# immediate binding. The flags are dpkg-buildflags' own where it is installed, with all of its
# hardening features; its optimisation and debugging flags are left to the build type, and its
# rewriting of paths to the build. Elsewhere the same features are asked of the compiler by hand.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind IN ITEMS CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
        "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(WATCHER_HARDENING_${kind} UNIX_COMMAND "${flags}")
  endforeach()
else()
  set(WATCHER_HARDENING_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(WATCHER_HARDENING_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(WATCHER_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()

add_compile_options(${WATCHER_HARDENING_CXXFLAGS})
# _FORTIFY_SOURCE works only on optimised code, and glibc warns without optimisation.
foreach(flag IN LISTS WATCHER_HARDENING_CPPFLAGS)
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>)
endforeach()
add_link_options(${WATCHER_HARDENING_LDFLAGS})

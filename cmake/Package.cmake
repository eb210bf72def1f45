# SPDX-License-Identifier: MIT
# Debian packages by CPack, one per install component: libwatcher-dev (and libwatcher1 when the
# library is shared), libwatcher-doc (when the API reference is made), tveltor-demo and
# watch-line. They are to pass lintian without a warning.
set(WATCHER_MAINTAINER "The TVeltor authors <tveltor@example.org>" CACHE STRING
  "Maintainer of the Debian packages, a name and an address")

get_cmake_property(watcher_components COMPONENTS)
get_target_property(watcher_type watcher TYPE)
if(NOT watcher_type STREQUAL "SHARED_LIBRARY")
  # A static build has nothing to run alone: the library is part of each program.
  list(REMOVE_ITEM watcher_components runtime)
endif()
set(CPACK_COMPONENTS_ALL ${watcher_components})

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME tveltor)
set(CPACK_PACKAGE_VENDOR "The TVeltor authors")
set(CPACK_PACKAGE_CONTACT "${WATCHER_MAINTAINER}")
# Each package's first line of description is its own summary, not the project's.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision of this version's packages; a version that is not Debian's own (native)
# keeps its Debian changelog as changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(WATCHER_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE tveltor)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# What both library packages say of the component before they say what they hold.
set(watcher_about "TVeltor watches a command line: it breaks the line into entries, sorts them
into parameters and switches, and raises an event for every found item that
is a watched name, or a watched name followed by = or : and a sub-value.
Names match with exact case or with case ignored in the current locale.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libwatcher${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "command-line watcher component (shared library)
${watcher_about}

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libwatcher-dev)
set(watcher_dev_library "the static library")
if(watcher_type STREQUAL "SHARED_LIBRARY")
  set(watcher_dev_library "the link to the shared library and the\nstatic library")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "command-line watcher component (development files)
${watcher_about}

This package holds the C++ headers, ${watcher_dev_library},
the CMake package (find_package watcher) and the pkg-config file (watcher).")

# The API reference is the same on every architecture, and registered with doc-base, as Debian
# wants for HTML documentation, so that documentation browsers list it; Staged.cmake adds the
# registration, which belongs to the package only.
if(TARGET docs)
  set(CPACK_DEBIAN_REFERENCE_PACKAGE_NAME libwatcher-doc)
  set(CPACK_DEBIAN_REFERENCE_PACKAGE_SECTION doc)
  set(CPACK_DEBIAN_REFERENCE_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_REFERENCE_DESCRIPTION "command-line watcher component (API reference)
${watcher_about}

This package holds the reference of the C++ API, as HTML.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS ${CPACK_DEBIAN_REFERENCE_PACKAGE_NAME})
  set(CPACK_WATCHER_DOC_BASE ${PROJECT_BINARY_DIR}/debian/doc-base)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/doc-base.in ${CPACK_WATCHER_DOC_BASE} @ONLY)
endif()

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME tveltor-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEMO_DESCRIPTION "window that shows a command-line watcher at work
The window shows the TVeltor component at work on a command line: the program's
own at start-up, a typed one or one of four sample lines. It lists the entries
of the line, the parameters and switches found among them, and for every
watched name whether it matched with exact case or with case ignored, and the
sub-value that followed = or :.")

set(CPACK_DEBIAN_WATCH-LINE_PACKAGE_NAME watch-line)
set(CPACK_DEBIAN_WATCH-LINE_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_WATCH-LINE_DESCRIPTION "print how a command line is split, classified and matched
watch-line reads command lines, from its arguments or from standard input, and
prints for each what the TVeltor component finds in it: the entries, the found
parameters and switches, and per watched name the match mode and the sub-value
that followed = or :, as a table or as JSON.")

# A shared library is a package of its own. Its users depend on it as its shlibs file says, from
# this version on; the development package needs the very same build. Its symbols file, which
# tells dpkg-shlibdeps the version each symbol came with, is made by Staged.cmake from the list of
# the library's interface in libwatcher.symbols, which the tests compare the built library with.
# The linker's cache is refreshed by dpkg's trigger, once per run, and not by maintainer scripts:
# CPack would write those for a package whose shared libraries it looks at, so Staged.cmake finds
# the library's own dependencies instead.
if(watcher_type STREQUAL "SHARED_LIBRARY")
  set(watcher_shlibs_dependency "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (>= ${PROJECT_VERSION})")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
    "libwatcher ${PROJECT_VERSION_MAJOR} ${watcher_shlibs_dependency}\n")
  set(CPACK_WATCHER_SYMBOLS_LIST ${PROJECT_SOURCE_DIR}/cmake/debian/libwatcher.symbols)
  set(CPACK_WATCHER_SYMBOLS ${PROJECT_BINARY_DIR}/debian/symbols)
  set(CPACK_WATCHER_UPSTREAM_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs
    ${CPACK_WATCHER_SYMBOLS} ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (= ${WATCHER_DEBIAN_VERSION})")
  set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${watcher_shlibs_dependency}")
  set(CPACK_DEBIAN_WATCH-LINE_PACKAGE_DEPENDS "${watcher_shlibs_dependency}")
  # The library is not installed when the packages are made, so dpkg-shlibdeps finds it in the
  # build.
  get_target_property(watcher_built_in watcher BINARY_DIR)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${watcher_built_in})
endif()

# Every package carries the licence as a machine-readable copyright file and its Debian changelog,
# which Staged.cmake adds: they belong to the packages only, not to a plain install.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  if(NOT CPACK_DEBIAN_${upper}_PACKAGE_NAME)
    message(FATAL_ERROR "install component ${component} has no Debian package name")
  endif()
endforeach()
set(CPACK_WATCHER_DEBIAN_DOCS ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
set(CPACK_WATCHER_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)

# The Debian changelog's entry is dated with the release in CHANGELOG.md, in the form Debian asks.
# CHANGELOG.md gives the day only; noon of that day comes after an earlier release of the same day.
string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" date "${WATCHER_RELEASE_DATE}")
set(y ${CMAKE_MATCH_1})
set(m ${CMAKE_MATCH_2})
set(d ${CMAKE_MATCH_3})
if(m LESS_EQUAL 2)
  math(EXPR y "${y} - 1")
  math(EXPR m "${m} + 9")
else()
  math(EXPR m "${m} - 3")
endif()
# Days since 1970-01-01 of a date in the Gregorian calendar, with March as the year's first month.
math(EXPR era "${y} / 400")
math(EXPR yoe "${y} - ${era} * 400")
math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400 + 12 * 3600")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP WATCHER_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  @ONLY)

# The staged files are made as Debian wants them, in the packages only.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/Staged.cmake)

include(CPack)

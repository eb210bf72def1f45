# SPDX-License-Identifier: MIT
# Installs the library for find_package and pkg-config users. Each part is an install component, so
# that one can be installed alone: `runtime` is the shared library, `development` what building
# against the library needs; the API reference adds `reference`, the programs `demo` and
# `watch-line`.
include(CMakePackageConfigHelpers)

set(WATCHER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/watcher)

install(TARGETS watcher EXPORT watcherTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
if(TARGET watcher_static)
  install(TARGETS watcher_static EXPORT watcherTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()
install(EXPORT watcherTargets NAMESPACE watcher:: DESTINATION ${WATCHER_CMAKE_DIR}
  COMPONENT development)

configure_package_config_file(cmake/watcherConfig.cmake.in
  ${PROJECT_BINARY_DIR}/watcherConfig.cmake INSTALL_DESTINATION ${WATCHER_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/watcherConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/watcherConfig.cmake ${PROJECT_BINARY_DIR}/watcherConfigVersion.cmake
  DESTINATION ${WATCHER_CMAKE_DIR} COMPONENT development)

# The .pc file names the prefix it was installed under, so that pkg-config prints the folders as
# they are (and leaves out the system's own). That prefix is known only when installing: the one
# configured, another given to `cmake --install --prefix`, or the packages' /usr. So the file is
# written straight into the install, from a template filled in with all the rest.
# A static library's users compile its headers without the shared library's import markings.
get_target_property(watcher_type watcher TYPE)
set(WATCHER_PC_DEFINES "")
if(watcher_type STREQUAL "STATIC_LIBRARY")
  set(WATCHER_PC_DEFINES " -DWATCHER_STATIC_DEFINE")
endif()
set(WATCHER_PC_PREFIX @WATCHER_PC_PREFIX@)
configure_file(cmake/watcher.pc.in ${PROJECT_BINARY_DIR}/watcher.pc.in @ONLY)
install(CODE "
  set(WATCHER_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/watcher.pc\")
  message(STATUS \"Installing: \${pc}\")
  configure_file(${PROJECT_BINARY_DIR}/watcher.pc.in \"\${pc}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")"
  COMPONENT development)

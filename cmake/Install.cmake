# Installs the library for find_package and pkg-config users, and packs everything into a .deb.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WATCHER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/watcher)

install(TARGETS watcher EXPORT watcherTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT watcherTargets NAMESPACE watcher:: DESTINATION ${WATCHER_CMAKE_DIR})

configure_package_config_file(cmake/watcherConfig.cmake.in
  ${PROJECT_BINARY_DIR}/watcherConfig.cmake INSTALL_DESTINATION ${WATCHER_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/watcherConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/watcherConfig.cmake ${PROJECT_BINARY_DIR}/watcherConfigVersion.cmake
  DESTINATION ${WATCHER_CMAKE_DIR})

# The .pc file finds its prefix from where it lies, so a staged or relocated install works too.
file(RELATIVE_PATH WATCHER_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" WATCHER_PC_TO_PREFIX "${WATCHER_PC_TO_PREFIX}")
configure_file(cmake/watcher.pc.in ${PROJECT_BINARY_DIR}/watcher.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/watcher.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tveltor)
set(CPACK_PACKAGE_CONTACT "TVeltor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Command-line watcher component, its demonstration window and watch-line")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
include(CPack)

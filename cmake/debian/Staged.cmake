# SPDX-License-Identifier: MIT
# Run by CPack on its staging folder, one subfolder per component, before it builds the packages.
# Each package gets its copyright file and Debian changelog, and its files are left as Debian's
# own tools would leave them: manual pages and the Debian changelog compressed at the best level
# without a name or time in the gzip header; the static library without debugging sections, and
# the programs without the compiler's notes, which CPack's stripping keeps. Files are copied, not
# installed, since CPack's DESTDIR would move an installed file out of the staging folder.
find_program(GZIP gzip REQUIRED)
find_program(STRIP_PROGRAM strip REQUIRED)

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(docs "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_WATCHER_DOC_DIR}/${package}")
  file(COPY ${CPACK_WATCHER_DEBIAN_DOCS} DESTINATION "${docs}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$" OR file MATCHES "/share/doc/[^/]+/changelog\\.Debian$")
    execute_process(COMMAND ${GZIP} -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
  elseif(file MATCHES "\\.a$")
    execute_process(COMMAND ${STRIP_PROGRAM} --strip-debug --enable-deterministic-archives
      --remove-section=.comment ${file} COMMAND_ERROR_IS_FATAL ANY)
  elseif(file MATCHES "/bin/[^/]+$")
    execute_process(COMMAND ${STRIP_PROGRAM} --remove-section=.comment --remove-section=.note
      ${file} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

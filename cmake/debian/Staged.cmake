# SPDX-License-Identifier: MIT
# Run by CPack on its staging folder, one subfolder per component, before it builds the packages.
# Each package gets its copyright file and Debian changelog, and its files are left as Debian's
# own tools would leave them: manual pages and the Debian changelog compressed at the best level
# without a name or time in the gzip header; the static library without debugging sections, and
# the programs and the shared library without the compiler's notes, which CPack's stripping keeps.
# Files are copied, not installed, since CPack's DESTDIR would move an installed file out of the
# staging folder.
find_program(GZIP gzip REQUIRED)
find_program(STRIP_PROGRAM strip REQUIRED)

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(docs "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_WATCHER_DOC_DIR}/${package}")
  file(COPY ${CPACK_WATCHER_DEBIAN_DOCS} DESTINATION "${docs}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

# The API reference is registered with doc-base under its package's name and the document's.
list(FIND CPACK_COMPONENTS_ALL reference reference_at)
if(reference_at GREATER_EQUAL 0)
  set(doc_base "${CPACK_TEMPORARY_DIRECTORY}/reference${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc-base")
  file(MAKE_DIRECTORY "${doc_base}")
  file(COPY_FILE ${CPACK_WATCHER_DOC_BASE} "${doc_base}/${CPACK_DEBIAN_REFERENCE_PACKAGE_NAME}.libwatcher")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  # A link is left alone: stripping it would put a copy of the file in its place.
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$" OR file MATCHES "/share/doc/[^/]+/changelog\\.Debian$")
    execute_process(COMMAND ${GZIP} -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
  elseif(file MATCHES "\\.a$")
    execute_process(COMMAND ${STRIP_PROGRAM} --strip-debug --enable-deterministic-archives
      --remove-section=.comment ${file} COMMAND_ERROR_IS_FATAL ANY)
  elseif(file MATCHES "/bin/[^/]+$" OR file MATCHES "\\.so(\\.[0-9]+)+$")
    execute_process(COMMAND ${STRIP_PROGRAM} --remove-section=.comment --remove-section=.note
      ${file} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# The shared library's own dependencies, as CPack would find them for a package it looked at the
# shared libraries of, and its symbols file, as dpkg-gensymbols makes it from the list of its
# interface: a symbol of the list that the library no longer has stops the packaging (see
# Package.cmake).
list(FIND CPACK_COMPONENTS_ALL runtime runtime_at)
if(runtime_at GREATER_EQUAL 0)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
  find_program(DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
  set(root "${CPACK_TEMPORARY_DIRECTORY}/runtime")
  file(GLOB_RECURSE library "${root}/*.so.*.*")
  # Both tools want a Debian source folder to work in.
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/runtime-debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND ${DPKG_SHLIBDEPS} -O ${library} WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${depends}")
  execute_process(COMMAND ${DPKG_GENSYMBOLS} -p${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME}
      -v${CPACK_WATCHER_UPSTREAM_VERSION} -P${root} -e${library} -I${CPACK_WATCHER_SYMBOLS_LIST}
      -O${CPACK_WATCHER_SYMBOLS}
    WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
endif()

# Run by CPack on its staging folder before it builds the packages, to leave the files as Debian's
# own tools would: manual pages and the Debian changelog compressed at the best level without a
# name or time in the gzip header; the static library without debugging sections, and the
# programs without the compiler's notes, which CPack's stripping keeps.
find_program(GZIP gzip REQUIRED)
find_program(STRIP_PROGRAM strip REQUIRED)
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

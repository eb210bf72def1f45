# SPDX-License-Identifier: MIT
# The release archive of one tree of the repository, as `./dev dist` publishes it and the tests
# take it in: OUTPUT/tveltor-VERSION.tar.gz, the files of TREE (a tag or a commit) of the
# repository at SOURCE under tveltor-VERSION/, and beside it tveltor-VERSION.tar.gz.sha256 in
# sha256sum's format, for `sha256sum -c` and for FetchContent's URL_HASH. git archive gives every
# file its commit's time, so that the same tree always makes the same archive.
foreach(variable IN ITEMS SOURCE TREE VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ReleaseArchive.cmake needs -D${variable}=...")
  endif()
endforeach()
find_package(Git REQUIRED QUIET)

set(name tveltor-${VERSION}.tar.gz)
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} archive --format=tar.gz
    --prefix=tveltor-${VERSION}/ --output=${OUTPUT}/${name} ${TREE}
  COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${OUTPUT}/${name} hash)
file(WRITE ${OUTPUT}/${name}.sha256 "${hash}  ${name}\n")
message(STATUS "${OUTPUT}/${name}\n   SHA256 ${hash}")

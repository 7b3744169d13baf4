# Makes the source tarball of a release from the git clone that holds it:
# FOLDER/nomi-VERSION.tar.gz, of the last commit, with its SHA-256 checksum
# in nomi-VERSION.tar.gz.sha256, as sha256sum -c reads it.
#
# usage: cmake -Dsource=SOURCE -Dversion=VERSION -Dfolder=FOLDER -P source-tarball.cmake
#
# git archive takes the commit's files as committed, leaves out those that
# .gitattributes marks export-ignore, and writes the commit's time into
# cmake/source-time.txt. Its tar gives every entry that time, root as owner,
# and modes from tar.umask, which is set here, as are the line ends, so that
# no user's git settings change the bytes; gzip -n leaves its own time out.
# So two tarballs of one commit are the same bytes.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/source-time.cmake")

nomi_git_top("${source}" own)
if(NOT own)
  message(FATAL_ERROR "${source} is not a git clone: a source tarball is made from a clone's last commit.")
endif()
set(git "${CMAKE_COMMAND}" -E env --unset=GIT_DIR --unset=GIT_WORK_TREE git -C "${source}")

execute_process(COMMAND ${git} status --porcelain --untracked-files=no OUTPUT_VARIABLE changed
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT changed STREQUAL "")
  message(WARNING "The tarball holds the last commit, without these changes, which are not committed:\n${changed}")
endif()

set(name nomi-${version})
set(tarball "${folder}/${name}.tar.gz")
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${git} -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf
                        archive --format=tar --prefix=${name}/ HEAD
                COMMAND gzip -9 -n
                OUTPUT_FILE "${tarball}.part" RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  file(REMOVE "${tarball}.part")
  message(FATAL_ERROR "git archive or gzip failed: ${results}")
endif()
file(RENAME "${tarball}.part" "${tarball}")
file(SHA256 "${tarball}" checksum)
file(WRITE "${tarball}.sha256" "${checksum}  ${name}.tar.gz\n")
message(STATUS "Made ${tarball}")

# The time of the source, in seconds since 1970, which a build records: as
# the time of every file in the packages, and as the manual pages' date. So
# two builds of one source give the same bytes, whenever and wherever they
# are made. It is the first of these that there is:
#
#   1. SOURCE_DATE_EPOCH, by which a distribution's build names the time;
#   2. the time that a release tarball carries in cmake/source-time.txt, that
#      of the commit it was made from, which git archive writes there;
#   3. in a git clone, the time of its last commit. Git is asked only where
#      the source folder is the top of a work tree of its own: a tarball
#      unpacked inside some other repository must not take that one's time.
#
# Without any of them the caller's fallback stands. The configure includes
# this file, as does cpack's project file at package time; run as a script,
# `cmake -Dsource=FOLDER -P source-time.cmake` prints the time and whence it
# comes (SOURCE_DATE_EPOCH, tarball, commit or none).
cmake_policy(VERSION 3.25)

# Sets result to TRUE when folder is the top of its own git work tree; a
# GIT_DIR or GIT_WORK_TREE in the environment, meant for some other
# repository, is left out of the question.
function(nomi_git_top folder result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT EXISTS "${folder}/.git")
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=GIT_DIR --unset=GIT_WORK_TREE
                          git -C "${folder}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR top STREQUAL "")
    return()
  endif()
  file(REAL_PATH "${folder}" folder)
  file(REAL_PATH "${top}" top)
  if(top STREQUAL folder)
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Sets time_variable to the source's time, or to fallback, and origin_variable
# to whence it came: SOURCE_DATE_EPOCH, tarball, commit or none. In a
# configure that takes the last commit's time, a later commit or checkout
# makes the next build configure again, so that the time follows it.
function(nomi_source_time source fallback time_variable origin_variable)
  set(time "${fallback}")
  set(origin none)
  # A clone's file holds git's placeholder where a tarball's holds digits.
  set(carried "")
  if(EXISTS "${source}/cmake/source-time.txt")
    file(STRINGS "${source}/cmake/source-time.txt" carried REGEX "^[0-9]+$")
  endif()
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a count of seconds since 1970")
    endif()
    set(time "$ENV{SOURCE_DATE_EPOCH}")
    set(origin SOURCE_DATE_EPOCH)
  elseif(carried)
    set(time "${carried}")
    set(origin tarball)
  else()
    nomi_git_top("${source}" own)
    if(own)
      set(git "${CMAKE_COMMAND}" -E env --unset=GIT_DIR --unset=GIT_WORK_TREE git -C "${source}")
      execute_process(COMMAND ${git} log -1 --format=%ct
                      OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
      if(NOT failed AND committed MATCHES "^[0-9]+$")
        set(time "${committed}")
        set(origin commit)
        get_property(role GLOBAL PROPERTY CMAKE_ROLE)
        if(role STREQUAL "PROJECT")
          # HEAD moves at a checkout, its log and the branch's ref at a commit.
          execute_process(COMMAND ${git} symbolic-ref -q HEAD OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE)
          foreach(name IN ITEMS HEAD logs/HEAD ${branch})
            execute_process(COMMAND ${git} rev-parse --git-path ${name} OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
            cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${source}")
            if(EXISTS "${path}")
              set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
            endif()
          endforeach()
        endif()
      endif()
    endif()
  endif()
  set(${time_variable} "${time}" PARENT_SCOPE)
  set(${origin_variable} "${origin}" PARENT_SCOPE)
endfunction()

# Sets result to time, in seconds since 1970, written in UTC as format says
# (as string(TIMESTAMP) takes it), whatever SOURCE_DATE_EPOCH holds.
function(nomi_format_time time format result)
  set(kept "$ENV{SOURCE_DATE_EPOCH}")
  # string(TIMESTAMP) writes the time that SOURCE_DATE_EPOCH names, where it is set.
  set(ENV{SOURCE_DATE_EPOCH} "${time}")
  string(TIMESTAMP text "${format}" UTC)
  if(kept STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${kept}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nomi_source_time("${source}" "" time origin)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${time} ${origin}")
endif()

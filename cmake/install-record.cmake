# The record of what installs from a build folder put in place, read back by
# the uninstall: a line "folder PATH" for each folder that an install is to
# make and "file PATH" for each file that it is to place, PATH standing as it
# is, blanks and all. Each rule of an install adds its lines to the record
# before it runs, so that an install that stops part way, on an error or at
# Ctrl-C, is in the record with all that it put in place. What it did not get
# to is not there for the uninstall to remove, unless something else stood
# where the stopped rule was to put a file: the uninstall takes that too.
#
# Included by the install's first rule, it brings the step that each rule
# runs first; run as a script, `cmake -Drecord=RECORD -P install-record.cmake`,
# it uninstalls: it checks every line of the record, then removes each file of
# the record, then each folder of the record that is now empty, the deepest
# first, and keeps in the record only what it had to leave.
#
# Paths are handled as text, one to a line, never as CMake lists, which would
# split or join them at a semicolon or a square bracket.
cmake_policy(VERSION 3.25)

# Takes the first line off the text in the variable named text_variable, and puts it in
# line_variable; every line of the text ends in a line feed.
macro(nomi_next_line text_variable line_variable)
  string(FIND "${${text_variable}}" "\n" nomi_line_end)
  string(SUBSTRING "${${text_variable}}" 0 ${nomi_line_end} ${line_variable})
  math(EXPR nomi_line_end "${nomi_line_end} + 1")
  string(SUBSTRING "${${text_variable}}" ${nomi_line_end} -1 ${text_variable})
endmacro()

# Adds to the record, as a rule of the install is about to run, the folders
# of its destination that are still to be made, outermost first, and the
# files that it places there, named in names one to a line; unless cpack runs
# the install to stage a package.
function(nomi_record record destination names)
  if(nomi_staged)
    return()
  endif()
  # The folder where file(INSTALL) puts the files, found as it finds it: the destination under the
  # prefix, then that under DESTDIR with a Windows drive letter dropped, with / for \; whatever is
  # relative stands in the folder where the install runs.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" OUTPUT_VARIABLE prefix)
  cmake_path(ABSOLUTE_PATH destination BASE_DIRECTORY "${prefix}" OUTPUT_VARIABLE folder)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    string(REGEX REPLACE "^[A-Za-z]:" "" folder "${folder}")
    set(folder "$ENV{DESTDIR}${folder}")
  endif()
  string(REPLACE "\\" "/" folder "${folder}")
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
  set(lines "")
  while(NOT names STREQUAL "")
    nomi_next_line(names name)
    string(APPEND lines "file ${folder}/${name}\n")
  endwhile()
  while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
    string(PREPEND lines "folder ${folder}\n")
    cmake_path(GET folder PARENT_PATH parent)
    if(parent STREQUAL folder)
      break()
    endif()
    set(folder "${parent}")
  endwhile()
  # Appended, never rewritten, so that an install stopped at any point leaves the earlier lines whole.
  file(APPEND "${record}" "${lines}")
endfunction()

# Whether folder holds nothing at all; the characters that a glob would read
# as a pattern are made to stand for themselves.
function(nomi_is_empty folder result)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${folder}")
  file(GLOB entries LIST_DIRECTORIES true "${pattern}/*")
  if(entries)
    set(${result} FALSE PARENT_SCOPE)
  else()
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Removes what the record holds, files first, then the folders made, the
# deepest first; the record keeps what is left. A line that names no path, or
# a last line cut short, makes the uninstall fail before it removes anything;
# a file that cannot be removed makes it fail once it has removed the rest.
function(nomi_uninstall record)
  if(NOT EXISTS "${record}")
    message(STATUS "Nothing to uninstall: ${record} records no install")
    return()
  endif()
  file(READ "${record}" text)
  set(unusable "")
  # A record ends in a line feed, unless writing it stopped part way through a path.
  string(FIND "${text}" "\n" last REVERSE)
  math(EXPR last "${last} + 1")
  string(SUBSTRING "${text}" ${last} -1 cut)
  string(SUBSTRING "${text}" 0 ${last} text)
  if(NOT cut STREQUAL "")
    set(unusable "${cut}\n")
  endif()
  set(files "")
  set(folders "")
  while(NOT text STREQUAL "")
    nomi_next_line(text line)
    string(REGEX REPLACE "^[a-z]+ " "" path "${line}")
    if(NOT line MATCHES "^(file|folder) " OR NOT IS_ABSOLUTE "${path}")
      string(APPEND unusable "${line}\n")
    elseif(line MATCHES "^folder ")
      # Reversed, so that each folder comes before those above it.
      string(PREPEND folders "${path}\n")
    else()
      string(APPEND files "${path}\n")
    endif()
  endwhile()
  if(NOT unusable STREQUAL "")
    string(REGEX REPLACE "([^\n]*)\n" "\n  \\1" unusable "${unusable}")
    message(FATAL_ERROR "Nothing was removed: these lines of ${record} name no absolute path, "
                        "or were cut short:${unusable}")
  endif()
  set(failed "")
  while(NOT files STREQUAL "")
    nomi_next_line(files path)
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      file(REMOVE "${path}")
      if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        string(APPEND failed "file ${path}\n")
      else()
        message(STATUS "Removed: ${path}")
      endif()
    endif()
  endwhile()
  set(left "")
  while(NOT folders STREQUAL "")
    nomi_next_line(folders folder)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      nomi_is_empty("${folder}" empty)
      if(empty)
        # Empty, so that removing it whole removes the folder alone.
        file(REMOVE_RECURSE "${folder}")
        message(STATUS "Removed folder: ${folder}")
      else()
        message(STATUS "Kept folder, which holds more: ${folder}")
        string(PREPEND left "folder ${folder}\n")
      endif()
    endif()
  endwhile()
  if("${failed}${left}" STREQUAL "")
    file(REMOVE "${record}")
  else()
    file(WRITE "${record}" "${failed}${left}")
  endif()
  if(NOT failed STREQUAL "")
    string(REGEX REPLACE "([^\n]*)\n" "\n  \\1" failed "${failed}")
    message(FATAL_ERROR "These files could not be removed, and stay in ${record}:${failed}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nomi_uninstall("${record}")
endif()

# The record of what installs from a build folder put in place, read back by
# the uninstall: a line "folder PATH" for each folder that an install is to
# make and "file PATH" for each file that it places, PATH standing as it is,
# blanks and all, as the system finds it: through every symbolic link, so
# that a ".." after a link climbs out of the link's target, as it does for
# the install. A path that holds a line feed would read as two lines, so the
# install refuses a prefix that holds one, before it places anything.
#
# Each file is installed by a rule of its own. A file that nothing stands in
# the way of, and the folders still to be made, go into the record before
# the rule runs, so that an install that stops part way, on an error or at
# Ctrl-C, is in the record with all that it began to put in place. A file
# that takes the place of one already there that the record does not name,
# the user's own, goes into the record only once the rule has put it in
# place: the user's file, if the install stopped before it, stays.
#
# Included by the install's first rule, it brings the steps that each rule
# runs before and after; run as a script, `cmake -Drecord=RECORD -P
# install-record.cmake`, it uninstalls: it checks every line of the record,
# then removes each file of the record, then each folder of the record that
# is now empty, the deepest first, and keeps in the record only what it had
# to leave.
#
# Paths are handled as text, one to a line, never as CMake lists, which would
# split or join them at a semicolon or a square bracket.
cmake_policy(VERSION 3.25)

# Takes the text in the variable named text_variable up to its first separator off it, and puts it
# in piece_variable; every piece of the text ends in a separator.
macro(nomi_next text_variable separator piece_variable)
  string(FIND "${${text_variable}}" "${separator}" nomi_piece_end)
  string(SUBSTRING "${${text_variable}}" 0 ${nomi_piece_end} ${piece_variable})
  math(EXPR nomi_piece_end "${nomi_piece_end} + 1")
  string(SUBSTRING "${${text_variable}}" ${nomi_piece_end} -1 ${text_variable})
endmacro()

# Puts in folder_variable the folder where file(INSTALL) puts the files of a rule whose
# destination is destination, as the system finds it, and in made_variable a line "folder PATH"
# for each folder that the install is to make on the way there, outermost first.
function(nomi_landing destination folder_variable made_variable)
  # Found as file(INSTALL) finds it: the destination under the prefix, then that under DESTDIR with
  # a Windows drive letter dropped, with / for \; whatever is relative stands in the folder where
  # the install runs.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" OUTPUT_VARIABLE prefix)
  cmake_path(ABSOLUTE_PATH destination BASE_DIRECTORY "${prefix}" OUTPUT_VARIABLE folder)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    string(REGEX REPLACE "^[A-Za-z]:" "" folder "${folder}")
    set(folder "$ENV{DESTDIR}${folder}")
  endif()
  string(REPLACE "\\" "/" folder "${folder}")
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  if(folder MATCHES "\n")
    message(FATAL_ERROR "The install's folder holds a line feed, which its record, one path to a line, "
                        "cannot hold; give a prefix without one:\n  ${folder}")
  endif()
  # The install makes the folder one name at a time, as written, and the system follows each
  # symbolic link on the way, then each "..": so does this walk, from the root.
  cmake_path(GET folder ROOT_PATH at)
  cmake_path(GET folder RELATIVE_PART rest)
  string(APPEND rest "/")
  set(made "")
  while(NOT rest STREQUAL "")
    nomi_next(rest "/" name)
    if(name STREQUAL "" OR name STREQUAL ".")
      continue()
    elseif(name STREQUAL "..")
      # The walk names each folder as the system finds it, through no link, so its parent is its text's.
      cmake_path(GET at PARENT_PATH at)
      continue()
    endif()
    cmake_path(APPEND at "${name}")
    # A folder that the install is to make, reached again after a "..", is made once; a link that
    # leads nowhere stops the install there.
    string(FIND "\n${made}" "\nfolder ${at}\n" seen)
    if(NOT seen EQUAL -1)
      continue()
    elseif(EXISTS "${at}")
      file(REAL_PATH "${at}" at)
    elseif(NOT IS_SYMLINK "${at}")
      string(APPEND made "folder ${at}\n")
    endif()
  endwhile()
  set(${folder_variable} "${at}" PARENT_SCOPE)
  set(${made_variable} "${made}" PARENT_SCOPE)
endfunction()

# As the rule that installs the file named name into destination is about to run, adds to the
# install's record the folders still to be made, and the file itself unless it is to take the
# place of a file of the user's; that one waits in nomi_placing for nomi_placed, once the rule has
# run. Nothing, when cpack runs the install to stage a package.
function(nomi_record destination name)
  set(nomi_placing "" PARENT_SCOPE)
  if(nomi_staged)
    return()
  endif()
  nomi_landing("${destination}" folder lines)
  cmake_path(APPEND folder "${name}" OUTPUT_VARIABLE file)
  set(recorded "")
  if(EXISTS "${nomi_install_record}")
    file(READ "${nomi_install_record}" recorded)
  endif()
  string(FIND "\n${recorded}" "\nfile ${file}\n" ours)
  if(ours EQUAL -1 AND (EXISTS "${file}" OR IS_SYMLINK "${file}"))
    set(nomi_placing "file ${file}\n" PARENT_SCOPE)
  elseif(ours EQUAL -1)
    string(APPEND lines "file ${file}\n")
  endif()
  # Appended, never rewritten, so that an install stopped at any point leaves the earlier lines whole.
  file(APPEND "${nomi_install_record}" "${lines}")
endfunction()

# Adds to the record the file that the rule just run put in place of a file of the user's.
function(nomi_placed)
  if(NOT nomi_placing STREQUAL "")
    file(APPEND "${nomi_install_record}" "${nomi_placing}")
  endif()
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
  # A relative record stands in the folder where the build tool runs the uninstall.
  cmake_path(ABSOLUTE_PATH record BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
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
    nomi_next(text "\n" line)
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
    nomi_next(files "\n" path)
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
    nomi_next(folders "\n" folder)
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

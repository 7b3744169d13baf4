# The record of what installs from a build folder put in place, written as
# each install ends and read back by the uninstall: a line "file PATH" for
# each file installed and "folder PATH" for each folder that an install made,
# in the order they came, PATH standing as it is, blanks and all.
#
# Included by the install's first rule, it brings the steps that the install
# runs; run as a script, `cmake -Drecord=RECORD -P install-record.cmake`, it
# uninstalls: it removes each file of the record, then each folder of the
# record that is now empty, the deepest first, and keeps in the record only
# what it had to leave.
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

# Where the install puts what it puts at path: under DESTDIR when one is set,
# as file(INSTALL) does it, a Windows drive letter dropped.
function(nomi_installed_path path result)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    string(REGEX REPLACE "^[A-Za-z]:" "" path "${path}")
    set(path "$ENV{DESTDIR}${path}")
  endif()
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

# Notes which folders of the destination, the folder itself and those above
# it up to the first that exists, are still to be made, outermost first.
function(nomi_note_folders destination)
  if(nomi_staged)
    return()
  endif()
  # A relative prefix or destination stands where file(INSTALL) takes it, in the current binary folder.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" OUTPUT_VARIABLE prefix)
  cmake_path(ABSOLUTE_PATH destination BASE_DIRECTORY "${prefix}" NORMALIZE OUTPUT_VARIABLE folder)
  nomi_installed_path("${folder}" folder)
  string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
  set(missing "")
  while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
    string(PREPEND missing "${folder}\n")
    cmake_path(GET folder PARENT_PATH parent)
    if(parent STREQUAL folder)
      break()
    endif()
    set(folder "${parent}")
  endwhile()
  set_property(GLOBAL APPEND_STRING PROPERTY nomi_noted_folders "${missing}")
endfunction()

# Puts each line of lines at the end of the record's text, where it stands
# there already moving it, so that a folder always comes after those above it.
function(nomi_add_lines record_variable lines)
  set(text "\n${${record_variable}}")
  while(NOT lines STREQUAL "")
    nomi_next_line(lines line)
    string(REPLACE "\n${line}\n" "\n" text "${text}")
    string(APPEND text "${line}\n")
  endwhile()
  string(SUBSTRING "${text}" 1 -1 text)
  set(${record_variable} "${text}" PARENT_SCOPE)
endfunction()

# Adds to the record the files that this install put in place and the
# folders that it made, unless cpack runs it to stage a package.
function(nomi_write_record record)
  if(nomi_staged)
    return()
  endif()
  # CMake lists what it installed in CMAKE_INSTALL_MANIFEST_FILES, without DESTDIR, joined by
  # semicolons even where a path holds one; the record has a line for each path.
  if("${CMAKE_INSTALL_PREFIX}$ENV{DESTDIR}" MATCHES "[;\n]")
    message(WARNING "This install is not recorded, so the uninstall target will not remove it: "
                    "its prefix or DESTDIR holds a semicolon or a line feed.")
    return()
  endif()
  set(files "")
  if(NOT "${CMAKE_INSTALL_MANIFEST_FILES}" STREQUAL "")
    string(REPLACE ";" "\n" files "${CMAKE_INSTALL_MANIFEST_FILES}\n")
  endif()
  set(lines "")
  while(NOT files STREQUAL "")
    nomi_next_line(files file)
    nomi_installed_path("${file}" file)
    string(APPEND lines "file ${file}\n")
  endwhile()
  get_property(folders GLOBAL PROPERTY nomi_noted_folders)
  while(NOT folders STREQUAL "")
    nomi_next_line(folders folder)
    if(IS_DIRECTORY "${folder}")
      string(APPEND lines "folder ${folder}\n")
    endif()
  endwhile()
  set(text "")
  if(EXISTS "${record}")
    file(READ "${record}" text)
  endif()
  nomi_add_lines(text "${lines}")
  file(WRITE "${record}" "${text}")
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
# deepest first; the record keeps what is left.
function(nomi_uninstall record)
  if(NOT EXISTS "${record}")
    message(STATUS "Nothing to uninstall: ${record} records no install")
    return()
  endif()
  file(READ "${record}" text)
  set(folders "")
  set(kept "")
  set(failed "")
  while(NOT text STREQUAL "")
    nomi_next_line(text line)
    string(REGEX REPLACE "^([a-z]+) .*" "\\1" kind "${line}")
    string(REGEX REPLACE "^[a-z]+ " "" path "${line}")
    if(NOT kind MATCHES "^(file|folder)$" OR NOT IS_ABSOLUTE "${path}")
      message(WARNING "A line of ${record} that names no path is left there: ${line}")
      string(APPEND kept "${line}\n")
    elseif(kind STREQUAL "folder")
      # Reversed, so that each folder comes before those above it.
      string(PREPEND folders "${path}\n")
    elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
      file(REMOVE "${path}")
      if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        string(APPEND kept "${line}\n")
        string(APPEND failed "\n  ${path}")
      else()
        message(STATUS "Removed: ${path}")
      endif()
    else()
      message(STATUS "Already gone: ${path}")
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
  string(APPEND kept "${left}")
  if(kept STREQUAL "")
    file(REMOVE "${record}")
  else()
    file(WRITE "${record}" "${kept}")
  endif()
  if(NOT failed STREQUAL "")
    message(FATAL_ERROR "These files could not be removed, and stay in ${record}:${failed}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  nomi_uninstall("${record}")
endif()

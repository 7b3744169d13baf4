# An uninstall that takes back what installs from this build folder put in
# place, and nothing else: `cmake --build BUILD --target uninstall`.
#
# CMake's own install_manifest.txt cannot serve: every install rewrites it,
# the staged install by which cpack makes a package included, so it names the
# last install's files only; it is written only when an install ends well;
# and it says nothing of the folders that an install made. Instead each
# install from this build folder adds to a record of its own,
# install_record.txt, which the packages' staged installs leave alone: the
# files it installs, and the folders that it makes for them, which are the
# only folders the uninstall may remove. The record is found in the folder
# that holds the install script, and in the folder where the uninstall runs,
# never by the path that the build folder had at configure: a build folder
# copied elsewhere keeps its record.
#
# Included before the first install rule. Every rule is then written as
# nomi_install(...), which installs each file by a rule of its own, between
# steps that record, as the install runs, what the rule puts in place.

set(nomi_install_steps ${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)

# cpack sets this in the install script when it runs it for a staged install.
list(APPEND CPACK_CUSTOM_INSTALL_VARIABLES nomi_staged=ON)

# The install's first rule brings the steps that record each rule, and names the record beside the
# install script, in the build folder.
install(CODE [[set(nomi_install_record "${CMAKE_CURRENT_LIST_DIR}/install_record.txt")]])
install(CODE "include([==[${nomi_install_steps}]==])")

# Installs one file, named name once installed, by the rule install(ARGN), between the steps that
# record it.
function(nomi_install_one destination name)
  install(CODE "nomi_record([==[${destination}]==] [==[${name}]==])")
  install(${ARGN})
  install(CODE "nomi_placed()")
endfunction()

# nomi_install(...) is install(...), a file at a time, each recorded with the folders of its
# DESTINATION. It takes the two forms that the project uses: TARGETS NAME... RUNTIME DESTINATION
# FOLDER, and FILES PATH... DESTINATION FOLDER.
function(nomi_install)
  cmake_parse_arguments(PARSE_ARGV 0 rule OPTIONAL "DESTINATION;RENAME;COMPONENT"
                        "TARGETS;RUNTIME;FILES;PERMISSIONS;CONFIGURATIONS")
  # Another form would place what the record does not name, or not place what it names.
  if(rule_OPTIONAL OR rule_RENAME OR rule_COMPONENT OR rule_PERMISSIONS OR rule_CONFIGURATIONS
     OR rule_UNPARSED_ARGUMENTS OR NOT rule_DESTINATION)
    message(FATAL_ERROR "nomi_install takes TARGETS NAME... RUNTIME DESTINATION FOLDER, or FILES PATH... "
                        "DESTINATION FOLDER, and nothing else.")
  endif()
  foreach(target IN LISTS rule_TARGETS)
    nomi_install_one("${rule_DESTINATION}" "$<TARGET_FILE_NAME:${target}>"
                     TARGETS "${target}" RUNTIME DESTINATION "${rule_DESTINATION}")
  endforeach()
  foreach(file IN LISTS rule_FILES)
    cmake_path(GET file FILENAME name)
    nomi_install_one("${rule_DESTINATION}" "${name}" FILES "${file}" DESTINATION "${rule_DESTINATION}")
  endforeach()
endfunction()

# Makefiles run the command in the folder that `cmake --build` is given, where the record stands.
# Ninja goes first to the folder of the configure, whose record it then reads, even from a copy.
add_custom_target(uninstall
                  COMMAND ${CMAKE_COMMAND} -Drecord=install_record.txt -P ${nomi_install_steps}
                  COMMENT "Removing what installs from this build folder put in place"
                  VERBATIM)

# An uninstall that takes back what installs from this build folder put in
# place, and nothing else: `cmake --build BUILD --target uninstall`.
#
# CMake's own install_manifest.txt cannot serve: every install rewrites it,
# the staged install by which cpack makes a package included, so it names the
# last install's files only, and it says nothing of the folders that an
# install made. Instead each install from this build folder adds to a record
# of its own, install_record.txt, which the packages' staged installs leave
# alone: the files it installed, and the folders that it made for them, which
# are the only folders the uninstall may remove.
#
# Included before the first install rule. Every rule is then written as
# nomi_install(...), which is install(...) after a rule that notes, as the
# install runs, which folders of its DESTINATION do not exist yet.

set(nomi_install_record ${CMAKE_BINARY_DIR}/install_record.txt)
set(nomi_install_steps ${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)

# cpack sets this in the install script when it runs it for a staged install.
list(APPEND CPACK_CUSTOM_INSTALL_VARIABLES nomi_staged=ON)

# The install's first rule brings the steps that note the folders and write the record.
install(CODE "include([==[${nomi_install_steps}]==])")

# nomi_install(...) is install(...) with the folders of each DESTINATION noted first.
function(nomi_install)
  set(is_destination FALSE)
  foreach(argument IN LISTS ARGN)
    if(is_destination)
      install(CODE "nomi_note_folders([==[${argument}]==])")
    endif()
    string(COMPARE EQUAL "${argument}" DESTINATION is_destination)
  endforeach()
  install(${ARGN})
endfunction()

# The install's last rule, placed after every other of the top folder, adds
# to the record what this install put in place.
function(nomi_install_last_rule)
  install(CODE "nomi_write_record([==[${nomi_install_record}]==])")
endfunction()
cmake_language(DEFER CALL nomi_install_last_rule)

add_custom_target(uninstall
                  COMMAND ${CMAKE_COMMAND} -Drecord=${nomi_install_record} -P ${nomi_install_steps}
                  COMMENT "Removing what installs from ${CMAKE_BINARY_DIR} put in place"
                  VERBATIM)

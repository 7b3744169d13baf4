# What an install holds beside the program, and the packages cpack makes of
# it: a Debian package from a native build, a ZIP from the Windows one.
include(GNUInstallDirs)

# The time of the source (cmake/source-time.cmake), which the packages
# record and the manual pages give as their date. Where there is none, the
# build takes the time of this configure, and says so: two builds then differ.
include(${CMAKE_CURRENT_LIST_DIR}/source-time.cmake)
string(TIMESTAMP now "%s" UTC)
nomi_source_time(${PROJECT_SOURCE_DIR} ${now} NOMI_SOURCE_TIME origin)
nomi_format_time(${NOMI_SOURCE_TIME} "%Y-%m-%d %H:%M:%S UTC" shown)
if(origin STREQUAL "none")
  message(WARNING "This source carries no time of its own: it is neither a release tarball nor a git clone, "
                  "and SOURCE_DATE_EPOCH is not set. The build records the time of this configure, ${shown}, "
                  "so another build of the same source gives other bytes.")
else()
  set(whence_SOURCE_DATE_EPOCH "SOURCE_DATE_EPOCH")
  set(whence_tarball "the release tarball's")
  set(whence_commit "the last commit's")
  message(STATUS "Source time: ${shown}, ${whence_${origin}}")
endif()
nomi_format_time(${NOMI_SOURCE_TIME} "%Y-%m-%d" NOMI_DATE)

# The manual pages, English and Italian, carry the project's version and the
# source's date. Linux's man reads them compressed; Windows has no man, so the
# ZIP has each rendered, in its form for Windows, as a text of its own.
if(WIN32)
  find_program(NOMI_GROFF groff)
  if(NOT NOMI_GROFF)
    message(FATAL_ERROR "groff, which renders the manual for the ZIP, is missing: "
                        "`bash .ci/install-packages groff-base` installs it.")
  endif()
endif()
set(nomi_manual_pages)
set(documents)
foreach(page IN ITEMS man1:nomi.1.in:MANUAL.txt it/man1:nomi.it.1.in:MANUALE.txt)
  string(REPLACE ":" ";" page ${page})
  list(GET page 0 section)
  list(GET page 1 source)
  list(GET page 2 text)
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/man/${section}/nomi.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${source} ${configured} @ONLY)
  list(APPEND nomi_manual_pages ${configured})
  if(WIN32)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/${text})
    add_custom_command(OUTPUT ${text}
                       COMMAND ${CMAKE_COMMAND} -Dgroff=${NOMI_GROFF} -Dpage=${configured} -Dtext=${text}
                               -P ${CMAKE_CURRENT_LIST_DIR}/render-manual.cmake
                       DEPENDS ${configured} ${CMAKE_CURRENT_LIST_DIR}/render-manual.cmake VERBATIM)
    nomi_install(FILES ${text} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    list(APPEND documents ${text})
  else()
    nomi_install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${section})
  endif()
endforeach()

if(WIN32)
  # The ZIP's README, in English and in Italian, speaks to someone who has
  # only the ZIP; they and the license have the CR LF line ends that Windows'
  # own editors expect. The Italian one, like the manuals, starts with a byte
  # order mark, so that its accented letters are read as UTF-8 on every Windows.
  configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  set(leggimi ${PROJECT_SOURCE_DIR}/docs/LEGGIMI-windows.txt.in)
  file(READ ${leggimi} text)
  string(ASCII 239 187 191 byte_order_mark)
  file(CONFIGURE OUTPUT LEGGIMI.txt CONTENT "${byte_order_mark}${text}" @ONLY NEWLINE_STYLE CRLF)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${leggimi})
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  nomi_install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LEGGIMI.txt
                     ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
               DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR ZIP)
else()
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${changelog} @ONLY)

  # Manual pages and changelog are installed compressed, as Debian's policy
  # wants; -n leaves the build time out, so that two builds give the same bytes.
  foreach(file IN LISTS nomi_manual_pages changelog)
    add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9 -n -k -f ${file} DEPENDS ${file})
    list(APPEND documents ${file}.gz)
  endforeach()

  # Every install has the license and the release notes, where Arch and
  # Fedora look for them. Debian's copyright and changelog, in the forms that
  # its policy wants, go into the Debian package alone, which cpack stages
  # with nomi_package set to its generator (cmake/cpack-project.cmake.in): a
  # distribution's own packaging brings its own.
  nomi_install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(CODE "
    if(nomi_package STREQUAL \"DEB\")
      set(folder [==[${CMAKE_INSTALL_DOCDIR}]==])
      cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\")
      file(INSTALL [==[${PROJECT_SOURCE_DIR}/cmake/debian/copyright]==] [==[${changelog}.gz]==] DESTINATION \"\${folder}\")
    endif()")
  set(CPACK_GENERATOR DEB)
endif()
add_custom_target(nomi_documents ALL DEPENDS ${documents})

set(CPACK_PACKAGE_CONTACT "nomi maintainers <maintainers@users.noreply.c-seed-18b2e8fc.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ordered list of names behind an Italian console menu")
set(CPACK_PACKAGE_DESCRIPTION
    "nomi keeps a list of names in memory, always in ascending byte order. A
numbered menu, in Italian, lets its user insert a name, delete one, print
the list, empty it, or end. Every run starts with an empty list.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Each package comes with a file of its SHA-256 checksum, and records the
# source's time (cmake/source-time.cmake) rather than the build's.
set(CPACK_PACKAGE_CHECKSUM SHA256)
# A package for another machine has the machine that the compiler names, and
# the libraries that the program needs are looked for where the linker found them.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE nomi_target OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(nomi_library_folders ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
endif()
# What cpack reads as it makes each package names the program's file, which
# a generator of several configurations (Ninja Multi-Config, Visual Studio,
# Xcode) builds in a folder of each. So there is one such file for each
# configuration, and cpack reads that of the one it packages: the one that
# `cpack -C CONFIG` names, in any case, or else the one that the install
# takes by default, the build type, or Release where there are several.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake.in cpack-project.cmake.in @ONLY)
file(GENERATE OUTPUT cpack-project-$<UPPER_CASE:$<CONFIG>>.cmake INPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack-project.cmake.in)
if(CMAKE_CONFIGURATION_TYPES)
  set(packaged Release)
else()
  set(packaged ${CMAKE_BUILD_TYPE})
endif()
file(CONFIGURE OUTPUT cpack-project.cmake @ONLY CONTENT [[
if(CPACK_BUILD_CONFIG)
  string(TOUPPER "${CPACK_BUILD_CONFIG}" nomi_packaged)
else()
  string(TOUPPER "@packaged@" nomi_packaged)
endif()
include("@CMAKE_CURRENT_BINARY_DIR@/cpack-project-${nomi_packaged}.cmake")
]])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-project.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)

# The source tarball of a release, made from a clone's last commit
# (cmake/source-tarball.cmake): `cmake --workflow --preset source`.
add_custom_target(dist
                  COMMAND ${CMAKE_COMMAND} -Dsource=${PROJECT_SOURCE_DIR} -Dversion=${PROJECT_VERSION}
                          -Dfolder=${NOMI_DIST_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/source-tarball.cmake
                  VERBATIM)

# The web page around nomi-pagina.js, made in build/web/pagina/: the page's
# modules from web/src/ bundled by esbuild into one classic script, since a
# browser refuses module scripts to a page opened from the disk; the page, its
# style and xterm.js's, and the program. Nothing in it comes from another
# site, so the folder works from the disk or from any static host. It is
# zipped as well, as a release's package, nomi-pagina-VERSION.zip in
# NOMI_DIST_DIR with the folder nomi-pagina-VERSION/ inside, and its
# checksum (cmake/pagina-zip.cmake).
#
# xterm.js and esbuild come from the npm registry, at the versions that
# web/package-lock.json pins, installed in build/web/npm/ and again only when
# that file changes. Their install scripts are left unrun: esbuild's would
# only put its binary in the place of its launcher, a Node script, which
# finds the binary anyway.
#
# A build for Node alone, or one made offline, can leave the page out with
# NOMI_WEB_PAGE off. Without Node.js or npm, the page is left out too, and
# so are its tests, which configure names among the tests left out
# (tests/CMakeLists.txt).
option(NOMI_WEB_PAGE "Build the web page around the program, with Node.js and npm from the npm registry" ON)
if(NOT NOMI_WEB_PAGE)
  message(STATUS "The web page is left out, as NOMI_WEB_PAGE is off: nomi.js alone is built")
  return()
endif()
find_program(NOMI_NODE node)
find_program(NOMI_NPM npm)
if(NOT NOMI_NODE OR NOT NOMI_NPM)
  message(STATUS "The web page is left out: it is built with Node.js and npm, which were not found "
                 "(Debian's packages nodejs and npm, or -DNOMI_NODE=... -DNOMI_NPM=... to name them)")
  return()
endif()

set(web_source ${PROJECT_SOURCE_DIR}/web)
set(npm_folder ${CMAKE_CURRENT_BINARY_DIR}/npm)
set(page_folder ${CMAKE_CURRENT_BINARY_DIR}/pagina)
set(npm_stamp ${npm_folder}/installed.stamp)

add_custom_command(
  OUTPUT ${npm_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_folder}
  COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/package.json ${web_source}/package-lock.json ${npm_folder}
  COMMAND ${CMAKE_COMMAND} -E chdir ${npm_folder} ${NOMI_NPM} ci --no-audit --no-fund --ignore-scripts
  COMMAND ${CMAKE_COMMAND} -E touch ${npm_stamp}
  DEPENDS ${web_source}/package.json ${web_source}/package-lock.json
  COMMENT "Installing xterm.js and esbuild from npm, as web/package-lock.json pins them"
  VERBATIM)

# esbuild finds the packages where npm put them, by NODE_PATH.
#
# The browsers of the last three years at least, which have every feature
# that the page uses (ResizeObserver, TextDecoder, ES2020): esbuild writes the
# script for them, and stops on anything it cannot write for them.
set(NOMI_PAGE_BROWSERS chrome100,edge100,firefox100,safari15.4
    CACHE STRING "The oldest browsers that the web page's script is written for, as esbuild's --target names them")
#
# The page shows the source of the list's operations beside their steps:
# src/lista.cpp, bundled as text as it is built, whose lines the steps name.
file(GLOB page_modules CONFIGURE_DEPENDS ${web_source}/src/*.js)
add_custom_command(
  OUTPUT ${page_folder}/pagina.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${npm_folder}/node_modules ${NOMI_NODE}
          ${npm_folder}/node_modules/esbuild/bin/esbuild ${web_source}/src/principale.js --bundle --format=iife
          --loader:.cpp=text --target=${NOMI_PAGE_BROWSERS} --minify --log-level=warning
          --outfile=${page_folder}/pagina.js
  DEPENDS ${npm_stamp} ${page_modules} ${PROJECT_SOURCE_DIR}/src/lista.cpp
  COMMENT "Bundling the web page's modules into pagina.js"
  VERBATIM)

set(page_files pagina.css xterm.css nomi-pagina.js)
list(TRANSFORM page_files PREPEND ${page_folder}/ OUTPUT_VARIABLE page_outputs)
add_custom_command(
  OUTPUT ${page_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${page_folder}
  COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/pagina.css
          ${npm_folder}/node_modules/@xterm/xterm/css/xterm.css $<TARGET_FILE:nomi-pagina> ${page_folder}
  DEPENDS ${npm_stamp} ${web_source}/pagina.css nomi-pagina
  COMMENT "Putting the web page together in pagina/"
  VERBATIM)

# The page's words are written into it (web/parole.js), so that a phone on a
# slow network shows them before the scripts have come.
add_custom_command(
  OUTPUT ${page_folder}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${page_folder}
  COMMAND ${NOMI_NODE} ${web_source}/parole.js ${web_source}/index.html ${page_folder}/index.html
  DEPENDS ${web_source}/parole.js ${web_source}/index.html ${web_source}/src/testi.js ${web_source}/package.json
  COMMENT "Writing the page's words into index.html"
  VERBATIM)
list(APPEND page_outputs ${page_folder}/index.html)

# Python, which Emscripten runs on, writes the ZIP.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(page_zip ${NOMI_DIST_DIR}/nomi-pagina-${PROJECT_VERSION}.zip)
add_custom_command(
  OUTPUT ${page_zip} ${page_zip}.sha256
  COMMAND ${CMAKE_COMMAND} -Dsource=${PROJECT_SOURCE_DIR} -Dfallback=${NOMI_SOURCE_TIME} -Dpython=${Python3_EXECUTABLE}
          -Dfolder=${page_folder} -Dzip=${page_zip} -P ${PROJECT_SOURCE_DIR}/cmake/pagina-zip.cmake
  DEPENDS ${page_folder}/pagina.js ${page_outputs} ${PROJECT_SOURCE_DIR}/cmake/pagina-zip.cmake
          ${PROJECT_SOURCE_DIR}/cmake/pagina-zip.py
  COMMENT "Zipping the web page into ${page_zip}"
  VERBATIM)

add_custom_target(pagina ALL DEPENDS ${page_zip})

# Zips the web page's folder as a release's package (cmake/pagina-zip.py),
# dated at the source's time as the other packages are
# (cmake/source-time.cmake), taken again here so that a commit made since the
# configure counts; its SHA-256 checksum goes beside it, in a file of the
# same name with .sha256 added, as sha256sum -c reads it.
#
#   cmake -Dsource=SOURCE -Dfallback=TIME -Dpython=PYTHON -Dfolder=PAGE -Dzip=FILE -P pagina-zip.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source-time.cmake)
nomi_source_time("${source}" "${fallback}" time origin)
cmake_path(GET zip PARENT_PATH packages)
file(MAKE_DIRECTORY "${packages}")
execute_process(COMMAND "${python}" -B ${CMAKE_CURRENT_LIST_DIR}/pagina-zip.py ${time} "${folder}" "${zip}"
                COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${zip}" checksum)
cmake_path(GET zip FILENAME name)
file(WRITE "${zip}.sha256" "${checksum}  ${name}\n")

# The builds for the web, with Emscripten: the program as nomi.js, which Node
# runs with standard input and output as on any system, and its twin
# nomi-pagina.js for the web page, whose terminal it reads and writes, and
# which hands the page the list to draw. Each carries its WebAssembly inside
# it, so that neither fetches a file of its own: a page opened from the disk
# may fetch nothing, and Node's fetch takes no file path.
#
# Memory grows as the program asks for it up to a ceiling, where an
# allocation fails as it would on any system, and the program tells of it and
# ends with status 1, rather than abort. C++ exceptions are off in Emscripten
# unless asked for; with them off, a failed allocation would abort. Debug
# information, which no browser or Node reads, is left out of the files.
set(NOMI_WEB_MEMORY 268435456 CACHE STRING "The most memory, in bytes, that the web builds of the program may grow to")
set(web_options -fexceptions -g0 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
                -sMAXIMUM_MEMORY=${NOMI_WEB_MEMORY} -sABORTING_MALLOC=0)

# Node's own descriptors, byte for byte: Emscripten's default standard input
# decodes what it reads as UTF-8.
set(node_options -sENVIRONMENT=node -sNODERAWFS=1)
target_link_options(nomi PRIVATE ${web_options} ${node_options})

# The page's twin waits for the user's typing without holding the page up:
# Asyncify lets the program's read await a promise and resume where it
# stopped. A worker blocked on shared memory would need cross-origin
# isolation headers, which a page opened from the disk or a plain static host
# does not send. The page makes a new instance, with an empty list, for each
# run, through the function CreaNomi. Its platform is src/pagina.cpp, whose
# main runs the program's own under another name, then forces the end; and
# its list tells the page each step of its operations (src/passi.h), unless
# NOMI_PAGE_STEPS is off, as the benchmark builds it to weigh what they cost.
option(NOMI_PAGE_STEPS "Tell the web page each step of the list's operations" ON)
add_library(menu-pagina OBJECT src/menu.cpp)
target_compile_definitions(menu-pagina PRIVATE main=nomi_main)
target_link_libraries(menu-pagina PRIVATE console)
add_library(lista-pagina OBJECT src/lista.cpp)
target_link_libraries(lista-pagina PRIVATE console)
if(NOMI_PAGE_STEPS)
  target_compile_definitions(lista-pagina PRIVATE NOMI_PASSI)
endif()
add_executable(nomi-pagina $<TARGET_OBJECTS:menu-pagina> $<TARGET_OBJECTS:lista-pagina> src/pagina.cpp)
# The page's side of the steps is there either way; the list tells it none without them.
target_compile_definitions(nomi-pagina PRIVATE NOMI_PASSI)
target_link_libraries(nomi-pagina PRIVATE console)
target_link_options(nomi-pagina PRIVATE ${web_options} -sENVIRONMENT=web -sASYNCIFY=1 -sMODULARIZE=1
                    -sEXPORT_NAME=CreaNomi)

# The web page around the program, built with npm and esbuild.
include(${CMAKE_CURRENT_LIST_DIR}/pagina.cmake)

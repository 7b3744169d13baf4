# Cross build for 64-bit Windows with MinGW-w64, run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers of the POSIX thread model, whose C++ library has the std::mutex
# that GoogleTest needs; C as well as C++, since GoogleTest's build asks for both.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

# Programs come from the host; headers and libraries only from the target's tree.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ run time goes into nomi.exe, so that it runs on a Windows that lacks it, and the
# linker leaves the time of the build out of its header, so that two builds give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The tests run the program under Wine; Debian's wine64 package keeps the loader out of PATH.
# A build that only makes the ZIP needs no Wine: without it, the tests are left out.
find_program(NOMI_WINE64 NAMES wine64 PATHS /usr/lib/wine)
if(NOMI_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine ${NOMI_WINE64})
endif()
set(NOMI_EMULATOR_PACKAGES wine64)  # what brings the emulator, named when the tests are left out

# Cross build for Linux on another machine with Debian's cross compilers, run
# under qemu-user. NOMI_TRIPLET names the machine as GNU does (aarch64-linux-gnu,
# arm-linux-gnueabihf, i686-linux-gnu, s390x-linux-gnu): the compilers carry it
# in their names, and the target's libraries live in /usr/NOMI_TRIPLET.
if(NOT NOMI_TRIPLET)
  message(FATAL_ERROR "NOMI_TRIPLET names the machine to build for, such as aarch64-linux-gnu")
endif()
# The checks that configure compiles are made with this file again, and need the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NOMI_TRIPLET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${NOMI_TRIPLET})

# C as well as C++, since GoogleTest's build asks for both.
set(CMAKE_C_COMPILER ${NOMI_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NOMI_TRIPLET}-g++)

# Programs come from the host; headers and libraries only from the target's tree.
set(CMAKE_FIND_ROOT_PATH /usr/${NOMI_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu names the 32-bit x86 machine i386 whichever model the compiler targets.
# -L makes the target's tree the root in which the program's loader is found;
# the loader then looks in the tree's libraries before the system's ld.so.cache,
# which names the system's own 32-bit x86 libraries where Debian's multilib
# packages are installed: a C library from another build than the loader's.
string(REGEX REPLACE "^i.86$" "i386" nomi_qemu_machine ${CMAKE_SYSTEM_PROCESSOR})
find_program(NOMI_QEMU qemu-${nomi_qemu_machine}-static qemu-${nomi_qemu_machine} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NOMI_QEMU} -L /usr/${NOMI_TRIPLET} -E LD_LIBRARY_PATH=/usr/${NOMI_TRIPLET}/lib)

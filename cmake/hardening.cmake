# Hardening, as the distributions build their programs and as the OpenSSF's
# Compiler Options Hardening Guide for C and C++ recommends, for each compiler
# and C++ library that the program is built with. It holds for every build,
# the program's and its tests', so that the tests run the code that users get;
# the sanitizer and fuzz builds leave out the fortified calls, whose checks
# the sanitizers make their own way.
option(NOMI_HARDEN "Compile and link with the hardening options" ON)
if(NOT NOMI_HARDEN OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# A position-independent executable, so that its address is random at each run.
if(NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# A canary in every function with an array or an address taken, probes of the
# stack as it grows past a page, and on x86 the marks of indirect branches'
# targets and of returns. Windows probes every large frame already (__chkstk),
# and MinGW's GCC 12 fails on the option with an internal error.
add_compile_options(-fstack-protector-strong)
if(NOT WIN32)
  add_compile_options(-fstack-clash-protection)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  add_compile_options(-fcf-protection=full)
endif()

# The C library's checked forms of memcpy and its kin, at level 3 where the
# compiler can tell an object's size at run time (GCC 12, clang 9 and later;
# older ones fall back to 2). They need the optimiser, so a Debug build goes
# without them, and so do the sanitizer and fuzz builds.
if(NOT NOMI_SANITIZE AND NOT NOMI_FUZZ)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()

# The C++ library's own checks of bounds and preconditions, which cost a
# comparison where they stand: libstdc++'s assertions, or libc++'s, by the
# name that its version knows them by.
include(CheckCXXSourceCompiles)
function(nomi_libcxx_at_least version result)
  check_cxx_source_compiles("#include <cstddef>
    #if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION < ${version}
    #error
    #endif
    int main() { return 0; }" ${result})
endfunction()
nomi_libcxx_at_least(1 NOMI_LIBCXX)
if(NOT NOMI_LIBCXX)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
else()
  nomi_libcxx_at_least(18000 NOMI_LIBCXX_18)
  nomi_libcxx_at_least(15000 NOMI_LIBCXX_15)
  if(NOMI_LIBCXX_18)
    add_compile_definitions(_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_FAST)
  elseif(NOMI_LIBCXX_15)
    add_compile_definitions(_LIBCPP_ENABLE_ASSERTIONS=1)
  else()
    add_compile_definitions(_LIBCPP_DEBUG=0)
  endif()
endif()

# ELF: relocations read-only once resolved, all of them resolved at start,
# and a stack that cannot run code. Windows: a random base, high-entropy
# addresses, and data that cannot run as code.
if(WIN32)
  add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
  # MinGW's checks of the canary and of fortified calls live in libssp, which
  # the compiler links when it sees the option at link time too.
  add_link_options(-fstack-protector-strong)
else()
  add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
endif()

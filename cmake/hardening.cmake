# Hardening, as the distributions build their programs and as the OpenSSF's
# Compiler Options Hardening Guide for C and C++ recommends. It holds for every
# build, the program's and its tests', so that the tests run the code that
# users get; the sanitizer and fuzz builds leave out the fortified calls, whose
# checks the sanitizers make their own way. Each option is kept where the
# toolchain takes it (cmake/checked-options.cmake), and configure names those
# that it left out.
option(NOMI_HARDEN "Compile and link with the hardening options" ON)
if(NOT NOMI_HARDEN)
  return()
endif()

# A position-independent executable, so that its address is random at each run,
# or where there is none, as for Windows, an image that asks for a random base,
# with high entropy. CMake tells which options make one, if any; where there are
# none, its warning is kept quiet here, as the message names what was left out.
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  nomi_link_option(LINKER:--dynamicbase SHOWN "-pie or --dynamicbase")
  if(nomi_kept)
    nomi_link_option(LINKER:--high-entropy-va)
  endif()
endif()

# A canary in every function with an array or an address taken. MinGW checks
# it in libssp, which its compiler links only when it sees the option at link
# time too; Emscripten takes the option and has no guard to link, which only a
# function with an array shows.
nomi_compile_option(-fstack-protector-strong PROGRAM [=[
  #include <cstring>
  int main(int argc, char** argv) {
      char copia[8];
      std::strncpy(copia, argv[0], sizeof copia);
      return copia[argc % 8];
  }]=])
if(nomi_kept)
  nomi_link_option(-fstack-protector-strong)
endif()

# Probes of the stack as it grows past a page. MinGW's GCC 12 takes the option,
# then fails with an internal error on a function that never returns and has a
# frame of its own with no register saved, which it probes with a push and a
# pop that Windows' unwind tables cannot describe: GoogleTest has such
# functions, split by the optimiser from those that assert. Windows probes every
# large frame itself (__chkstk).
nomi_compile_option(-fstack-clash-protection PROGRAM [=[
  #include <cstdlib>
  [[noreturn]] void Ferma(int quale) {
      volatile char traccia[32];
      traccia[quale % 32] = 1;
      std::abort();
  }
  int main(int argc, char**) {
      if (argc > 1) Ferma(argc);
      return 0;
  }]=])

# On x86, the marks of indirect branches' targets and of returns.
nomi_compile_option(-fcf-protection=full)

# The C library's checked forms of memcpy and its kin, at level 3 where the
# compiler can tell an object's size at run time (GCC 12, clang 9 and later;
# older ones fall back to 2). They need the optimiser, so a Debug build goes
# without them, and so do the sanitizer and fuzz builds; a build of type None,
# as Debian's and Arch's packaging make, keeps the level of their flags. The
# program copies into an array a count that the compiler cannot know, which
# calls the checked memcpy; it has to compile as the optimised build compiles,
# without a warning about the level, and link with the link options kept so
# far, as MinGW's checked calls are in libssp.
if(NOT NOMI_SANITIZE AND NOT NOMI_FUZZ)
  set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_RELEASE} -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
  get_directory_property(CMAKE_REQUIRED_LINK_OPTIONS LINK_OPTIONS)
  check_cxx_source_compiles([[
    #include <cstring>
    int main(int argc, char** argv) {
        char copia[8];
        std::memcpy(copia, argv[0], static_cast<unsigned>(argc));
        return copia[0];
    }]] NOMI_FORTIFIES FAIL_REGEX "warning:.*_FORTIFY_SOURCE")
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOMI_FORTIFIES)
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
  else()
    # Flags that set a level of their own in a form that the command line's
    # -U cannot undo (Arch's -Wp,-D_FORTIFY_SOURCE=2) make level 3 a warning:
    # there the caller's level stands, and configure says so.
    set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_RELEASE}")
    check_cxx_source_compiles([[
      #ifndef _FORTIFY_SOURCE
      #error the flags set no level
      #endif
      int main() { return 0; }]] NOMI_FLAGS_FORTIFY)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOMI_FLAGS_FORTIFY)
      message(STATUS "_FORTIFY_SOURCE stays at the level that the compile flags set: "
                     "-D_FORTIFY_SOURCE=3 would only redefine it, with a warning")
    else()
      nomi_option_refused(-D_FORTIFY_SOURCE=3)
    endif()
  endif()
endif()

# The C++ library's own checks of bounds and preconditions, which cost a
# comparison where they stand, turned on by the name that the library's headers
# know: libc++ from 18 declares its hardening modes, 15 to 17 the default of
# their assertions, and 14 and older the level of their debug mode; libstdc++
# declares its own name. Each is tried in turn, on a program that has to
# build, and link, with the checks on.
set(library_checks
    _LIBCPP_HARDENING_MODE_FAST:_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_FAST
    _LIBCPP_ENABLE_ASSERTIONS_DEFAULT:_LIBCPP_ENABLE_ASSERTIONS=1
    _LIBCPP_DEBUG_LEVEL:_LIBCPP_DEBUG=0
    __GLIBCXX__:_GLIBCXX_ASSERTIONS)
set(shown)
foreach(check IN LISTS library_checks)
  string(REPLACE ":" ";" check ${check})
  list(GET check 0 declared)
  list(GET check 1 definition)
  list(APPEND shown -D${definition})
  set(CMAKE_REQUIRED_DEFINITIONS -D${definition})
  check_cxx_source_compiles("
    #include <string>
    #ifndef ${declared}
    #error the library does not declare ${declared}
    #endif
    int main(int argc, char**) {
        const std::string nome(static_cast<unsigned>(argc), 'n');
        return nome[0];
    }" NOMI_LIBRARY_DECLARES_${declared})
  unset(CMAKE_REQUIRED_DEFINITIONS)
  if(NOMI_LIBRARY_DECLARES_${declared})
    add_compile_definitions(${definition})
    break()
  endif()
endforeach()
if(NOT NOMI_LIBRARY_DECLARES_${declared})
  list(JOIN shown " or " shown)
  nomi_option_refused("${shown}")
endif()

# Relocations read-only once resolved, every symbol bound at start, and a stack
# that cannot run code, as ELF linkers spell them, then Apple's and Windows'
# where they have their own. Apple's linker refuses -z, and has no option for
# read-only relocations; Windows binds every import at load.
nomi_link_option(LINKER:-z,relro)
nomi_link_option(LINKER:-z,now LINKER:-bind_at_load)
nomi_link_option(LINKER:-z,noexecstack LINKER:--nxcompat)

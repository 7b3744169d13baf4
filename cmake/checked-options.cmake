# Compile and link options that the build uses where the toolchain takes them. Each one is
# tried at configure: the toolchain that takes it builds with it, and one that refuses it, or
# cannot build with it, builds without it. Configure then names, in one message, the options
# that it left out (nomi_name_left_out_options). A toolchain is never judged by its name or
# version: Apple's compiler is a clang, yet its linker refuses what GNU's takes.
include(CMakeCheckCompilerFlagCommonPatterns)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# Notes an option left out, as the message names it.
function(nomi_option_refused shown)
  set_property(GLOBAL APPEND PROPERTY nomi_options_left_out "${shown}")
endfunction()

# nomi_compile_option(OPTION [PROGRAM SOURCE] [ONLY_WHERE_TAKEN]) adds OPTION to every
# compilation where the compiler takes it without a word and, when SOURCE is given, also builds
# SOURCE with it as the optimised build compiles: an option that the compiler takes on a trivial
# program may still fail it on the code that the option exists for. An option marked
# ONLY_WHERE_TAKEN is for the compilers that know it, and is named only in configure's verbose
# output when left out: the others need no such option. Returns in nomi_kept whether it was kept.
function(nomi_compile_option option)
  cmake_parse_arguments(PARSE_ARGV 1 check "ONLY_WHERE_TAKEN" "PROGRAM" "")
  string(MAKE_C_IDENTIFIER "NOMI_COMPILES_${option}" taken)
  # An option that the compiler says it did not use is not taken either: Emscripten's clang
  # compiles with -fstack-clash-protection, and warns that it did nothing with it.
  check_compiler_flag_common_patterns(refusals)
  set(CMAKE_REQUIRED_FLAGS ${option})
  check_cxx_source_compiles("int main() { return 0; }" ${taken} ${refusals}
                            FAIL_REGEX "argument unused during compilation")
  set(kept ${${taken}})
  if(kept AND DEFINED check_PROGRAM)
    set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_RELEASE}")
    set(CMAKE_REQUIRED_DEFINITIONS ${option})
    # and links it so, as MinGW links its canary's checks only when the link sees the option
    set(CMAKE_REQUIRED_LINK_OPTIONS ${option})
    check_cxx_source_compiles("${check_PROGRAM}" ${taken}_PROGRAM)
    set(kept ${${taken}_PROGRAM})
  endif()
  if(kept)
    add_compile_options(${option})
    set(nomi_kept TRUE PARENT_SCOPE)
  elseif(check_ONLY_WHERE_TAKEN)
    set_property(GLOBAL APPEND PROPERTY nomi_options_not_taken ${option})
    set(nomi_kept FALSE PARENT_SCOPE)
  else()
    nomi_option_refused(${option})
    set(nomi_kept FALSE PARENT_SCOPE)
  endif()
endfunction()

# nomi_link_option(OPTION... [SHOWN TEXT]) adds to every link the first OPTION that the linker
# takes: the same protection as each linker spells it. Where it takes none, the message names
# TEXT, or else the options as the linker would have seen them (LINKER:-z,now is -z now).
# Returns in nomi_kept whether one was kept.
function(nomi_link_option)
  cmake_parse_arguments(PARSE_ARGV 0 link "" "SHOWN" "")
  foreach(option IN LISTS link_UNPARSED_ARGUMENTS)
    string(MAKE_C_IDENTIFIER "NOMI_LINKS_${option}" taken)
    check_linker_flag(CXX ${option} ${taken})
    if(${taken})
      add_link_options(${option})
      set(nomi_kept TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(NOT DEFINED link_SHOWN)
    set(link_SHOWN ${link_UNPARSED_ARGUMENTS})
    list(TRANSFORM link_SHOWN REPLACE "^LINKER:" "")
    list(TRANSFORM link_SHOWN REPLACE "," " ")
    list(JOIN link_SHOWN " or " link_SHOWN)
  endif()
  nomi_option_refused("${link_SHOWN}")
  set(nomi_kept FALSE PARENT_SCOPE)
endfunction()

# The one message about the options left out, if any was, and the quiet one about those that
# only some compilers take.
function(nomi_name_left_out_options)
  get_property(left_out GLOBAL PROPERTY nomi_options_left_out)
  if(left_out)
    list(JOIN left_out "; " left_out)
    message(STATUS "Options left out, which this toolchain refuses or fails with: ${left_out}")
  endif()
  get_property(not_taken GLOBAL PROPERTY nomi_options_not_taken)
  if(not_taken)
    list(JOIN not_taken "; " not_taken)
    message(VERBOSE "Options left out, which only other compilers take: ${not_taken}")
  endif()
endfunction()

# xsimd (header-only) and the instruction-set targets of the vector kernels,
# read from their one list, engine/simd_targets.h. A kernel family has one
# file a target, named <family>_<target>.cpp; voral_simd_family() lists them
# and voral_instruction_set_flags() gives each the flags of its target where
# the target exists (its architecture, and not excluded for MinGW-w64). The
# files guard their own bodies, so where a target does not exist they
# compile to an empty variant.

find_path(VORAL_XSIMD_INCLUDE_DIR xsimd/xsimd.hpp DOC "Folder holding xsimd/xsimd.hpp")
if(NOT VORAL_XSIMD_INCLUDE_DIR)
  message(FATAL_ERROR "xsimd not found (Debian: libxsimd-dev); set VORAL_XSIMD_INCLUDE_DIR")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/XsimdVersion.cmake)
voral_check_xsimd_version(${VORAL_XSIMD_INCLUDE_DIR})
message(STATUS "xsimd ${VORAL_XSIMD_VERSION} in ${VORAL_XSIMD_INCLUDE_DIR}")
set(VORAL_XSIMD_VERSION_FOUND ${VORAL_XSIMD_VERSION} CACHE INTERNAL "xsimd's release (MAJOR.MINOR)")
add_library(voral_xsimd INTERFACE)
target_include_directories(voral_xsimd SYSTEM INTERFACE ${VORAL_XSIMD_INCLUDE_DIR})
# The release read here, which the compiled headers must be (another xsimd
# earlier on the include path would otherwise go unnoticed).
string(REPLACE "." ";" _xsimd_parts ${VORAL_XSIMD_VERSION})
list(GET _xsimd_parts 0 _xsimd_major)
list(GET _xsimd_parts 1 _xsimd_minor)
math(EXPR _xsimd_number "${_xsimd_major} * 100 + ${_xsimd_minor}")
target_compile_definitions(voral_xsimd INTERFACE VORAL_XSIMD_CONFIGURED_VERSION=${_xsimd_number})

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
  set(VORAL_ARCH x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(VORAL_ARCH aarch64)
else()
  set(VORAL_ARCH other)
endif()
if(VORAL_ARCH STREQUAL "x86_64")
  set(VORAL_X86_64 ON)
else()
  set(VORAL_X86_64 OFF)
endif()

# The list: one entry a line, X(ctx, name, arch, "gcc flags", "msvc flags", "features", mingw).
set(_voral_targets_header ${CMAKE_CURRENT_LIST_DIR}/../engine/simd_targets.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_voral_targets_header})
set(_voral_entry
    "X\\(ctx, *([a-z0-9_]+), *([a-z0-9_]+), *\"([^\"]*)\", *\"([^\"]*)\", *\"([^\"]*)\", *(yes|no)\\)")
file(READ ${_voral_targets_header} _voral_text)
string(REGEX MATCHALL "${_voral_entry}" _voral_lines "${_voral_text}")
set(VORAL_SIMD_TARGETS)
# The targets this build compiles with flags of their own (not the baseline).
set(VORAL_SIMD_FLAGGED_TARGETS)
foreach(line IN LISTS _voral_lines)
  string(REGEX MATCH "${_voral_entry}" _ "${line}")
  set(name ${CMAKE_MATCH_1})
  list(APPEND VORAL_SIMD_TARGETS ${name})
  set(VORAL_SIMD_${name}_ARCH ${CMAKE_MATCH_2})
  if(MSVC)
    set(flags "${CMAKE_MATCH_4}")
  else()
    set(flags "${CMAKE_MATCH_3}")
  endif()
  separate_arguments(flags NATIVE_COMMAND "${flags}")
  set(VORAL_SIMD_${name}_FLAGS ${flags})
  set(VORAL_SIMD_${name}_FEATURES "${CMAKE_MATCH_5}")
  if(CMAKE_MATCH_2 STREQUAL VORAL_ARCH AND NOT (MINGW AND CMAKE_MATCH_6 STREQUAL "no"))
    set(VORAL_SIMD_${name}_BUILT ON)
    if(flags)
      list(APPEND VORAL_SIMD_FLAGGED_TARGETS ${name})
    endif()
  else()
    set(VORAL_SIMD_${name}_BUILT OFF)
  endif()
endforeach()
if(NOT VORAL_SIMD_TARGETS)
  message(FATAL_ERROR "no instruction-set target read from ${_voral_targets_header}")
endif()

# voral_simd_family(VAR PREFIX): VAR = PREFIX_<target>.cpp for every target.
function(voral_simd_family var prefix)
  set(files)
  foreach(name IN LISTS VORAL_SIMD_TARGETS)
    list(APPEND files ${prefix}_${name}.cpp)
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# Gives every <family>_<target>.cpp among the sources its target's flags.
function(voral_instruction_set_flags)
  foreach(source IN LISTS ARGN)
    foreach(name IN LISTS VORAL_SIMD_FLAGGED_TARGETS)
      if(source MATCHES "_${name}\\.cpp$")
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${VORAL_SIMD_${name}_FLAGS})
      endif()
    endforeach()
  endforeach()
endfunction()

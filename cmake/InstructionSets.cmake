# xsimd (header-only) and the compile flags of the per-instruction-set
# kernel files: a source named *_avx2.cpp is compiled for AVX2 and one named
# *_avx512.cpp for AVX-512, on x86-64 only; the files guard their own bodies,
# so on other targets they compile to nothing.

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

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VORAL_X86_64 ON)
else()
  set(VORAL_X86_64 OFF)
endif()

if(MSVC)
  set(VORAL_AVX2_FLAGS /arch:AVX2)
  set(VORAL_AVX512_FLAGS /arch:AVX512)
else()
  set(VORAL_AVX2_FLAGS -mavx2)
  set(VORAL_AVX512_FLAGS -mavx512f -mavx512cd -mavx512dq -mavx512bw -mavx512vl)
endif()

# Gives every *_avx2.cpp and *_avx512.cpp among the sources its flags.
function(voral_instruction_set_flags)
  foreach(source IN LISTS ARGN)
    if(NOT VORAL_X86_64)
      continue()
    endif()
    if(source MATCHES "_avx2\\.cpp$")
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${VORAL_AVX2_FLAGS})
    elseif(source MATCHES "_avx512\\.cpp$")
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${VORAL_AVX512_FLAGS})
    endif()
  endforeach()
endfunction()

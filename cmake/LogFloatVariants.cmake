# voral_log_float_variants: the vector logFloat instantiated once per
# instruction set, each file compiled for its set (sse2 is the x86-64 baseline;
# avx2 without FMA; neon64 is the aarch64 baseline). A variant whose flags the
# compiler lacks, or that belongs to another processor family, is left out.
include(CheckCXXCompilerFlag)
find_path(VORAL_XSIMD_INCLUDE xsimd/xsimd.hpp REQUIRED)

set(_logf_dir ${CMAKE_SOURCE_DIR}/tests/log_float)
set(_logf_sources ${_logf_dir}/log_float_variants.cpp)
set(_logf_definitions)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND _logf_sources ${_logf_dir}/log_float_sse2.cpp)
  list(APPEND _logf_definitions VORAL_LOGF_SSE2)
  check_cxx_compiler_flag(-mavx2 VORAL_HAS_MAVX2)
  if(VORAL_HAS_MAVX2)
    list(APPEND _logf_sources ${_logf_dir}/log_float_avx2.cpp)
    list(APPEND _logf_definitions VORAL_LOGF_AVX2)
    set_source_files_properties(${_logf_dir}/log_float_avx2.cpp PROPERTIES COMPILE_OPTIONS
                                "-mavx2;-Wno-psabi")
  endif()
  set(_avx512_flags -mavx512f -mavx512cd -mavx512dq -mavx512bw -mavx512vl)
  string(REPLACE ";" " " _avx512_flag_string "${_avx512_flags}")
  check_cxx_compiler_flag("${_avx512_flag_string}" VORAL_HAS_MAVX512BW)
  if(VORAL_HAS_MAVX512BW)
    list(APPEND _logf_sources ${_logf_dir}/log_float_avx512bw.cpp)
    list(APPEND _logf_definitions VORAL_LOGF_AVX512BW)
    # GCC 12's avx512fintrin.h initialises its undefined vectors from themselves,
    # which its own -Wuninitialized then reports (fixed in GCC 13).
    set_source_files_properties(${_logf_dir}/log_float_avx512bw.cpp PROPERTIES COMPILE_OPTIONS
                                "${_avx512_flags};-Wno-psabi;-Wno-uninitialized")
  endif()
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  list(APPEND _logf_sources ${_logf_dir}/log_float_neon64.cpp)
  list(APPEND _logf_definitions VORAL_LOGF_NEON64)
endif()

add_library(voral_log_float_variants STATIC ${_logf_sources})
target_include_directories(voral_log_float_variants PUBLIC ${CMAKE_SOURCE_DIR}
                           ${VORAL_XSIMD_INCLUDE})
target_compile_definitions(voral_log_float_variants PRIVATE ${_logf_definitions})
target_link_libraries(voral_log_float_variants PUBLIC voral_engine)

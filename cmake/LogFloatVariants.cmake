# voral_log_float_variants: the vector logFloat instantiated once per
# instruction set for its tests, checks and benchmarks, each file compiled
# for its set by the same suffix rule as the kernels (sse2 is the x86-64
# baseline; avx2 without FMA; neon64 is the aarch64 baseline).
set(_logf_dir ${CMAKE_SOURCE_DIR}/tests/log_float)
set(_logf_sources ${_logf_dir}/log_float_variants.cpp)
set(_logf_definitions)

if(VORAL_X86_64)
  list(APPEND _logf_sources ${_logf_dir}/log_float_sse2.cpp ${_logf_dir}/log_float_avx2.cpp
       ${_logf_dir}/log_float_avx512.cpp)
  list(APPEND _logf_definitions VORAL_LOGF_SSE2 VORAL_LOGF_AVX2 VORAL_LOGF_AVX512BW)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The batches these files pass between functions change GCC's calling
    # convention notes, and GCC 12's avx512fintrin.h initialises its
    # undefined vectors from themselves, which its own -Wuninitialized then
    # reports (fixed in GCC 13).
    set_property(SOURCE ${_logf_dir}/log_float_avx2.cpp APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)
    set_property(SOURCE ${_logf_dir}/log_float_avx512.cpp APPEND PROPERTY COMPILE_OPTIONS
                 -Wno-psabi -Wno-uninitialized)
  endif()
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  list(APPEND _logf_sources ${_logf_dir}/log_float_neon64.cpp)
  list(APPEND _logf_definitions VORAL_LOGF_NEON64)
endif()
voral_instruction_set_flags(${_logf_sources})

add_library(voral_log_float_variants STATIC ${_logf_sources})
target_include_directories(voral_log_float_variants PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(voral_log_float_variants PRIVATE ${_logf_definitions})
target_link_libraries(voral_log_float_variants PUBLIC voral_engine voral_xsimd)

# voral_log_float_variants: the vector logFloat as a kernel family of the
# tests, checks and benchmarks, one file a target like every family.
voral_simd_family(_logf_sources ${CMAKE_SOURCE_DIR}/tests/log_float/log_float)
list(APPEND _logf_sources ${CMAKE_SOURCE_DIR}/tests/log_float/log_float_variants.cpp)
voral_instruction_set_flags(${_logf_sources})

add_library(voral_log_float_variants STATIC ${_logf_sources})
target_include_directories(voral_log_float_variants PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(voral_log_float_variants PUBLIC voral_engine voral_xsimd)

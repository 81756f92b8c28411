# The xsimd releases the kernels are written for (engine/xsimd_compat.h):
# 8.1 up to the last 14.x. voral_check_xsimd_version(DIR) reads the version
# from DIR/xsimd/config/xsimd_config.hpp into VORAL_XSIMD_VERSION
# (MAJOR.MINOR) and stops with the version found, the range and where to
# get a release when it lies outside.
#
# Also a script, for checking a folder without configuring a build:
#   cmake -DXSIMD_INCLUDE_DIR=/usr/include -P cmake/XsimdVersion.cmake

set(VORAL_XSIMD_OLDEST 8.1)
set(VORAL_XSIMD_NEWEST_MAJOR 14)

function(voral_check_xsimd_version dir)
  set(config ${dir}/xsimd/config/xsimd_config.hpp)
  set(where "take a release from https://github.com/xtensor-stack/xsimd/releases (its include/ \
folder) or a distribution's package (Debian and Ubuntu: libxsimd-dev; on Debian, \
scripts/fetch_xsimd.sh trixie or sid fetches a newer one without installing it), \
and set VORAL_XSIMD_INCLUDE_DIR to the folder holding xsimd/")
  if(NOT EXISTS ${config})
    message(FATAL_ERROR "no xsimd/config/xsimd_config.hpp in ${dir}, so its xsimd release is "
                        "unknown: the supported releases are ${VORAL_XSIMD_OLDEST} to "
                        "${VORAL_XSIMD_NEWEST_MAJOR}.x; ${where}")
  endif()
  file(STRINGS ${config} lines REGEX "^#define XSIMD_VERSION_(MAJOR|MINOR)[ \t]+[0-9]+")
  set(major)
  set(minor)
  foreach(line IN LISTS lines)
    if(line MATCHES "MAJOR[ \t]+([0-9]+)")
      set(major ${CMAKE_MATCH_1})
    elseif(line MATCHES "MINOR[ \t]+([0-9]+)")
      set(minor ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if("${major}" STREQUAL "" OR "${minor}" STREQUAL "")
    message(FATAL_ERROR "no xsimd version in ${config} (no XSIMD_VERSION_MAJOR and _MINOR): "
                        "the supported releases are ${VORAL_XSIMD_OLDEST} to "
                        "${VORAL_XSIMD_NEWEST_MAJOR}.x; ${where}")
  endif()
  set(version ${major}.${minor})
  if(version VERSION_LESS VORAL_XSIMD_OLDEST OR major GREATER VORAL_XSIMD_NEWEST_MAJOR)
    message(FATAL_ERROR "xsimd ${version} (${dir}) is outside the supported releases "
                        "${VORAL_XSIMD_OLDEST} to ${VORAL_XSIMD_NEWEST_MAJOR}.x; ${where}")
  endif()
  set(VORAL_XSIMD_VERSION ${version} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED XSIMD_INCLUDE_DIR)
    message(FATAL_ERROR "usage: cmake -DXSIMD_INCLUDE_DIR=FOLDER -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  voral_check_xsimd_version(${XSIMD_INCLUDE_DIR})
  message(STATUS "xsimd ${VORAL_XSIMD_VERSION} (${XSIMD_INCLUDE_DIR}): supported")
endif()

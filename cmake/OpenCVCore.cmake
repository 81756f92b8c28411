# Finds OpenCV's core module and provides the target voral_opencv_core.
#
# With VORAL_OPENCV_CORE_DIR set, the self-contained core that
# scripts/build_opencv_core.cmake installed into that folder is linked: its
# archive and what its own CMake config says it needs, nothing of the
# system's OpenCV. With OpenCV_DIR set (a full OpenCV install with its CMake config) that
# config is used. Otherwise the headers are looked up in the opencv4 folder of
# the include path and the library beside them, as Debian's
# libopencv-core-dev ships it (no CMake config). By default the static
# archive is linked, with the shared libraries it needs; VORAL_OPENCV_SHARED
# links libopencv_core.so instead.

add_library(voral_opencv_core INTERFACE)

set(VORAL_OPENCV_CORE_DIR "" CACHE PATH
    "Folder of a core installed by scripts/build_opencv_core.cmake (empty: the system's OpenCV)")
if(VORAL_OPENCV_CORE_DIR)
  if(NOT EXISTS "${VORAL_OPENCV_CORE_DIR}/lib/cmake/opencv4/OpenCVConfig.cmake")
    message(FATAL_ERROR "VORAL_OPENCV_CORE_DIR: no core installed in '${VORAL_OPENCV_CORE_DIR}' "
                        "(cmake -DPREFIX=<folder> -P scripts/build_opencv_core.cmake installs one)")
  endif()
  if(VORAL_BUILD_BENCHMARKS)
    message(FATAL_ERROR "The benchmarks compare with OpenCV's imgproc, which the self-contained "
                        "core does not have: configure with -DVORAL_BUILD_BENCHMARKS=OFF")
  endif()
  # The folder as given, also in a cross build.
  find_package(OpenCV REQUIRED COMPONENTS core CONFIG NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
               PATHS "${VORAL_OPENCV_CORE_DIR}/lib/cmake/opencv4")
  set(VORAL_OPENCV_INCLUDE_DIR ${OpenCV_INCLUDE_DIRS})
  target_include_directories(voral_opencv_core SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(voral_opencv_core INTERFACE opencv_core)
  message(STATUS "OpenCV core: self-contained, ${VORAL_OPENCV_CORE_DIR}")
  return()
endif()

if(OpenCV_DIR)
  find_package(OpenCV REQUIRED COMPONENTS core)
  target_include_directories(voral_opencv_core SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(voral_opencv_core INTERFACE ${OpenCV_LIBS})
  message(STATUS "OpenCV core: config in ${OpenCV_DIR}")
  return()
endif()

find_path(VORAL_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
if(NOT VORAL_OPENCV_INCLUDE_DIR)
  message(FATAL_ERROR "OpenCV core headers not found: install libopencv-core-dev "
                      "(scripts/setup.sh does) or set OpenCV_DIR")
endif()
target_include_directories(voral_opencv_core SYSTEM INTERFACE ${VORAL_OPENCV_INCLUDE_DIR})

if(VORAL_OPENCV_SHARED)
  find_library(VORAL_OPENCV_CORE_LIBRARY NAMES opencv_core)
  if(NOT VORAL_OPENCV_CORE_LIBRARY)
    message(FATAL_ERROR "libopencv_core.so not found")
  endif()
  target_link_libraries(voral_opencv_core INTERFACE ${VORAL_OPENCV_CORE_LIBRARY})
else()
  find_library(VORAL_OPENCV_CORE_ARCHIVE NAMES libopencv_core.a)
  if(NOT VORAL_OPENCV_CORE_ARCHIVE)
    message(FATAL_ERROR "libopencv_core.a not found; configure with -DVORAL_OPENCV_SHARED=ON "
                        "to link the shared library")
  endif()
  # What Debian's archive was built against; each is linked when present.
  set(_voral_opencv_deps)
  foreach(_lib tbb GLX lapack blas z dl)
    find_library(VORAL_OPENCV_DEP_${_lib} NAMES ${_lib})
    if(VORAL_OPENCV_DEP_${_lib})
      list(APPEND _voral_opencv_deps ${VORAL_OPENCV_DEP_${_lib}})
    endif()
  endforeach()
  find_package(Threads REQUIRED)
  target_link_libraries(voral_opencv_core INTERFACE ${VORAL_OPENCV_CORE_ARCHIVE}
                        ${_voral_opencv_deps} Threads::Threads)
endif()
message(STATUS "OpenCV core: ${VORAL_OPENCV_INCLUDE_DIR}, "
               "${VORAL_OPENCV_CORE_ARCHIVE}${VORAL_OPENCV_CORE_LIBRARY}")

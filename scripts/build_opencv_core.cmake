# Builds OpenCV's core module as a self-contained static archive and installs
# it into a folder, for the MEX files to link against: position-independent,
# hidden symbols, and none of OpenCV's optional parts (no TBB, IPP, ITT,
# OpenGL, OpenCL, LAPACK, Eigen, OpenMP, parallel thread pool, protobuf,
# image codecs, ...). MEX files linked against it need only the C runtime.
#
#   cmake -DPREFIX=<install folder> [-DSOURCE=<OpenCV source folder>] [options]
#         -P scripts/build_opencv_core.cmake
#
# Options (each -DNAME=value, before -P):
#   PREFIX     where the core is installed (required): headers in
#              PREFIX/include, the archives in PREFIX/lib
#   SOURCE     an unpacked OpenCV source folder (holding modules/core). Without
#              it the pinned release archive (URL, SHA256) is downloaded,
#              checked and unpacked into the build folder.
#   URL, SHA256  another archive to download, with its SHA256
#   BUILD_DIR  the build folder (default: PREFIX-build)
#   CXX, CC    the C++ and C compilers: the ones mex uses (default: CMake's
#              choice, as for any project)
#   TOOLCHAIN  a CMake toolchain file, for a cross build
#   GENERATOR  a CMake generator (default: CMake's choice)
#   JOBS       parallel build jobs (default: the number of processors)
#   ZLIB       "shared": link the system's shared zlib, as OpenCV's own build
#              does wherever zlib is installed; the core's CMake config then
#              names that library by its path, and the MEX files need it
#              (default: the bundled zlib, else the system's static one)
#
# Where the source has no bundled zlib (Debian's "dfsg" source drops OpenCV's
# 3rdparty folder) the system's static libz.a is taken. On Windows with MSVC
# the core uses the DLL C runtime (/MD), as MEX files do. A second run with
# the same source, compilers and options finds the install in place and
# builds nothing. With MSVC every file is compiled with
# _DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR defined, as build_voral_mex compiles
# the MEX files.
cmake_minimum_required(VERSION 3.18)

# OpenCV 4.10.0's release archive.
set(_default_url "https://github.com/opencv/opencv/archive/refs/tags/4.10.0.tar.gz")
set(_default_sha256 "b2171af5be6b26f7a06b1229948bbb2bdaa74fcf5cd097e0af6378fce50a6eb9")

if(NOT PREFIX)
  message(FATAL_ERROR "build_opencv_core: pass -DPREFIX=<install folder> (before -P)")
endif()
get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)
if(NOT BUILD_DIR)
  set(BUILD_DIR "${PREFIX}-build")
endif()
get_filename_component(BUILD_DIR "${BUILD_DIR}" ABSOLUTE)
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()

# The source: given, or the archive downloaded and unpacked.
if(SOURCE)
  get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
else()
  if(NOT URL)
    set(URL "${_default_url}")
    set(SHA256 "${_default_sha256}")
  endif()
  if(NOT SHA256)
    message(FATAL_ERROR "build_opencv_core: an archive from -DURL needs its -DSHA256")
  endif()
  string(TOLOWER "${SHA256}" SHA256)
  set(_archive "${BUILD_DIR}/download/${SHA256}")
  set(_unpacked "${BUILD_DIR}/source-${SHA256}")
  if(NOT EXISTS "${_unpacked}/.complete")
    set(_have_archive FALSE)
    if(EXISTS "${_archive}")
      file(SHA256 "${_archive}" _got)
      if(_got STREQUAL SHA256)
        set(_have_archive TRUE)
      endif()
    endif()
    if(NOT _have_archive)
      message(STATUS "build_opencv_core: downloading ${URL}")
      file(DOWNLOAD "${URL}" "${_archive}" STATUS _status TLS_VERIFY ON)
      list(GET _status 0 _code)
      if(NOT _code EQUAL 0)
        list(GET _status 1 _text)
        file(REMOVE "${_archive}")
        message(FATAL_ERROR "build_opencv_core: download of ${URL} failed: ${_text}; "
                            "download it by other means, unpack it and pass -DSOURCE=<folder>")
      endif()
      file(SHA256 "${_archive}" _got)
      if(NOT _got STREQUAL SHA256)
        file(REMOVE "${_archive}")
        message(FATAL_ERROR "build_opencv_core: ${URL} has SHA256 ${_got}, expected ${SHA256}")
      endif()
    endif()
    file(REMOVE_RECURSE "${_unpacked}")
    file(ARCHIVE_EXTRACT INPUT "${_archive}" DESTINATION "${_unpacked}")
    file(TOUCH "${_unpacked}/.complete")
  endif()
  # The archive holds one top folder.
  file(GLOB _top LIST_DIRECTORIES true "${_unpacked}/*")
  list(FILTER _top EXCLUDE REGEX "/\\.complete$")
  list(LENGTH _top _count)
  if(NOT _count EQUAL 1)
    message(FATAL_ERROR "build_opencv_core: ${URL} does not unpack into one folder")
  endif()
  set(SOURCE "${_top}")
endif()
if(NOT EXISTS "${SOURCE}/modules/core/CMakeLists.txt")
  message(FATAL_ERROR "build_opencv_core: ${SOURCE} is not an OpenCV source folder "
                      "(no modules/core/CMakeLists.txt)")
endif()

# The configuration: only core, and every optional part off.
set(_args
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_INSTALL_PREFIX=${PREFIX}"
  -DBUILD_LIST=core
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  -DENABLE_PIC=ON
  -DCMAKE_CXX_VISIBILITY_PRESET=hidden
  -DCMAKE_C_VISIBILITY_PRESET=hidden
  -DCMAKE_VISIBILITY_INLINES_HIDDEN=ON
  # One layout on every platform: PREFIX/include and PREFIX/lib.
  -DOPENCV_INCLUDE_INSTALL_PATH=include
  -DOPENCV_LIB_INSTALL_PATH=lib
  -DOPENCV_LIB_ARCHIVE_INSTALL_PATH=lib
  -DOPENCV_3P_LIB_INSTALL_PATH=lib
  -DOPENCV_CONFIG_INSTALL_PATH=lib/cmake/opencv4
  -DOPENCV_BIN_INSTALL_PATH=bin
  -DBUILD_WITH_STATIC_CRT=OFF
  -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF
  -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python2=OFF
  -DBUILD_opencv_python3=OFF -DBUILD_opencv_js=OFF -DBUILD_OBJC=OFF
  -DBUILD_PACKAGE=OFF -DINSTALL_TESTS=OFF -DINSTALL_C_EXAMPLES=OFF
  -DOPENCV_GENERATE_PKGCONFIG=OFF -DENABLE_CCACHE=OFF -DCV_TRACE=OFF
  -DBUILD_TBB=OFF -DBUILD_IPP_IW=OFF -DBUILD_ITT=OFF
  -DBUILD_JPEG=OFF -DBUILD_PNG=OFF -DBUILD_TIFF=OFF -DBUILD_WEBP=OFF -DBUILD_OPENJPEG=OFF
  -DBUILD_JASPER=OFF -DBUILD_OPENEXR=OFF)
foreach(_with TBB IPP ITT OPENGL OPENCL OPENCL_SVM OPENCLAMDFFT OPENCLAMDBLAS LAPACK EIGEN
        OPENMP PTHREADS_PF HPX PROTOBUF CUDA VA VA_INTEL VULKAN HALIDE OPENVINO WEBNN OPENVX
        CAROTENE CPUFEATURES QUIRC ADE ONNX TIMVX TENGINE FFMPEG GSTREAMER V4L 1394 DSHOW
        MSMF DIRECTX GTK QT WIN32UI VTK GDAL GDCM GPHOTO2 JPEG PNG TIFF WEBP OPENJPEG JASPER
        OPENEXR IMGCODEC_HDR IMGCODEC_SUNRASTER IMGCODEC_PXM IMGCODEC_PFM AVIF SPNG
        KLEIDICV NDSRVP HAL_RVV FASTCV)
  list(APPEND _args "-DWITH_${_with}=OFF")
endforeach()
# zlib (the core's file storage reads and writes .gz): the bundled one where
# the source has it, else the system's static archive; ZLIB=shared takes the
# system's shared library.
if(ZLIB STREQUAL "shared")
  list(APPEND _args -DBUILD_ZLIB=OFF -DZLIB_USE_STATIC_LIBS=OFF)
elseif(ZLIB)
  message(FATAL_ERROR "build_opencv_core: ZLIB is \"shared\" or unset, not \"${ZLIB}\"")
elseif(EXISTS "${SOURCE}/3rdparty/zlib/CMakeLists.txt")
  list(APPEND _args -DBUILD_ZLIB=ON)
else()
  list(APPEND _args -DBUILD_ZLIB=OFF -DZLIB_USE_STATIC_LIBS=ON)
endif()
# MSVC (and clang-cl, on Microsoft's C++ library): no constexpr std::mutex
# constructor. Visual Studio 2022 from 17.10 emits one whose code crashes
# against the older msvcp140.dll that MATLAB loads, and the core's mutexes
# would be built with it. Added after OpenCV's project() call, where the
# compiler is known.
set(_msvc_flags "${BUILD_DIR}/msvc_flags.cmake")
file(MAKE_DIRECTORY "${BUILD_DIR}")
file(WRITE "${_msvc_flags}"
     "if(MSVC)\n  add_compile_definitions(_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR)\nendif()\n")
list(APPEND _args "-DCMAKE_PROJECT_INCLUDE=${_msvc_flags}")
if(TOOLCHAIN)
  get_filename_component(TOOLCHAIN "${TOOLCHAIN}" ABSOLUTE)
  list(APPEND _args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
if(CXX)
  list(APPEND _args "-DCMAKE_CXX_COMPILER=${CXX}")
endif()
if(CC)
  list(APPEND _args "-DCMAKE_C_COMPILER=${CC}")
endif()
if(GENERATOR)
  list(APPEND _args -G "${GENERATOR}")
endif()

# The record of what is installed: the same record means nothing to do.
string(REPLACE ";" "\n" _record "source ${SOURCE}\n${_args}\n")
set(_stamp "${PREFIX}/voral_opencv_core.txt")
if(EXISTS "${_stamp}")
  file(READ "${_stamp}" _old)
  if(_old STREQUAL _record)
    message(STATUS "build_opencv_core: ${PREFIX} is up to date")
    return()
  endif()
endif()
file(REMOVE "${_stamp}")

set(_build "${BUILD_DIR}/build")
file(REMOVE_RECURSE "${_build}")
file(MAKE_DIRECTORY "${_build}")
message(STATUS "build_opencv_core: configuring ${SOURCE} in ${_build}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${_build}" ${_args}
                OUTPUT_FILE "${_build}/configure.log" ERROR_FILE "${_build}/configure.log"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "build_opencv_core: configuring failed; see ${_build}/configure.log")
endif()
message(STATUS "build_opencv_core: building with ${JOBS} jobs")
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${_build}" --config Release --parallel ${JOBS}
                OUTPUT_FILE "${_build}/build.log" ERROR_FILE "${_build}/build.log"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "build_opencv_core: building failed; see ${_build}/build.log")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${_build}" --config Release
                OUTPUT_FILE "${_build}/install.log" ERROR_FILE "${_build}/install.log"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "build_opencv_core: installing failed; see ${_build}/install.log")
endif()
file(WRITE "${_stamp}" "${_record}")
message(STATUS "build_opencv_core: installed into ${PREFIX}")

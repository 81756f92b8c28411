# Finds GNU Octave's MEX interface (through mkoctfile) and provides
# voral_add_mex(), which builds one MEX file that exports only mexFunction.
#
# VORAL_MEX switches the MEX files, the Octave package and the Octave tests
# on or off. It is on by default in a native build that finds mkoctfile, off
# when cross compiling (the tests built then run under an emulator, without
# Octave) or when Octave is absent. Without it, the MEX sources that the C++
# tests use are compiled against cmake/mex_api/mex.h, the declarations of
# the documented MEX API.

set(_voral_mex_default OFF)
if(NOT CMAKE_CROSSCOMPILING)
  find_program(VORAL_MKOCTFILE NAMES mkoctfile)
  find_program(VORAL_OCTAVE NAMES octave-cli octave)
  if(VORAL_MKOCTFILE)
    set(_voral_mex_default ON)
  endif()
endif()
option(VORAL_MEX "Build the MEX files, the Octave package and the Octave tests"
       ${_voral_mex_default})

add_library(voral_mex_api INTERFACE)
if(NOT VORAL_MEX)
  target_include_directories(voral_mex_api SYSTEM INTERFACE ${CMAKE_CURRENT_LIST_DIR}/mex_api)
  message(STATUS "MEX files, Octave package and Octave tests: skipped (VORAL_MEX is OFF)")
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "VORAL_MEX needs a native build: the MEX files are tested in Octave")
endif()
if(NOT VORAL_MKOCTFILE)
  message(FATAL_ERROR "mkoctfile not found: install liboctave-dev (scripts/setup.sh does)")
endif()
execute_process(COMMAND ${VORAL_MKOCTFILE} -p OCTINCLUDEDIR
                OUTPUT_VARIABLE VORAL_OCTAVE_INCLUDE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
if(NOT EXISTS "${VORAL_OCTAVE_INCLUDE_DIR}/mex.h")
  message(FATAL_ERROR "mex.h not found in '${VORAL_OCTAVE_INCLUDE_DIR}'")
endif()
message(STATUS "Octave MEX headers: ${VORAL_OCTAVE_INCLUDE_DIR}")

target_include_directories(voral_mex_api SYSTEM INTERFACE ${VORAL_OCTAVE_INCLUDE_DIR})

set(VORAL_MEX_DIR ${CMAKE_BINARY_DIR}/mex)
set(VORAL_MEX_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/mex_exports.map)

# voral_add_mex(name SOURCES ... LIBS ... [HELP file.m] [NO_INSTALL])
# The help file holds the function's help comment; it is copied beside the
# MEX file and installed with it, so that `help name` shows it.
function(voral_add_mex name)
  cmake_parse_arguments(ARG "NO_INSTALL" "HELP" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} voral_mex_api)
  # The host resolves the MEX calls when it loads the file; OpenCV's archive
  # symbols stay local, and only mexFunction is exported. The C++ runtime is
  # linked in: Debian's OpenCV archive needs a newer libstdc++ than some hosts
  # ship (libgcc stays shared: one unwinder in the process).
  target_link_options(${name} PRIVATE -static-libstdc++ -Wl,--exclude-libs,ALL
                      -Wl,--version-script=${VORAL_MEX_EXPORTS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
                        LIBRARY_OUTPUT_DIRECTORY ${VORAL_MEX_DIR}
                        LINK_DEPENDS ${VORAL_MEX_EXPORTS})
  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION .)
  endif()
  if(ARG_HELP)
    configure_file(${ARG_HELP} ${VORAL_MEX_DIR}/${name}.m COPYONLY)
    install(FILES ${ARG_HELP} DESTINATION .)
  endif()
endfunction()

# voral_add_mfile(file.m)
# A function written in the MATLAB language, copied beside the MEX files and
# installed with them.
function(voral_add_mfile file)
  get_filename_component(_name ${file} NAME)
  configure_file(${file} ${VORAL_MEX_DIR}/${_name} COPYONLY)
  install(FILES ${file} DESTINATION .)
endfunction()

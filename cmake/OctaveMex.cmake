# Finds GNU Octave's MEX interface (through mkoctfile) and provides
# voral_add_mex(), which builds one MEX file that exports only mexFunction.

find_program(VORAL_MKOCTFILE NAMES mkoctfile)
find_program(VORAL_OCTAVE NAMES octave-cli octave)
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

add_library(voral_mex_api INTERFACE)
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

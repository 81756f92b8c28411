# Target octave_package: the Octave package archive voral-VERSION.tar.gz in
# the build folder, in pkg's layout (DESCRIPTION, INDEX, COPYING, inst/ with
# the help files and the M-file functions, src/ with the sources and a Makefile for mkoctfile).

set(VORAL_PACKAGE_ARCHIVE ${CMAKE_BINARY_DIR}/voral-${PROJECT_VERSION}.tar.gz)
string(TIMESTAMP VORAL_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_SOURCE_DIR}/package/DESCRIPTION.in
               ${CMAKE_BINARY_DIR}/package-description/DESCRIPTION @ONLY)

set(_stage ${CMAKE_BINARY_DIR}/package-stage)
set(_pkg ${_stage}/voral)
file(GLOB _sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/bridge/*.cpp ${CMAKE_SOURCE_DIR}/bridge/*.h
     ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.h
     ${CMAKE_SOURCE_DIR}/classifier/*.cpp ${CMAKE_SOURCE_DIR}/classifier/*.h
     ${CMAKE_SOURCE_DIR}/floorclamp/*.cpp ${CMAKE_SOURCE_DIR}/floorclamp/*.h)
set(_copy_sources)
foreach(_file ${_sources})
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_file})
  get_filename_component(_dir ${_rel} DIRECTORY)
  list(APPEND _copy_sources COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg}/src/${_dir}
       COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${_pkg}/src/${_rel})
endforeach()

add_custom_command(
  OUTPUT ${VORAL_PACKAGE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg}/inst ${_pkg}/src
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package-description/DESCRIPTION ${_pkg}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/package/INDEX ${_pkg}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${_pkg}/COPYING
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/classifier/VORAL_classifier.m
          ${CMAKE_SOURCE_DIR}/classifier/VORAL_statistic.m ${CMAKE_SOURCE_DIR}/floorclamp/liftfloor.m ${CMAKE_SOURCE_DIR}/classifier/VORAL_looks.m
          ${CMAKE_SOURCE_DIR}/classifier/VORAL_threshold.m ${CMAKE_SOURCE_DIR}/classifier/VORAL_calibrate.m
          ${_pkg}/inst/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/package/Makefile
          ${CMAKE_SOURCE_DIR}/cmake/mex_exports.map ${_pkg}/src/
  ${_copy_sources}
  COMMAND ${CMAKE_COMMAND} -E chdir ${_stage} ${CMAKE_COMMAND} -E tar czf ${VORAL_PACKAGE_ARCHIVE} voral
  DEPENDS ${_sources} ${CMAKE_SOURCE_DIR}/package/Makefile ${CMAKE_SOURCE_DIR}/package/INDEX
          ${CMAKE_SOURCE_DIR}/package/DESCRIPTION.in ${CMAKE_SOURCE_DIR}/LICENSE
          ${CMAKE_SOURCE_DIR}/classifier/VORAL_classifier.m ${CMAKE_SOURCE_DIR}/classifier/VORAL_statistic.m
          ${CMAKE_SOURCE_DIR}/floorclamp/liftfloor.m ${CMAKE_SOURCE_DIR}/classifier/VORAL_looks.m ${CMAKE_SOURCE_DIR}/classifier/VORAL_threshold.m
          ${CMAKE_SOURCE_DIR}/classifier/VORAL_calibrate.m
  COMMENT "Octave package ${VORAL_PACKAGE_ARCHIVE}")
add_custom_target(octave_package ALL DEPENDS ${VORAL_PACKAGE_ARCHIVE})

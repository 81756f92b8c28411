# CTest entries of the Python package: each python/tests/test_*.py file as
# one test, run by the interpreter the module was built for with the build's
# package first on the path (VORAL_PYTHON_PATH, read by tests/conftest.py),
# the doctests of the package's docstrings, and its installs.
#
# In a sanitizer build (VORAL_SANITIZE) only the tests of the compiled module
# run, with the sanitizer runtime preloaded into Debian's Python (which is not
# built with it; leak detection off: the interpreter's own allocations are not
# ours): the tests of the Python layers, the docstrings and the installs do not
# depend on the sanitizers, and GDAL's libraries (rasterio, which the command
# line's tests load) fail under the preloaded runtime.
set(_voral_pytest ${VORAL_PYTHON_INTERPRETER} -m pytest -q -p no:cacheprovider)
set(_voral_py_env VORAL_PYTHON_PATH=${CMAKE_BINARY_DIR}/python
    VORAL_SOURCE_DIR=${CMAKE_SOURCE_DIR} VORAL_MEX_DIR=${CMAKE_BINARY_DIR}/mex)
if(VORAL_OCTAVE)
  list(APPEND _voral_py_env VORAL_OCTAVE=${VORAL_OCTAVE})
endif()
if(VORAL_SANITIZE)
  list(APPEND _voral_py_env LD_PRELOAD=${VORAL_ASAN_RUNTIME} ASAN_OPTIONS=detect_leaks=0)
  set(_voral_py_tests ${CMAKE_CURRENT_LIST_DIR}/test_golden.py
                      ${CMAKE_CURRENT_LIST_DIR}/test_classify.py
                      ${CMAKE_CURRENT_LIST_DIR}/test_statistic.py
                      ${CMAKE_CURRENT_LIST_DIR}/test_liftfloor.py)
else()
  file(GLOB _voral_py_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.py)
endif()
foreach(_test IN LISTS _voral_py_tests)
  get_filename_component(_name ${_test} NAME_WE)
  add_test(NAME python_${_name} COMMAND ${_voral_pytest} ${_test}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(python_${_name} PROPERTIES ENVIRONMENT "${_voral_py_env}"
                       SKIP_RETURN_CODE 5)
endforeach()
if(VORAL_SANITIZE)
  return()
endif()
add_test(NAME python_doctests
         COMMAND ${_voral_pytest} --doctest-modules ${CMAKE_BINARY_DIR}/python/voral
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/python)
set_tests_properties(python_doctests PROPERTIES ENVIRONMENT "${_voral_py_env}")

# The package installed by cmake --install into a prefix, and by pip into a
# venv (offline, Debian's packages, two build jobs: about 20 s on two cores).
add_test(NAME python_cmake_install
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cmake_install_check.sh ${CMAKE_BINARY_DIR}
                 ${VORAL_PYTHON_INTERPRETER} ${VORAL_PYTHON_INSTALL_DIR})
add_test(NAME python_pip_install
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pip_install_check.sh ${CMAKE_SOURCE_DIR}
                 ${VORAL_PYTHON_INTERPRETER})
set_tests_properties(python_pip_install PROPERTIES ENVIRONMENT JOBS=2 TIMEOUT 300)

# Finds the Python interpreter that the package voral is built for: one that
# imports both numpy and pybind11 and has its C headers (Debian:
# python3-numpy, python3-pybind11, python3-dev), and provides VORAL_PYTHON.
#
# The first python3 on PATH need not be that one (a pyenv or conda shim
# without numpy, say), so the candidates are tried in order and the first
# that imports both is taken: VORAL_PYTHON_EXECUTABLE when set (then no
# other), else /usr/bin/python3, then every python3 on PATH. VORAL_PYTHON is
# on by default in a native build that finds one, off otherwise; set on
# without one, the configuration stops and says what each candidate lacked.
# Sets VORAL_PYTHON_INTERPRETER, VORAL_PYTHON_VERSION (3.11) and
# VORAL_PYBIND11_CMAKE_DIR.

set(VORAL_PYTHON_EXECUTABLE "" CACHE FILEPATH
    "The Python interpreter to build the voral package for (empty: the first that has numpy and pybind11)")

set(_voral_py_candidates)
if(VORAL_PYTHON_EXECUTABLE)
  list(APPEND _voral_py_candidates ${VORAL_PYTHON_EXECUTABLE})
elseif(NOT CMAKE_CROSSCOMPILING)
  if(EXISTS /usr/bin/python3)
    list(APPEND _voral_py_candidates /usr/bin/python3)
  endif()
  string(REPLACE ":" ";" _voral_path "$ENV{PATH}")
  foreach(_dir IN LISTS _voral_path)
    if(_dir AND EXISTS "${_dir}/python3" AND NOT IS_DIRECTORY "${_dir}/python3")
      list(APPEND _voral_py_candidates "${_dir}/python3")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _voral_py_candidates)
endif()

set(VORAL_PYTHON_INTERPRETER "")
set(_voral_py_rejected)
foreach(_py IN LISTS _voral_py_candidates)
  execute_process(
    COMMAND ${_py} -c "import os, sys, sysconfig, numpy, pybind11; h = os.path.join(sysconfig.get_paths()['include'], 'Python.h'); os.path.exists(h) or sys.exit('no ' + h + ' (Debian: python3-dev)'); print('%d.%d' % sys.version_info[:2]); print(pybind11.get_cmake_dir()); print(numpy.__version__); print(pybind11.__version__); print(sys.version.split()[0])"
    RESULT_VARIABLE _voral_py_status OUTPUT_VARIABLE _voral_py_out ERROR_VARIABLE _voral_py_err
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(_voral_py_status EQUAL 0)
    string(REPLACE "\n" ";" _voral_py_out "${_voral_py_out}")
    list(GET _voral_py_out 0 VORAL_PYTHON_VERSION)
    list(GET _voral_py_out 1 VORAL_PYBIND11_CMAKE_DIR)
    list(GET _voral_py_out 2 _voral_numpy_version)
    list(GET _voral_py_out 3 _voral_pybind11_version)
    list(GET _voral_py_out 4 _voral_py_full_version)
    set(VORAL_PYTHON_INTERPRETER ${_py})
    break()
  endif()
  string(REGEX REPLACE ".*\n" "" _voral_py_err "${_voral_py_err}")
  list(APPEND _voral_py_rejected "${_py}: ${_voral_py_err}")
endforeach()

if(VORAL_PYTHON_INTERPRETER)
  set(_voral_python_default ON)
else()
  set(_voral_python_default OFF)
endif()
option(VORAL_PYTHON "Build the Python package voral (needs Python with numpy and pybind11)"
       ${_voral_python_default})

if(NOT VORAL_PYTHON)
  if(VORAL_PYTHON_INTERPRETER)
    message(STATUS "Python package: skipped (VORAL_PYTHON is OFF)")
  else()
    message(STATUS "Python package: skipped (no Python with numpy and pybind11; tried: "
                   "${_voral_py_rejected})")
  endif()
  return()
endif()
if(NOT VORAL_PYTHON_INTERPRETER)
  string(REPLACE ";" "; " _voral_py_rejected "${_voral_py_rejected}")
  message(FATAL_ERROR "VORAL_PYTHON is ON but no Python interpreter imports numpy and pybind11 "
                      "(Debian: python3-numpy python3-pybind11 python3-dev; or set "
                      "VORAL_PYTHON_EXECUTABLE). Tried: ${_voral_py_rejected}")
endif()
message(STATUS "Python package: ${VORAL_PYTHON_INTERPRETER} (Python ${_voral_py_full_version}, "
               "numpy ${_voral_numpy_version}, pybind11 ${_voral_pybind11_version})")

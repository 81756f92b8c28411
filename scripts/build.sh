#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR), after
# installing what is missing. The MEX files and the Octave tests are always
# part of it (VORAL_MEX=ON: a missing Octave is an error, not a skip). Extra
# arguments go to the CMake configure step.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORAL_MEX=ON "$@"
cmake --build "$build" -j "$(nproc)"

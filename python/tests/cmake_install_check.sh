#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install) and imports the
# package from there, with the prefix's site-packages folder on PYTHONPATH,
# from outside the repository.
#   cmake_install_check.sh BUILD PYTHON SITE-PACKAGES-FOLDER
set -euo pipefail
build=$1
python=$2
site=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
PYTHONPATH="$prefix/$site" "$python" - "$prefix/$site" <<'PY'
import sys
import numpy as np
import voral
assert voral.__file__.startswith(sys.argv[1]), voral.__file__
assert voral.classify(np.array([[1.0, 1.0], [1.0, 4.0]]), 2, 0.9).tolist() == [[True, True], [True, False]]
assert voral.liftfloor(np.array([0.0, 2.0])).tolist() == [0.5, 2.0]
print("installed voral runs from", voral.__file__)
PY

"""python3 -m voral: the command line (see voral.cli)."""

import sys

from voral.cli import main

sys.exit(main())

"""Imports the package from an installed prefix in a fresh interpreter that knows nothing of
the build tree, and uses it.

    python3 installed_import.py PREFIX SITE_PACKAGES_RELATIVE_TO_PREFIX
"""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

prefix, site = Path(sys.argv[1]), sys.argv[2]
package = prefix / site
script = (
    "import interfaceapi, interfaceapi.mapping, sys\n"
    "t = interfaceapi.ExportFontTableProxy()\n"
    "t[interfaceapi.ExportFontKeyProxy('a')] = interfaceapi.ExportFontInfoProxy('b')\n"
    "print(interfaceapi.__file__, len(t))\n"
)
environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
environment["PYTHONPATH"] = str(package)
result = subprocess.run(
    [sys.executable, "-c", script], env=environment, cwd="/", capture_output=True, text=True
)
print(result.stdout, result.stderr, end="")
if result.returncode != 0:
    sys.exit(f"importing the installed package failed ({result.returncode})")
location, count = result.stdout.split()
if not Path(location).resolve().is_relative_to(package.resolve()) or count != "1":
    sys.exit(f"imported {location}, not the package installed under {package}")

"""The Python examples of the README and of docs/python.md, as the pages hold them: each
page's ```python blocks, in order, type-checked with mypy --strict and then run from the
repository's root (where their paths lead) with the package on the import path.

    python3 python/tests/doc_examples.py SCRATCH
"""

from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PAGES = ("README.md", "docs/python.md")
BLOCK = re.compile(r"^```python\n(.*?)^```$", re.MULTILINE | re.DOTALL)


def main(scratch: Path) -> int:
    scratch.mkdir(parents=True, exist_ok=True)
    programs = []
    for page in PAGES:
        blocks = BLOCK.findall((ROOT / page).read_text(encoding="utf-8"))
        if not blocks:
            raise SystemExit(f"doc_examples: {page} holds no Python example")
        program = scratch / (Path(page).stem.lower().replace("-", "_") + "_examples.py")
        program.write_text("\n".join(blocks), encoding="utf-8")
        programs.append(program)
    checked = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", *map(str, programs)],
        cwd=scratch,
    )
    if checked.returncode != 0:
        return checked.returncode
    for program in programs:
        subprocess.run([sys.executable, str(program)], cwd=ROOT, check=True, env=os.environ)
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))

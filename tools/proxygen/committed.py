"""Keeps a folder's committed generated files equal to a fresh generation: writes only what
changed (so rebuilds stay incremental), or with check compares and writes nothing."""

from __future__ import annotations

import sys
from pathlib import Path


def sync(tool: str, root: Path, files: dict[str, str], *, check: bool) -> int:
    """Writes (or, with check, compares) files, by path relative to root; 1 when check finds
    a file out of date or missing, with the command that renews them."""
    shown = root.name
    problems = []
    for relative, text in sorted(files.items()):
        path = root / relative
        current = path.read_text(encoding="utf-8") if path.is_file() else None
        if current == text:
            continue
        if check:
            state = "out of date" if current is not None else "missing"
            problems.append(f"{state}: {shown}/{relative}")
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8", newline="\n")
        print(f"{tool}: wrote {shown}/{relative}")
    if problems:
        for problem in problems:
            print(f"{tool}: {problem}", file=sys.stderr)
        print(f"{tool}: run `python3 tools/{tool}.py` and commit the result.", file=sys.stderr)
        return 1
    return 0

"""The README's console examples run as shown: each `$` command of a ```console block, run in
order from the source tree with the tool first on PATH, prints exactly the lines below it
(stdout and stderr together).

Usage: readme_console_test.py EXPORTMAP README
"""

from __future__ import annotations

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

EXPORTMAP = ""
README = ""
MARKER = "--- end of a README command ---"


def console_blocks(page: str) -> list[list[tuple[str, str]]]:
    """Each console block as (command, expected output) pairs."""
    blocks: list[list[tuple[str, str]]] = []
    inside = False
    for line in page.splitlines():
        if line.startswith("```"):
            inside = line.strip() == "```console"
            if inside:
                blocks.append([])
        elif inside and line.startswith("$ "):
            blocks[-1].append((line[2:], ""))
        elif inside and blocks[-1]:
            command, shown = blocks[-1][-1]
            blocks[-1][-1] = (command, shown + line + "\n")
    return blocks


class ReadmeConsole(unittest.TestCase):
    def test_every_example_prints_what_the_readme_shows(self) -> None:
        readme = Path(README)
        blocks = console_blocks(readme.read_text(encoding="utf-8"))
        self.assertGreaterEqual(len(blocks), 2)
        scratch = tempfile.TemporaryDirectory()  # what the examples' mktemp makes goes there
        self.addCleanup(scratch.cleanup)
        environment = {**os.environ, "TMPDIR": scratch.name,
                       "PATH": f"{Path(EXPORTMAP).resolve().parent}{os.pathsep}{os.environ['PATH']}"}
        for block in blocks:
            # One shell per block, so that a variable set by one command serves the next.
            script = "".join(f"{{ {command}\n}} 2>&1\necho '{MARKER}'\n" for command, _ in block)
            result = subprocess.run(["bash", "-c", script], cwd=readme.parent, env=environment,
                                    capture_output=True, text=True, timeout=120, check=False)
            printed = result.stdout.split(MARKER + "\n")
            for (command, shown), output in zip(block, printed):
                with self.subTest(command):
                    self.assertEqual(output, shown)
            self.assertEqual(len(printed), len(block) + 1, result.stderr)


if __name__ == "__main__":
    EXPORTMAP, README = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])

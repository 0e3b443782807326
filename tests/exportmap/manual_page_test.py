"""The manual page says what the help says: every command with its own part, every option of
the tool and of each command, the examples a line each, and the exit statuses.

Usage: manual_page_test.py EXPORTMAP MANUAL_PAGE
"""

from __future__ import annotations

import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

EXPORTMAP = ""
PAGE = ""


def help_of(*command: str) -> str:
    return subprocess.run([EXPORTMAP, *command, "--help"], capture_output=True, check=True,
                          text=True).stdout


def shown(roff: str) -> str:
    """The page's text with roff's escapes of minus signs and backslashes undone."""
    return roff.replace("\\-", "-").replace("\\e", "\\").replace("\\&", "")


class ManualPage(unittest.TestCase):
    page = ""

    @classmethod
    def setUpClass(cls) -> None:
        cls.page = Path(PAGE).read_text(encoding="utf-8")

    def test_every_command_has_its_part_with_its_whole_help(self) -> None:
        commands = re.findall(r"^  ([a-z]+) ", help_of().split("Subcommands:")[1].split("\n\n")[0],
                              re.MULTILINE)
        self.assertEqual(commands, ["show", "lookup", "check"])
        text = shown(self.page)
        for command in commands:
            with self.subTest(command):
                part = text.split(f".SS {command}\n.nf\n")[1].split(".fi\n")[0]
                self.assertEqual(part, help_of(command))

    def test_every_option_and_the_version_are_there(self) -> None:
        text = shown(self.page)
        version = subprocess.run([EXPORTMAP, "--version"], capture_output=True, check=True,
                                 text=True).stdout.strip()
        self.assertRegex(self.page, re.compile(rf'^\.TH EXPORTMAP "1" "[^"]+" "{re.escape(version)}"',
                                               re.MULTILINE))
        for option in ("--stats", "--version", "-V", "--help", "--format", "--strict"):
            self.assertIn(option, text)

    def test_examples_are_a_line_each_and_exit_statuses_a_section(self) -> None:
        text = shown(self.page)
        examples = text.split(".SH EXAMPLES\n.nf\n")[1].split(".fi\n")[0].splitlines()
        self.assertIn("  exportmap lookup tables.exportmap font Arial", examples)
        self.assertEqual(len(examples), 4)
        self.assertRegex(text, r'\.SH "EXIT STATUS"\n0 success; 1 no mapping')

    def test_man_renders_it_without_warnings(self) -> None:
        if shutil.which("groff") is None:
            self.skipTest("groff is not installed")
        rendered = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", PAGE],
                                  capture_output=True, text=True, check=False)
        self.assertEqual((rendered.returncode, rendered.stderr), (0, ""))


if __name__ == "__main__":
    EXPORTMAP, PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])

"""The manual page says what the help says: every command with its own part, every option of
the tool and of each command, the examples a line each, and the exit statuses; and the page's
bytes depend on the sources alone, not on the day, the time zone or the locale of the build.

Usage: manual_page_test.py EXPORTMAP MANUAL_PAGE CMAKE MANUAL_PAGE_SCRIPT HELP2MAN GIT SOURCE_DIR
"""

from __future__ import annotations

import re
import shutil
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

EXPORTMAP = ""
PAGE = ""
CMAKE = ""
SCRIPT = ""
HELP2MAN = ""
GIT = ""
SOURCE_DIR = ""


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
        commands = re.findall(r"^  ([a-z]+) ", help_of().split("\nCommands:")[1].split("\n\n")[0],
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


class Reproducible(unittest.TestCase):
    """Two builds of the same sources write the same page, wherever and whenever they run."""

    def write_page(self, sources: str = "", git: str = "", **environment: str) -> str:
        with tempfile.TemporaryDirectory() as folder:
            page = Path(folder) / "exportmap.1"
            env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
            env.update(environment)
            subprocess.run([CMAKE, f"-DEXPORTMAP={EXPORTMAP}", f"-DHELP2MAN={HELP2MAN}",
                            f"-DOUTPUT={page}", f"-DSOURCE_DIR={sources or SOURCE_DIR}",
                            f"-DGIT={git}", "-P", SCRIPT], check=True, capture_output=True, env=env)
            return page.read_text(encoding="utf-8")

    @staticmethod
    def date(page: str) -> str:
        return re.search(r'^\.TH EXPORTMAP "1" "([^"]+)"', page, re.MULTILINE).group(1)

    # Builds elsewhere: Kiritimati (UTC+14) is already in the next month at the times below;
    # the languages count where their locales are installed.
    BUILDS = (("UTC0", "C"), ("Pacific/Kiritimati", "de_DE.UTF-8"), ("America/Adak", "fr_FR.UTF-8"))

    def assert_dated(self, expected: str, **write: str) -> None:
        pages = {self.write_page(TZ=zone, LANG=language, LC_ALL=language, **write)
                 for zone, language in self.BUILDS}
        self.assertEqual(len(pages), 1, "the page differs between builds")
        self.assertEqual(self.date(pages.pop()), expected)

    def test_source_date_epoch_dates_the_page_in_utc(self) -> None:
        self.assert_dated("January 1970", SOURCE_DATE_EPOCH=str(JANUARY_31_1970_2330_UTC))

    def test_without_it_the_last_commit_dates_the_page(self) -> None:
        with tempfile.TemporaryDirectory() as sources:
            (Path(sources) / "CMakeLists.txt").write_text("project(Dated)\n")
            when = {"GIT_AUTHOR_DATE": "1999-12-31T23:30:00Z",
                    "GIT_COMMITTER_DATE": "1999-12-31T23:30:00Z"}
            for command in (["init", "-q"], ["add", "CMakeLists.txt"],
                            ["-c", "user.name=Dated", "-c", "user.email=dated@example.invalid",
                             "commit", "-q", "-m", "Dated"]):
                subprocess.run([GIT, "-C", sources, *command], check=True, capture_output=True,
                               env={**os.environ, **when})
            self.assert_dated("December 1999", sources=sources, git=GIT)

    def test_outside_a_checkout_the_sources_date_the_page(self) -> None:
        with tempfile.TemporaryDirectory() as sources:
            top = Path(sources) / "CMakeLists.txt"
            top.write_text("project(Dated)\n")
            os.utime(top, (JANUARY_31_1970_2330_UTC, JANUARY_31_1970_2330_UTC))
            self.assert_dated("January 1970", sources=sources)


# Already February east of UTC, still January west of it.
JANUARY_31_1970_2330_UTC = 30 * 86400 + 23 * 3600 + 1800

if __name__ == "__main__":
    EXPORTMAP, PAGE, CMAKE, SCRIPT, HELP2MAN, GIT, SOURCE_DIR = sys.argv[1:8]
    unittest.main(argv=sys.argv[:1])

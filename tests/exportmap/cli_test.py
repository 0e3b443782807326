"""exportmap run as a user runs it: each command, its exit statuses, the round trip through
--format map, the bad inputs check must survive, and the --stats balance.

Usage: cli_test.py EXPORTMAP EXAMPLE_FILE
"""

from __future__ import annotations

import json
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

EXPORTMAP = ""
EXAMPLE = ""
TIMEOUT = 60  # seconds; no input may make the tool hang


def run(*args: str) -> subprocess.CompletedProcess[bytes]:
    return subprocess.run([EXPORTMAP, *args], capture_output=True, timeout=TIMEOUT, check=False)


def text(result: subprocess.CompletedProcess[bytes]) -> tuple[str, str]:
    return result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


# Names a file can only hold quoted or escaped, and ones that look like something else.
AWKWARD = """exportmap 1
[font]
"" -> "empty key"
"Times New Roman" -> "say \\"hi\\" \\\\ back"
"Ünïcödé 字体 🧱" -> ""
"line\\nbreak\\ttab" -> "\\u{1}\\u{7F}"
"->" -> "# not a comment"
25 -> Default
[linetype]
"  spaced  " -> "(a, b) [c] x=y"
[lineweight]
-2147483648 -> min
2147483647 -> max
0 -> ""
[pattern]
Model "" -> ""
7 "number target" -> x
[layer]
"" "" -> layer=""
Wände "Schnitt muster" 0 -> category-type=99 color=-5 cut-color=2147483647 modifiers=(21 "", UnknownType "\\"") cut-modifiers=(Level "ü", Workset "_", Level "ü")
"壁" Ä ExteriorWall -> layer="A-壁" cut-layer="A-壁-断面" color-name="Rot ä" category-type=Imported
"""


class Scratch(unittest.TestCase):
    def setUp(self) -> None:
        self._folder = tempfile.TemporaryDirectory()
        self.folder = Path(self._folder.name)

    def tearDown(self) -> None:
        self._folder.cleanup()

    def write(self, name: str, data: bytes | str) -> str:
        path = self.folder / name
        path.write_bytes(data.encode("utf-8") if isinstance(data, str) else data)
        return str(path)


class CommandLine(unittest.TestCase):
    def test_help_for_the_tool_and_each_command(self) -> None:
        for args in (["--help"], ["show", "--help"], ["lookup", "--help"], ["check", "--help"]):
            result = run(*args)
            out, err = text(result)
            self.assertEqual(result.returncode, 0, args)
            self.assertIn("Usage: exportmap", out)
            self.assertEqual(err, "")
        out, _ = text(run("--help"))
        for command in ("show", "lookup", "check", "--stats", "--version"):
            self.assertIn(command, out)

    def test_version(self) -> None:
        result = run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(text(result)[0], r"^exportmap \d+\.\d+\.\d+\n$")

    def test_usage_errors_exit_2_on_stderr(self) -> None:
        for args in ([], ["frobnicate"], ["--bogus", "show"], ["show", "--format", "xml"],
                     ["check"], ["lookup", EXAMPLE, "font"], ["lookup", EXAMPLE, "colour", "x"],
                     ["lookup", EXAMPLE, "pattern", "Model"], ["lookup", EXAMPLE, "font", "a", "b"]):
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, b"", args)
            self.assertNotEqual(result.stderr, b"", args)


class Show(Scratch):
    def test_prints_the_bundled_example_as_aligned_columns(self) -> None:
        result = run("show")
        out, err = text(result)
        self.assertEqual((result.returncode, err), (0, ""))
        self.assertIn("font table: 43 mappings", out)
        self.assertIn("layer table: 208 mappings", out)
        self.assertRegex(out, r"\n  Walls +\"\" +ExteriorWall +A-WALL-EXTR-FULL +A-WALL-EXTR-PATT ")
        for family in ("linetype", "lineweight", "pattern"):
            self.assertRegex(out, rf"\n{family} table: \d+ mappings\n")
        # Table order: keys sorted as the native table sorts them (code units).
        fonts = [line.split("  ")[1] for line in out.split("\n\n")[0].splitlines()[2:]]
        self.assertEqual(fonts, sorted(fonts, key=lambda s: s.encode("utf-16-be")))
        self.assertEqual(run("show", EXAMPLE).stdout, result.stdout)

    def test_json_holds_every_value(self) -> None:
        result = run("show", "--format", "json", self.write("a.exportmap", AWKWARD))
        self.assertEqual(result.returncode, 0, result.stderr)
        tables = json.loads(result.stdout)
        self.assertEqual(list(tables), ["font", "linetype", "lineweight", "pattern", "layer"])
        self.assertIn({"originalFontName": "Ünïcödé 字体 🧱", "destinationFontName": ""}, tables["font"])
        self.assertEqual(tables["lineweight"][0], {"originalLineweight": -2147483648,
                                                   "destinationLineweightName": "min"})
        self.assertIn({"originalFillPatternType": 7, "originalFillPatternName": "number target",
                       "destinationPatternName": "x"}, tables["pattern"])
        walls = next(m for m in tables["layer"] if m["key"]["categoryName"] == "Wände")
        self.assertEqual(walls["key"], {"categoryName": "Wände", "subCategoryName": "Schnitt muster",
                                        "specialType": 0})
        self.assertEqual(walls["info"]["categoryType"], 99)
        self.assertEqual(walls["info"]["layerModifiers"],
                         [{"modifierType": 21, "separator": ""},
                          {"modifierType": "UnknownType", "separator": '"'}])
        self.assertEqual([m["separator"] for m in walls["info"]["cutLayerModifiers"]], ["ü", "_", "ü"])

    def test_map_output_loads_back_into_the_same_tables(self) -> None:
        for name, source in (("example", EXAMPLE), ("awkward", self.write("a.exportmap", AWKWARD))):
            with self.subTest(name):
                first = run("show", "--format", "map", source)
                self.assertEqual(first.returncode, 0, first.stderr)
                written = self.write(name + ".map", first.stdout)
                second = run("show", "--format", "map", written)
                self.assertEqual(second.stdout, first.stdout)
                for fmt in ("table", "json"):
                    self.assertEqual(run("show", "--format", fmt, written).stdout,
                                     run("show", "--format", fmt, source).stdout)

    def test_a_malformed_file_shows_nothing(self) -> None:
        result = run("show", self.write("bad.exportmap", "exportmap 1\n[font]\nArial Helvetica\n"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertIn(":3:7: error: expected \"->\"", text(result)[1])


class Lookup(Scratch):
    def test_prints_the_info_of_a_key_of_each_family(self) -> None:
        cases = [
            (["font", "Times New Roman"], "Times\n"),
            (["font", "MS Gothic"], "ＭＳ ゴシック\n"),
            (["linetype", "Strichpunkt"], "ISO 04W100\n"),
            (["lineweight", "-1"], "ByLayer\n"),
            (["pattern", "Drafting", "Béton armé"], "AR-CONC\n"),
            (["pattern", "1", "Parquet"], "AR-PARQ1\n"),
        ]
        for key, expected in cases:
            result = run("lookup", EXAMPLE, *key)
            self.assertEqual((result.returncode, text(result)), (0, (expected, "")), key)

    def test_prints_every_field_of_a_layer_info(self) -> None:
        result = run("lookup", EXAMPLE, "layer", "Walls", "", "InteriorWall")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(text(result)[0].splitlines(), [
            "layer          A-WALL-INTR-FULL",
            "cut-layer      A-WALL-INTR-PATT",
            "color-name     Yellow",
            "color          2",
            "cut-color      2",
            "category-type  Model",
            'modifiers      PhaseStatus "-"',
            'cut-modifiers  PhaseStatus "-", FireRating "-"',
        ])
        # Without a special type the key has Default.
        self.assertIn("A-DOOR\n", text(run("lookup", EXAMPLE, "layer", "Doors", ""))[0])

    def test_a_key_without_a_mapping_exits_1(self) -> None:
        for key, message in ((["font", "Comic Sans"], 'no font mapping for the key "Comic Sans"'),
                             (["lineweight", "999"], "no lineweight mapping for the key 999"),
                             (["layer", "Doors", "", "ExteriorWall"], None),
                             (["pattern", "Model", "Solid fill"], None)):
            result = run("lookup", EXAMPLE, *key)
            self.assertEqual((result.returncode, result.stdout), (1, b""), key)
            if message:
                self.assertIn(message, text(result)[1])

    def test_a_malformed_key_or_file_exits_1(self) -> None:
        for key, message in ((["lineweight", "4294967296"], "out of range"),
                             (["pattern", "Hatched", "x"], 'unknown fill pattern target "Hatched"'),
                             (["layer", "Walls", "", "Curved"], 'unknown special type "Curved"')):
            result = run("lookup", EXAMPLE, *key)
            self.assertEqual(result.returncode, 1, key)
            self.assertIn(message, text(result)[1])
        result = run("lookup", str(self.folder / "missing"), "font", "Arial")
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot open the file", text(result)[1])


class Check(Scratch):
    def test_a_well_formed_file(self) -> None:
        result = run("check", EXAMPLE)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("well-formed; the tables hold 349 mappings (font 43, linetype 32, "
                      "lineweight 26, pattern 40, layer 208)", text(result)[0])

    def test_reports_each_bad_input_with_file_line_and_column(self) -> None:
        lines = "exportmap 1\n[lineweight]\n"
        cases = {
            "binary": (bytes(range(256)) * 64, r":1:1: error: (NUL byte|invalid UTF-8)"),
            "invalid-utf8": (lines + "1 -> \xff", None),
            "nul": ((lines + "1 -> a\0b\n").encode(), r":3:7: error: NUL byte"),
            "long-line": (lines + "1 -> " + "x" * (1 << 20) + "\n",
                          r":3:1: error: line of 1048581 bytes; expected at most 65536"),
            "empty": (b"", r":1:1: error: empty file; expected the header line"),
            "beyond-32-bits": (lines + "4294967296 -> x\n",
                               r":3:1: error: number 4294967296 is out of range; expected a 32-bit"),
            "unknown-name": ("exportmap 1\n[pattern]\nHatched x -> y\n",
                             r":3:1: error: unknown fill pattern target \"Hatched\"; expected one of Drafting, Model"),
        }
        for name, (data, pattern) in cases.items():
            with self.subTest(name):
                if name == "invalid-utf8":
                    data = (lines + "1 -> ").encode() + b"\xff\n"
                    pattern = r":3:6: error: invalid UTF-8: byte 0xFF"
                path = self.write(name, data)
                result = run("check", path)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                err = result.stderr.decode("utf-8")
                self.assertRegex(err, "^" + path.replace("\\", "\\\\") + pattern)
        for path, message in ((str(self.folder / "missing"),
                               "cannot open the file: No such file or directory"),
                              (str(self.folder), "is a directory; expected a mapping file")):
            result = run("check", path)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(text(result)[1], f"{path}: error: {message}\n")

    def test_reports_every_malformed_line(self) -> None:
        path = self.write("three.exportmap",
                          "exportmap 1\n[font]\nA -> B\nC\n[lineweight]\nx -> y\n5 -> z\n[nope]\n")
        result = run("check", path)
        self.assertEqual(result.returncode, 1)
        errors = [line for line in text(result)[1].splitlines() if ": error: " in line]
        self.assertEqual([e.split(":")[1:3] for e in errors], [["4", "2"], ["6", "1"], ["8", "2"]])
        self.assertIn("3 malformed lines", text(result)[1])


class Stats(Scratch):
    def test_every_count_balances_at_exit(self) -> None:
        for args in (["show"], ["show", "--format", "json"], ["check", EXAMPLE],
                     ["lookup", EXAMPLE, "font", "Arial"], ["lookup", EXAMPLE, "layer", "Walls", ""],
                     ["lookup", EXAMPLE, "font", "nope"]):
            with self.subTest(args):
                result = run("--stats", *args)
                err = text(result)[1]
                self.assertIn("every count balances", err)
                created, disposed, finalised = (int(n) for n in re.search(
                    r"host objects \(proxies and lists\): (\d+) created, (\d+) disposed, (\d+) finalised, 0 pending", err).groups())
                self.assertEqual(created, disposed + finalised)
                self.assertGreater(disposed, 0)  # what the tool disposed itself
                placed, emptied = (int(n) for n in re.search(
                    r"hospice: (\d+) records placed, (\d+) emptied, 0 held", err).groups())
                self.assertEqual(placed, emptied)
                if args[0] == "show":
                    # The proxies of a walk are left to the collector, and through the
                    # finaliser thread their native objects reach the hospice.
                    self.assertGreater(finalised, 0)
                    self.assertGreater(placed, 0)
                self.assertIn("native objects still alive: 0", err)

    def test_the_hospice_takes_every_finalised_proxy_of_a_large_file(self) -> None:
        # Far more proxies are finalised than the hospice holds: the tool empties it as it goes.
        lines = ["exportmap 1", "[font]"] + [f"F{i} -> D{i}" for i in range(6000)] + ["[layer]"]
        lines += [f'C{i} S -> layer=L{i} modifiers=(Level "-") cut-modifiers=(Level "_")'
                  for i in range(2000)]
        result = run("--stats", "show", self.write("large.exportmap", "\n".join(lines) + "\n"))
        err = text(result)[1]
        self.assertEqual(result.returncode, 0, err)
        finalised = int(re.search(r"(\d+) finalised", err).group(1))
        placed = int(re.search(r"(\d+) records placed", err).group(1))
        self.assertEqual(finalised, 6000 * 2 + 2000 * 4)
        self.assertEqual(placed, finalised)

    def test_statistics_stay_off_stdout(self) -> None:
        # The statistics stay off stdout, and may follow the command.
        result = run("show", "--format", "json", "--stats")
        self.assertEqual(len(json.loads(result.stdout)["layer"]), 208)


if __name__ == "__main__":
    EXPORTMAP, EXAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)

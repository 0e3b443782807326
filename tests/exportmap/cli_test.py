"""exportmap run as a user runs it, and as a hostile caller would: each command, its exit
statuses, the round trip through --format map, the bad inputs check must survive, the --stats
balance, output that cannot be written, pipes and streams as input, mistakes answered with the
nearest names, warnings for keys that look alike, the JSON forms and their schema, the
progress line and the bash completion.

Usage: cli_test.py EXPORTMAP EXAMPLE_FILE
"""

from __future__ import annotations

import json
import os
import pty
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import unicodedata
from pathlib import Path

EXPORTMAP = ""
EXAMPLE = ""
SOURCE_TREE = Path(__file__).resolve().parents[2]
SCHEMA = SOURCE_TREE / "docs" / "exportmap.schema.json"
TIMEOUT = 60  # seconds; no input may make the tool hang


def run(*args: str) -> subprocess.CompletedProcess[bytes]:
    return subprocess.run([EXPORTMAP, *args], capture_output=True, timeout=TIMEOUT, check=False)


def big_file(fonts: int = 20000) -> str:
    """A file whose output is far larger than a pipe's buffer."""
    return "\n".join(["exportmap 1", "[font]"] + [f"Font{i} -> Destination{i}" for i in range(fonts)]) + "\n"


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
Wände "Schnitt muster" 0 -> category-type=99 color=-5 cut-color=2147483647 modifiers=(99 "", UnknownType "\\"") cut-modifiers=(Level "ü", Workset "_", Level "ü")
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
        for args in (["--version"], ["-V"], ["-V", "show"], ["show", "--version"]):
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, 0)
                self.assertRegex(text(result)[0], r"^exportmap \d+\.\d+\.\d+\n$")

    def test_usage_errors_exit_2_on_stderr(self) -> None:
        for args in ([], ["frobnicate"], ["--bogus", "show"], ["show", "--format", "xml"],
                     ["check"], ["lookup", EXAMPLE, "font"], ["lookup", EXAMPLE, "colour", "x"],
                     ["lookup", EXAMPLE, "pattern", "Model"], ["lookup", EXAMPLE, "font", "a", "b"],
                     ["show", "--fromat", "json"], ["show", EXAMPLE, EXAMPLE], ["check", "-x", EXAMPLE],
                     ["show", "--format"], ["lookup", "--strict", EXAMPLE, "font", "Arial"]):
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, b"", args)
            # Every message is the tool's, prefixed as all of them are.
            lines = text(result)[1].splitlines()
            self.assertTrue(lines[0].startswith("exportmap: "), (args, lines))
            self.assertIn(lines[1:], ([], ["Run with --help for more information."]), args)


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

    def test_json_is_one_document_with_a_record_to_a_line(self) -> None:
        # As the README says: one document, read whole; each mapping's record on a line of
        # its own inside it (what lets it be written as it goes).
        out = text(run("show", "--format", "json", EXAMPLE))[0]
        tables = json.loads(out)
        records = sum(len(records) for records in tables.values())
        lines = out.splitlines()
        record_lines = [line for line in lines if line.lstrip().startswith("{\"")]
        self.assertEqual(len(record_lines), records)
        self.assertGreater(len(lines) - records, 0)

    def test_json_holds_every_value(self) -> None:
        result = run("show", "--format", "json", self.write("a.exportmap", AWKWARD))
        self.assertEqual(result.returncode, 0, result.stderr)
        tables = json.loads(result.stdout)
        self.assertEqual(list(tables), ["font", "linetype", "lineweight", "pattern", "layer"])
        self.assertIn({"originalFontName": "Ünïcödé 字体 🧱", "destinationFontName": ""}, tables["font"])
        self.assertEqual(tables["lineweight"][0], {"originalLineweight": -2147483648,
                                                   "destinationLineweightName": "min"})
        # Enumerations are always their name as a string; a value that names no member has its
        # number as the name, and as a JSON number beside it.
        self.assertIn({"originalFillPatternType": "7", "originalFillPatternTypeNumber": 7,
                       "originalFillPatternName": "number target", "destinationPatternName": "x"},
                      tables["pattern"])
        self.assertIn({"originalFillPatternType": "Model", "originalFillPatternName": "",
                       "destinationPatternName": ""}, tables["pattern"])
        walls = next(m for m in tables["layer"] if m["key"]["categoryName"] == "Wände")
        self.assertEqual(walls["key"], {"categoryName": "Wände", "subCategoryName": "Schnitt muster",
                                        "specialType": "0", "specialTypeNumber": 0})
        self.assertEqual((walls["info"]["categoryType"], walls["info"]["categoryTypeNumber"]),
                         ("99", 99))
        self.assertEqual(walls["info"]["layerModifiers"],
                         [{"modifierType": "99", "modifierTypeNumber": 99, "separator": ""},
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

    def test_a_malformed_key_is_a_wrong_command_line_and_a_bad_file_exits_1(self) -> None:
        # Key values the file format refuses are a mistake on the command line, as a wrong
        # number of them is: both exit 2.
        for key, message in ((["lineweight", "4294967296"], "out of range"),
                             (["lineweight", "thin"], '"thin" is not a number'),
                             (["lineweight", "1", "2"], "takes one key value: NUMBER, got 2 values"),
                             (["pattern", "Hatched", "x"], 'unknown fill pattern target "Hatched"'),
                             (["pattern", "Model"], "takes two key values"),
                             (["layer", "Walls", "", "Curved"], 'unknown special type "Curved"'),
                             (["layer", "Walls"], "takes two or three key values")):
            result = run("lookup", EXAMPLE, *key)
            self.assertEqual((result.returncode, result.stdout), (2, b""), key)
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


class Output(Scratch):
    """Output is never lost without a word: checked writes, a flush at exit, no SIGPIPE."""

    def test_output_that_cannot_be_written_fails_with_the_reason(self) -> None:
        def closed() -> None:
            os.close(1)

        commands = (["show", EXAMPLE], ["show", "--format", "json", EXAMPLE], ["check", EXAMPLE],
                    ["lookup", EXAMPLE, "font", "Arial"], ["--help"], ["--version"])
        cases = (("stdout closed", {"preexec_fn": closed}, "stdout is closed or not open for writing; expected somewhere to write the output"),
                 ("stdout read-only", {"stdout": "/dev/null:r"}, "stdout is closed or not open for writing; expected somewhere to write the output"),
                 ("/dev/full", {"stdout": "/dev/full:w"}, "cannot write to stdout: No space left on device"))
        for name, how, message in cases:
            for args in commands:
                with self.subTest(name, args=args):
                    options = dict(how)
                    if "stdout" in options:
                        path, mode = options["stdout"].split(":")
                        options["stdout"] = open(path, "rb" if mode == "r" else "wb")
                    original = Path(EXAMPLE).read_bytes()
                    try:
                        result = subprocess.run([EXPORTMAP, *args], stderr=subprocess.PIPE,
                                                timeout=TIMEOUT, check=False, **options)
                    finally:
                        if "stdout" in options:
                            options["stdout"].close()
                    self.assertEqual(result.returncode, 3)
                    self.assertEqual(result.stderr.decode(), f"exportmap: error: {message}\n")
                    self.assertEqual(Path(EXAMPLE).read_bytes(), original)

    def test_a_closed_pipe_ends_the_tool_quietly_with_status_4(self) -> None:
        path = self.write("big.exportmap", big_file())
        for fmt in ("table", "json", "map"):
            for stats in ([], ["--stats"]):
                with self.subTest(fmt, stats=stats):
                    with subprocess.Popen([EXPORTMAP, *stats, "show", "--format", fmt, path],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
                        assert process.stdout is not None and process.stderr is not None
                        self.assertEqual(len(process.stdout.read(10)), 10)
                        process.stdout.close()  # as `| head -c 10` does
                        err = process.stderr.read().decode()
                        self.assertEqual(process.wait(TIMEOUT), 4, err)
                    if stats:
                        # Stopped in the middle of the walk, the tool still leaves nothing behind.
                        self.assertIn("every count balances", err)
                    else:
                        self.assertEqual(err, "")

    def test_a_non_blocking_stdout_is_waited_for_not_given_up(self) -> None:
        path = self.write("big.exportmap", big_file())
        expected = run("show", "--format", "json", path).stdout
        reader, writer = os.pipe()
        os.set_blocking(writer, False)  # as some parents leave the descriptor they pass on
        try:
            with subprocess.Popen([EXPORTMAP, "show", "--format", "json", path], stdout=writer,
                                  stderr=subprocess.PIPE) as process:
                os.close(writer)
                writer = -1
                time.sleep(0.5)  # the pipe fills while nobody reads
                received = b""
                while chunk := os.read(reader, 65536):
                    received += chunk
                assert process.stderr is not None
                err = process.stderr.read()
                self.assertEqual((process.wait(TIMEOUT), err), (0, b""))
        finally:
            os.close(reader)
            if writer != -1:
                os.close(writer)
        self.assertEqual(received, expected)

    def test_a_stderr_whose_reader_went_away_keeps_the_status(self) -> None:
        bad = self.write("bad.exportmap", "exportmap 1\n[font]\n" + "".join(f"x{i}\n" for i in range(3000)))
        for args, status in ((["check", bad], 1), (["show", bad], 1), (["--stats", "check", bad], 1),
                             (["lookup", EXAMPLE, "font", "nope"], 1), (["lookup", EXAMPLE, "lineweight", "x"], 2),
                             (["--bogus"], 2), (["shwo"], 2)):
            with self.subTest(args):
                reader, writer = os.pipe()
                os.close(reader)  # every write to stderr fails with EPIPE
                try:
                    result = subprocess.run([EXPORTMAP, *args], stdout=subprocess.DEVNULL, stderr=writer,
                                            timeout=TIMEOUT, check=False)
                finally:
                    os.close(writer)
                self.assertEqual(result.returncode, status)

    def test_a_closed_stderr_never_lets_messages_into_the_input(self) -> None:
        path = self.write("bad.exportmap", "exportmap 1\n[font]\nArial\n")
        before = Path(path).read_bytes()
        result = subprocess.run([EXPORTMAP, "check", path], capture_output=False, stdout=subprocess.PIPE,
                                preexec_fn=lambda: os.close(2), timeout=TIMEOUT, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(Path(path).read_bytes(), before)


class Input(Scratch):
    """`-`, /dev/stdin, FIFOs and process substitution are read as streams, within the limits."""

    def test_reads_standard_input_pipes_and_process_substitution(self) -> None:
        data = Path(EXAMPLE).read_bytes()
        fifo = str(self.folder / "fifo")
        os.mkfifo(fifo)

        def feed_fifo() -> None:
            with open(fifo, "wb") as writer:
                writer.write(data)

        ways = (("-", [EXPORTMAP, "check", "-"], data, "<stdin>"),
                ("/dev/stdin", [EXPORTMAP, "check", "/dev/stdin"], data, "/dev/stdin"),
                ("fifo", [EXPORTMAP, "check", fifo], None, fifo),
                ("process substitution", ["bash", "-c", 'exec "$0" check <(cat "$1")', EXPORTMAP, EXAMPLE],
                 None, "/dev/fd/"))
        for name, command, given, shown in ways:
            with self.subTest(name):
                feeder = threading.Thread(target=feed_fifo) if name == "fifo" else None
                if feeder:
                    feeder.start()
                result = subprocess.run(command, input=given, capture_output=True, timeout=TIMEOUT, check=False)
                if feeder:
                    feeder.join()
                out, err = text(result)
                self.assertEqual((result.returncode, err), (0, ""))
                self.assertTrue(out.startswith(shown), out)
                self.assertIn(": well-formed; the tables hold 349 mappings", out)
        shown_from_stdin = subprocess.run([EXPORTMAP, "show", "--format", "json", "-"], input=data,
                                          capture_output=True, timeout=TIMEOUT, check=False)
        self.assertEqual(shown_from_stdin.stdout, run("show", "--format", "json", EXAMPLE).stdout)

    def test_streams_keep_the_size_and_line_limits(self) -> None:
        cases = ((["check", "/dev/zero"], None,
                  "/dev/zero: error: input of more than 67108864 bytes; expected at most 67108864 bytes"),
                 (["check", "-"], b"exportmap 1\n[font]\n" + b"x" * 70000 + b" -> y\n",
                  "<stdin>:3:1: error: line of 70005 bytes; expected at most 65536 bytes"))
        for args, given, message in cases:
            with self.subTest(args):
                result = subprocess.run([EXPORTMAP, *args], input=given, capture_output=True,
                                        timeout=TIMEOUT, check=False)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertIn(message, text(result)[1])


class Mistakes(Scratch):
    """Mistakes say how to fix them, with one exit status for each kind."""

    def test_unknown_names_get_the_nearest_ones(self) -> None:
        cases = ((["shwo", EXAMPLE], 'exportmap: unknown command "shwo"; expected one of show, lookup, check; '
                                     'did you mean "show"?'),
                 (["Check", EXAMPLE], 'did you mean "check"?'),
                 (["--stats", "lokup", EXAMPLE], 'did you mean "lookup"?'),
                 (["frobnicate"], 'unknown command "frobnicate"; expected one of show, lookup, check\n'),
                 (["help", "shwo"], 'did you mean "show"?'),
                 (["lookup", EXAMPLE, "fonts", "Arial"],
                  'unknown family "fonts"; expected one of font, linetype, lineweight, pattern, layer; '
                  'did you mean "font"?'),
                 (["lookup", EXAMPLE, "Layer", "Walls", ""], 'did you mean "layer"?'),
                 (["show", "--format", "jsno"], 'unknown value "jsno"; expected one of table, json, map; '
                                                'did you mean "json"?'),
                 (["check", "--format", "table", EXAMPLE], 'expected one of text, json\n'),
                 (["show", "--fromat", "json"],
                  'exportmap: unknown option "--fromat" for show; expected one of --format, --help, '
                  '--stats, --version; did you mean "--format"?\n'),
                 (["check", "--strcit", EXAMPLE], 'did you mean "--strict"?'),
                 (["lookup", "--fromat=json", EXAMPLE, "font", "Arial"], 'did you mean "--format"?'),
                 (["--stat", "show"], 'did you mean "--stats"?'),
                 (["show", "--strict"], 'unknown option "--strict" for show; expected one of --format, '
                                        '--help, --stats, --version\n'),
                 (["show", EXAMPLE, "more"], 'exportmap: unexpected argument "more" for show\n'),
                 ([], "exportmap: a command is required; expected one of show, lookup, check\n"),
                 (["--verison"], 'exportmap: unknown option "--verison"; expected one of --help, '
                                 '--stats, --version; did you mean "--version"?\n'),
                 (["check"], "exportmap: check: FILE is required\n"))
        for args, message in cases:
            with self.subTest(args):
                result = run(*args)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertIn(message, text(result)[1])

    def test_a_key_without_a_mapping_gets_the_nearest_keys(self) -> None:
        cases = ((["font", "arial"], "no font mapping for the key arial; did you mean Arial?"),
                 (["font", "times new roman"], 'the key "times new roman"; did you mean "Times New Roman"?'),
                 (["font", "Arial\u00a0"], "did you mean Arial?"),  # a no-break space folds to a space
                 (["pattern", "Drafting", "beton arme"], 'did you mean Drafting "Béton armé"?'),
                 (["layer", "walls", ""], 'no layer mapping for the key walls "" Default; did you mean Walls "" Default?'),
                 (["font", "Comic Sans"], 'no font mapping for the key "Comic Sans"\n'))
        for key, message in cases:
            with self.subTest(key):
                result = run("lookup", EXAMPLE, *key)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertIn(message, text(result)[1])
        # Enumeration members on the command line, as in files.
        result = run("lookup", EXAMPLE, "pattern", "drafting", "Béton armé")
        self.assertEqual(result.returncode, 2)
        self.assertIn('did you mean "Drafting"?', text(result)[1])

    def test_help_is_a_command_too(self) -> None:
        for args, same in ((["help"], ["--help"]), (["help", "show"], ["show", "--help"]),
                           (["help", "check"], ["check", "--help"])):
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, run(*same).stdout)

    def test_help_fits_80_columns_and_shows_examples(self) -> None:
        for command in ("", "show", "lookup", "check"):
            with self.subTest(command):
                out, _ = text(run(*([command] if command else []), "--help"))
                long = [line for line in out.splitlines() if len(line) > 80]
                self.assertEqual(long, [])
                self.assertIn("Examples:\n  exportmap " + command, out)

    def test_a_broken_section_header_is_one_error(self) -> None:
        path = self.write("fonts.exportmap", "exportmap 1\n[fonts]\n" + "".join(f"F{i} -> D{i}\n" for i in range(5)))
        result = run("check", path)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(text(result)[1],
                         f'{path}:2:2: error: unknown section "fonts"; expected a section name (font, linetype, '
                         f'lineweight, pattern or layer); did you mean "font"?\n{path}: 1 malformed line\n')

    def test_counts_are_singular_or_plural(self) -> None:
        for mappings, expected in ((["A -> B"], "the tables hold 1 mapping (font 1, linetype 0"),
                                   (["A -> B", "C -> D"], "the tables hold 2 mappings (font 2,")):
            with self.subTest(expected):
                path = self.write("n.exportmap", "exportmap 1\n[font]\n" + "\n".join(mappings) + "\n")
                self.assertIn(expected, text(run("check", path))[0])

    def test_a_file_in_a_wide_encoding_is_reported_once(self) -> None:
        content = Path(EXAMPLE).read_text(encoding="utf-8")
        for encoding, name, how in (("utf-16", "UTF-16LE", "by its byte order mark"),
                                    ("utf-16-be", "UTF-16BE", "by the NUL bytes between its characters"),
                                    ("utf-32", "UTF-32LE", "by its byte order mark"),
                                    ("utf-32-be", "UTF-32BE", "by the NUL bytes between its characters")):
            with self.subTest(encoding):
                path = self.write("wide.exportmap", content.encode(encoding))
                result = run("check", path)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(text(result)[1],
                                 f"{path}: error: the file is {name} ({how}); expected UTF-8 text: "
                                 f"convert it with iconv -f {name} -t UTF-8\n")


NFC = unicodedata.normalize("NFC", "Überschrift")
NFD = unicodedata.normalize("NFD", "Überschrift")


class Lookalikes(Scratch):
    """Keys a reader cannot tell apart are warned of, and the writer makes them visible."""

    def test_check_warns_of_keys_a_reader_cannot_tell_apart(self) -> None:
        cases = (("font", f'"{NFC}" -> a', f'"{NFD}" -> b', "Unicode normalisation"),
                 ("font", "Arial -> a", '"Arial\\u{A0}" -> b', "invisible characters or spaces (U+00A0)"),
                 ("font", '"Times New Roman" -> a', '"Times  New Roman" -> b', "spaces"),
                 ("linetype", "Dash -> a", '"Da\\u{200B}sh" -> b', "(U+200B)"),
                 ("pattern", "Model Brick -> a", 'Model "Bri\\u{200D}ck" -> b', "(U+200D)"),
                 ("layer", 'Walls "" -> layer=a', '"Walls\\u{2060}" "" -> layer=b', "(U+2060)"))
        for family, first, second, reason in cases:
            with self.subTest(family=family, second=second):
                path = self.write("twins.exportmap", f"exportmap 1\n[{family}]\n{first}\n{second}\n")
                result = run("check", path)
                out, err = text(result)
                self.assertEqual(result.returncode, 0, err)
                self.assertIn("well-formed, with 1 warning;", out)
                self.assertRegex(err, rf"^{re.escape(path)}:4: warning: key .* looks the same as the key .* "
                                      rf"at line 3: they differ only by .*{re.escape(reason)}")
                self.assertEqual(err.count("\n"), 1)
                self.assertEqual(run("check", "--strict", path).returncode, 1)

    def test_keys_that_differ_visibly_are_not_warned_of(self) -> None:
        path = self.write("distinct.exportmap",
                          "exportmap 1\n[font]\nArial -> a\narial -> b\n[pattern]\nModel Brick -> a\n"
                          "Drafting Brick -> b\n[layer]\nWalls \"\" -> layer=a\nWalls \"\" ExteriorWall -> layer=b\n")
        result = run("check", "--strict", path)
        self.assertEqual((result.returncode, text(result)[1]), (0, ""))

    def test_bidirectional_controls_in_names_are_warned_of(self) -> None:
        path = self.write("bidi.exportmap", 'exportmap 1\n[font]\nArial -> "\\u{202E}evil"\n')
        err = text(run("check", path))[1]
        self.assertIn(f'{path}:3: warning: the name "\\u{{202E}}evil" holds the bidirectional control U+202E', err)

    def test_invisible_characters_are_written_as_escapes_that_read_back_the_same(self) -> None:
        source = self.write("hidden.exportmap",
                            'exportmap 1\n[font]\n"\\u{202E}gpj.exe" -> "a\\u{200B}b"\n"Arial\\u{A0}" -> x\n')
        written = run("show", "--format", "map", source).stdout.decode()
        self.assertIn('"\\u{202E}gpj.exe" -> "a\\u{200B}b"', written)
        self.assertIn('"Arial\\u{A0}" -> x', written)
        for raw in ("\u202e", "\u200b", "\u00a0"):
            self.assertNotIn(raw, written)
        table = run("show", source).stdout.decode()
        self.assertIn('"\\u{202E}gpj.exe"', table)
        raw_json = run("show", "--format", "json", source).stdout
        self.assertIn(b'"\\u202egpj.exe"', raw_json)
        self.assertEqual(json.loads(raw_json)["font"][1]["originalFontName"], "\u202egpj.exe")
        again = self.write("again.exportmap", written)
        self.assertEqual(run("show", "--format", "json", again).stdout, raw_json)


class JsonForms(Scratch):
    """The JSON forms: their documented schema, and check's diagnostics as records."""

    def validate(self, document: object, definition: str | None = None) -> None:
        import jsonschema  # Debian's python3-jsonschema (tools/ensure-toolchain.sh)

        schema = json.loads(SCHEMA.read_text(encoding="utf-8"))
        if definition:
            schema = {**schema, "$ref": f"#/$defs/{definition}"}
            for key in ("type", "properties", "required", "additionalProperties"):
                schema.pop(key)
        jsonschema.validate(document, schema)

    def test_every_output_follows_the_schema(self) -> None:
        awkward = self.write("a.exportmap", AWKWARD)
        for source in (EXAMPLE, awkward):
            with self.subTest(source):
                self.validate(json.loads(run("show", "--format", "json", source).stdout))
        bad = self.write("bad.exportmap", "exportmap 1\n[font]\nArial\n")
        for source in (EXAMPLE, bad, str(self.folder / "missing")):
            with self.subTest(check=source):
                self.validate(json.loads(run("check", "--format", "json", source).stdout), "checkReport")
        for key in (["font", "Arial"], ["linetype", "Strichpunkt"], ["lineweight", "-1"],
                    ["pattern", "Drafting", "Béton armé"], ["layer", "Walls", "", "ExteriorWall"]):
            with self.subTest(lookup=key):
                result = run("lookup", "--format", "json", EXAMPLE, *key)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.count(b"\n"), 1)
                record = json.loads(result.stdout)
                self.validate(record, "mapping")
                shown = json.loads(run("show", "--format", "json", EXAMPLE).stdout)[key[0]]
                self.assertIn(record, shown)
        # A value that names no member is refused where a member name is required.
        import jsonschema

        with self.assertRaises(jsonschema.ValidationError):
            self.validate({"modifierType": "Levels", "separator": "-"}, "layerModifier")

    def test_names_that_are_not_utf8_or_not_visible_come_out_as_valid_escaped_json(self) -> None:
        # A file name is any bytes: this one holds a byte that is no UTF-8 (it becomes U+FFFD)
        # and a zero-width space; the names in the file a bidirectional override and DEL.
        path = self.write("\udcff\u200bx.exportmap", 'exportmap 1\n[font]\n"\\u{202E}a" -> "b\\u{7F}"\n')
        cases = ((["check", "--format", "json", path], [b"\\u200b"],
                  lambda d: d["file"], f"{self.folder}/\ufffd\u200bx.exportmap"),
                 (["show", "--format", "json", path], [b"\\u202e", b"\\u007f"],
                  lambda d: list(d["font"][0].values()), ["\u202ea", "b\x7f"]))
        for args, escapes, value, expected in cases:
            with self.subTest(args[0]):
                result = run(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                for escape in escapes:
                    self.assertIn(escape, result.stdout)
                for raw in ("\u200b", "\u202e", "\x7f"):
                    self.assertNotIn(raw.encode(), result.stdout)
                self.assertEqual(value(json.loads(result.stdout)), expected)

    def test_check_gives_its_diagnostics_as_records(self) -> None:
        bad = self.write("bad.exportmap", "exportmap 1\n[font]\nArial\n[lineweight]\nx -> y\n")
        twins = self.write("twins.exportmap", "exportmap 1\n[font]\nArial -> a\n\"Arial\\u{200B}\" -> b\n")
        missing = str(self.folder / "missing")
        cases = ((EXAMPLE, 0, True, [], {"font": 43, "linetype": 32, "lineweight": 26, "pattern": 40, "layer": 208}),
                 (bad, 1, False, [("error", 3, 6), ("error", 5, 1)], None),
                 (twins, 0, True, [("warning", 4, None)], {"font": 2, "linetype": 0, "lineweight": 0,
                                                           "pattern": 0, "layer": 0}),
                 (missing, 1, False, [("error", None, None)], None))
        for path, status, well_formed, diagnostics, tables in cases:
            with self.subTest(path):
                result = run("check", "--format", "json", path)
                self.assertEqual((result.returncode, result.stderr), (status, b""))
                report = json.loads(result.stdout)
                self.assertEqual((report["file"], report["wellFormed"], report["tables"]),
                                 (path, well_formed, tables))
                self.assertEqual([(d["severity"], d.get("line"), d.get("column")) for d in report["diagnostics"]],
                                 diagnostics)
                self.assertTrue(all(d["message"] for d in report["diagnostics"]))


class Progress(Scratch):
    """A progress line on stderr when it is a terminal and the input takes a while."""

    def slow_check(self, stderr_is_terminal: bool) -> bytes:
        fifo = str(self.folder / "slow")
        os.mkfifo(fifo)
        master, slave = pty.openpty() if stderr_is_terminal else (None, None)
        with subprocess.Popen([EXPORTMAP, "check", fifo], stdout=subprocess.DEVNULL,
                              stderr=slave if slave is not None else subprocess.PIPE) as process:
            if slave is not None:
                os.close(slave)
            with open(fifo, "wb") as writer:
                writer.write(b"exportmap 1\n")
                writer.flush()
                time.sleep(1.5)  # the input takes a while to come
                writer.write(b"[font]\nA -> B\n")
            if master is None:
                assert process.stderr is not None
                err = process.stderr.read()
            self.assertEqual(process.wait(TIMEOUT), 0)
        if master is None:
            return err
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal's other side is closed
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        return shown

    def test_a_terminal_gets_a_progress_line_that_is_cleared(self) -> None:
        shown = self.slow_check(stderr_is_terminal=True)
        self.assertRegex(shown, rb"\rexportmap: reading .*slow: [0-9.]+ MB read\x1b\[K")
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)

    def test_nothing_when_stderr_is_not_a_terminal(self) -> None:
        self.assertEqual(self.slow_check(stderr_is_terminal=False), b"")



class Completion(Scratch):
    """The bash completion, as the build writes it with the tool, offers what the command line
    takes at each place."""

    def setUp(self) -> None:
        super().setUp()
        written = run("--bash-completion")
        self.assertEqual((written.returncode, written.stderr), (0, b""))
        self.script = written.stdout.decode()
        self.completion = self.write("exportmap.bash", written.stdout)

    def complete(self, line: str) -> list[str]:
        words = line.split(" ")
        # bash-completion sources the script inside a function of its own, as here.
        script = (f'load() {{ source "{self.completion}"; }}; load; COMP_WORDS=({" ".join(repr(w) for w in words)}); '
                  f'COMP_CWORD={len(words) - 1}; _exportmap; printf "%s\\n" "${{COMPREPLY[@]}}"')
        result = subprocess.run(["bash", "-c", script], capture_output=True, timeout=TIMEOUT, check=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        return sorted(filter(None, result.stdout.decode().splitlines()))

    def test_completes_each_place_of_the_command_line(self) -> None:
        example_folder = str(Path(EXAMPLE).parent) + "/"
        cases = (("exportmap ", ["--help", "--stats", "--version", "check", "help", "lookup", "show"]),
                 ("exportmap sh", ["show"]),
                 ("exportmap --stats l", ["lookup"]),
                 ("exportmap show --format ", ["json", "map", "table"]),
                 ("exportmap check --format ", ["json", "text"]),
                 ("exportmap check --", ["--format", "--help", "--stats", "--strict"]),
                 ("exportmap help ", ["check", "lookup", "show"]),
                 (f"exportmap lookup {EXAMPLE} line", ["linetype", "lineweight"]),
                 (f"exportmap lookup --format json {EXAMPLE} pattern ", ["Drafting", "Model"]),
                 (f"exportmap lookup {EXAMPLE} layer Walls '' Ext", ["ExteriorWall"]),
                 (f"exportmap lookup {EXAMPLE} font ", []),
                 (f"exportmap lookup {EXAMPLE} pattern Model ", []),
                 ("exportmap --", ["--help", "--stats", "--version"]),
                 (f"exportmap show --format json {EXAMPLE} ", []),
                 (f"exportmap check {example_folder}office", [EXAMPLE]))
        for line, expected in cases:
            with self.subTest(line):
                self.assertEqual(self.complete(line), expected)

    def test_is_marked_generated_and_its_option_stays_hidden(self) -> None:
        self.assertIn("Generated by `exportmap --bash-completion`", self.script.splitlines()[0])
        self.assertNotIn(b"--bash-completion", run("--help").stdout)
        refused = run("show", "--bash-completio")
        self.assertEqual(refused.returncode, 2)
        self.assertNotIn(b"--bash-completion", refused.stderr)


if __name__ == "__main__":
    EXPORTMAP, EXAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)

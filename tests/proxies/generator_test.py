"""The generator's modes: it writes only what changed, and --check reports drift by name.

Run with tools/ on the import path (CTest sets PYTHONPATH), as the generator itself runs."""

from __future__ import annotations

import contextlib
import dataclasses
import io
import re
import tempfile
import types
import unittest
from pathlib import Path

import generate_proxies
from proxygen import format_grammar
from proxygen.families import DESCRIPTION
from proxygen.model import (
    INT32,
    Arg,
    Constructor,
    ConstructorKind,
    EnumerationMember,
    proxy,
    validate,
)
from proxygen.writer import CodeWriter


def run(*args: str) -> tuple[int, str]:
    err = io.StringIO()
    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
        status = generate_proxies.main(list(args))
    return status, err.getvalue()


class GeneratedOutput(unittest.TestCase):
    """A fresh generation into a scratch folder, self.root."""

    def setUp(self) -> None:
        self._scratch = tempfile.TemporaryDirectory()
        self.root = Path(self._scratch.name)
        self.assertEqual(run("--output", str(self.root))[0], 0)

    def tearDown(self) -> None:
        self._scratch.cleanup()


class GeneratorModes(GeneratedOutput):
    def test_fresh_output_passes_the_check(self) -> None:
        self.assertEqual(run("--check", str(self.root)), (0, ""))

    def test_unchanged_files_are_not_rewritten(self) -> None:
        unit = self.root / "gensrc" / "APIExportFontTableProxy.cpp"
        before = unit.stat().st_mtime_ns
        self.assertEqual(generate_proxies.write(self.root, generate_proxies.generate()), [])
        self.assertEqual(unit.stat().st_mtime_ns, before)

    def test_edited_missing_and_stale_files_fail_the_check_naming_the_command(self) -> None:
        edited = self.root / "inc" / "APIExportFontKeyProxyTypeConverter.h"
        edited.write_text(edited.read_text(encoding="utf-8") + "// local edit\n", encoding="utf-8")
        (self.root / "gensrc" / "ProxyIdentityTable.h").unlink()
        stale = self.root / "gensrc" / "APIExportRetiredTableProxy.cpp"
        stale.write_text(generate_proxies.BANNER + "\n", encoding="utf-8")
        # A retired family's public header would otherwise still be installed for callers.
        stale_header = self.root / generate_proxies.PUBLIC_HEADERS / "APIExportRetiredTableProxy.h"
        stale_header.write_text(generate_proxies.BANNER + "\n", encoding="utf-8")

        status, report = run("--check", str(self.root))
        self.assertEqual(status, 1)
        self.assertIn("out of date: inc/APIExportFontKeyProxyTypeConverter.h", report)
        self.assertIn("missing: gensrc/ProxyIdentityTable.h", report)
        self.assertIn("no longer generated: gensrc/APIExportRetiredTableProxy.cpp", report)
        self.assertIn(
            "no longer generated: gensrc/include/interfaceapi/proxies/APIExportRetiredTableProxy.h",
            report,
        )
        self.assertIn("python3 tools/generate_proxies.py", report)

    def test_writing_removes_stale_generated_files_only(self) -> None:
        stale = self.root / "gensrc" / "APIExportRetiredTableProxy.cpp"
        stale.write_text(generate_proxies.BANNER + "\n", encoding="utf-8")
        stale_header = self.root / generate_proxies.PUBLIC_HEADERS / "APIExportRetiredTableProxy.h"
        stale_header.write_text(generate_proxies.BANNER + "\n", encoding="utf-8")
        hand_written = self.root / "gensrc" / ".clang-format"
        hand_written.write_text("DisableFormat: true\n", encoding="utf-8")
        generate_proxies.write(self.root, generate_proxies.generate())
        self.assertFalse(stale.exists())
        self.assertFalse(stale_header.exists())
        self.assertTrue(hand_written.exists())


class DescriptionChecks(unittest.TestCase):
    def test_descriptions_the_emitters_would_get_wrong_are_refused(self) -> None:
        family = DESCRIPTION.families[0]
        key = family.classes[0]
        cases = (
            # A proxy argument that names no described class.
            (
                (Constructor(ConstructorKind.COPY, (Arg("other", proxy("NoSuchProxy", "X")),)),),
                "NoSuchProxy",
            ),
            # A value constructor whose arguments are not the properties' values in order:
            # the family table pairs them up.
            (
                (Constructor(ConstructorKind.VALUE, (Arg("originalFontName", INT32),)),),
                "value constructor",
            ),
        )
        for constructors, problem in cases:
            broken = dataclasses.replace(key, constructors=constructors)
            description = dataclasses.replace(
                DESCRIPTION,
                families=(dataclasses.replace(family, classes=(broken,) + family.classes[1:]),)
                + DESCRIPTION.families[1:],
            )
            with self.subTest(problem), self.assertRaisesRegex(ValueError, problem):
                validate(description)

    def test_reference_texts_missing_or_naming_unknown_words_are_refused(self) -> None:
        family = DESCRIPTION.families[0]
        key = family.classes[0]
        for text, problem in (("", "ExportFontKeyProxy: no reference text"), ("A {nil}.", "{nil}")):
            broken = dataclasses.replace(key, doc=text)
            description = dataclasses.replace(
                DESCRIPTION,
                families=(dataclasses.replace(family, classes=(broken,) + family.classes[1:]),)
                + DESCRIPTION.families[1:],
            )
            with self.subTest(problem), self.assertRaisesRegex(ValueError, re.escape(problem)):
                validate(description)


class Templates(unittest.TestCase):
    """Anchored lines report the line they land on, wherever the template puts them: the
    identity table's lines come from them."""

    def test_anchors_count_expanded_and_written_lines(self) -> None:
        w = CodeWriter("purpose")  # lines 1 and 2: the banner and the purpose
        inner: dict[str, int] = {}
        outer = w.emit(
            """
            first
                $lines$
                $nested$
            last @last@
            """,
            lines=["a", "", "b"],
            nested=lambda: inner.update(w.emit("x\n$word$ @word@", word="y")),
        )
        self.assertEqual(
            w.text().splitlines()[2:], ["first", "    a", "", "    b", "    x", "    y", "last"]
        )
        self.assertEqual((inner, outer), ({"word": 8}, {"last": 9}))


class RegistrationOrder(GeneratedOutput):
    """The registrations run from one initialiser: Info, Key, then Table of each family,
    families Font, Linetype, Lineweight, Pattern; each class its creator, then its type pair."""

    def test_all_twelve_classes_register_in_family_order(self) -> None:
        unit = (self.root / "gensrc" / "APIProxyRegistrations.cpp").read_text()
        calls = re.findall(r"^\s*register(\w+)\(\);$", unit, re.MULTILINE)
        expected = [
            f"Export{family}{kind}Proxy"
            for family in ("Font", "Linetype", "Lineweight", "Pattern")
            for kind in ("Info", "Key", "Table")
        ]
        self.assertEqual(calls, expected)

    def test_only_the_initialiser_runs_registrations(self) -> None:
        # Each converter unit defines its registration function and calls none.
        for unit in (self.root / "gensrc").glob("API*ProxyTypeConverter.cpp"):
            text = unit.read_text()
            self.assertEqual(len(re.findall(r"^void register\w+\(\)$", text, re.MULTILINE)), 1)
            self.assertIsNone(re.search(r"^\s+register\w+\(\);$", text, re.MULTILINE), unit.name)

    def test_each_class_registers_its_creator_before_its_type_pair(self) -> None:
        for unit in (self.root / "gensrc").glob("API*ProxyTypeConverter.cpp"):
            text = unit.read_text()
            creator = text.index("init_runtime_map_")
            type_pair = text.index("init_type_map_")
            self.assertLess(creator, type_pair, unit.name)


class FormatGrammarMembers(unittest.TestCase):
    """The mapping format's grammar takes its enumeration rules from the description."""

    PAGE = (Path(__file__).resolve().parents[2] / format_grammar.PAGE).read_text(encoding="utf-8")

    def test_a_new_member_joins_its_rule_and_the_rest_of_the_page_stays(self) -> None:
        target = next(e for e in DESCRIPTION.enumerations if e.name == "FillPatternTargetProxy")
        grown = dataclasses.replace(
            target, members=target.members + (EnumerationMember("Analytical" * 9, 2),)
        )
        # with_members reads the description's enumerations alone.
        description = types.SimpleNamespace(
            enumerations=tuple(grown if e is target else e for e in DESCRIPTION.enumerations)
        )
        fresh = format_grammar.with_members(self.PAGE, description)  # type: ignore[arg-type]
        rule = ('target      = "Drafting" | "Model"\n'
                f'            | "{"Analytical" * 9}"\n'
                "            | number\n")
        # The rule wraps before the long member; everything else is the page as it was.
        self.assertEqual(fresh.replace(rule, 'target      = "Drafting" | "Model" | number\n'),
                         self.PAGE)

    def test_a_page_without_a_rule_is_refused(self) -> None:
        page = re.sub(r"^special .*\n", "", self.PAGE, flags=re.MULTILINE)
        with self.assertRaisesRegex(ValueError, "grammar rule `special`"):
            format_grammar.with_members(page, DESCRIPTION)

if __name__ == "__main__":
    unittest.main()

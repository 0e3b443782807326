#!/usr/bin/env python3
"""Turns the C++ examples of a Markdown page into one program that runs them in order.

Every block fenced as ```cpp is an example. A block fenced as ```cpp continued goes on
in the scope of the example before it, so a page can build one example up across prose.
Lines of an example that start with #include or `using namespace` apply to the whole page
and are moved to the top of the program. An example that defines `int main()` is a whole
program and runs as written (its main, which may not return a value, in a namespace); every other example runs as the body of a function, with an
OskeraApplication made for it unless the example makes its own. #line directives point the
compiler's messages at the page's own lines.
"""

from __future__ import annotations

import argparse
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

FENCE = re.compile(r"^```(\S*)\s*(.*?)\s*$")
HOISTED = re.compile(r"^\s*(#include\s|using namespace\s)")
MAIN = re.compile(r"\bint\s+main\s*\(\s*\)")


@dataclass
class Part:
    """A fenced block: its first line's number on the page and its lines."""

    line: int
    lines: list[str]


@dataclass
class Example:
    """One example: its block and the blocks that continue it."""

    parts: list[Part] = field(default_factory=list)

    @property
    def line(self) -> int:
        return self.parts[0].line

    def text(self) -> str:
        return "\n".join(line for part in self.parts for line in part.lines)


def read_examples(page: str) -> list[Example]:
    examples: list[Example] = []
    block: Part | None = None
    continued = False
    for number, line in enumerate(page.splitlines(), start=1):
        fence = FENCE.match(line)
        if block is None:
            if fence and fence.group(1) == "cpp":
                if fence.group(2) not in ("", "continued"):
                    raise ValueError(f"line {number}: unknown fence option {fence.group(2)!r}")
                block = Part(number + 1, [])
                continued = fence.group(2) == "continued"
            continue
        if fence and fence.group(1) == "":
            if continued:
                if not examples:
                    raise ValueError(f"line {block.line - 1}: nothing to continue")
                examples[-1].parts.append(block)
            else:
                examples.append(Example([block]))
            block = None
        else:
            block.lines.append(line)
    if block is not None:
        raise ValueError(f"line {block.line - 1}: the block is never closed")
    return examples


def program(examples: list[Example], page_name: str) -> str:
    hoisted: list[str] = []
    bodies: list[str] = []
    runs: list[str] = []

    def located(part: Part) -> list[str]:
        out = [f'#line {part.line} "{page_name}"']
        for line in part.lines:
            if HOISTED.match(line):
                if line.strip() not in hoisted:
                    hoisted.append(line.strip())
                out.append("")  # keeps the #line numbering true
            else:
                out.append(line)
        return out

    for index, example in enumerate(examples, start=1):
        name = f"example_{index}"
        lines = [line for part in example.parts for line in located(part)]
        if MAIN.search(example.text()):
            # A main of its own namespace, returning nothing: the page's main returns 0 by
            # falling off its end, which only the program's own main may do.
            lines = [MAIN.sub("void main()", line) for line in lines]
            bodies += [f"namespace {name} {{", *lines, f"}} // namespace {name}", ""]
            call = f"{name}::main()"
        else:
            own_application = "OskeraApplication" in example.text()
            bodies += [f"void {name}() {{"]
            if not own_application:
                bodies += ["    OskeraApplication application;"]
            bodies += ["    {", *lines, "    }", "}", ""]
            call = f"{name}()"
        runs.append(f'    run({example.line}, [] {{ (void){call}; }});')

    return "\n".join(
        [
            f"// Generated from {page_name} by tests/docs/extract_examples.py; do not edit.",
            "#include <cstdio>",
            "#include <cstdlib>",
            "#include <exception>",
            *hoisted,
            "",
            "namespace {",
            "",
            *bodies,
            "template <class Example>",
            "void run(int line, Example example) {",
            "    try {",
            "        example();",
            "    } catch (const std::exception& error) {",
            f'        std::fprintf(stderr, "{page_name}:%d: the example threw: %s\\n", line,',
            "                     error.what());",
            "        std::exit(1);",
            "    }",
            "}",
            "",
            "} // namespace",
            "",
            "int main() {",
            *runs,
            "    return 0;",
            "}",
            "",
        ]
    )


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page", type=Path, help="the Markdown page")
    parser.add_argument("output", type=Path, help="the C++ source to write")
    parser.add_argument("--name", required=True, help="the page's name in messages")
    arguments = parser.parse_args()
    try:
        examples = read_examples(arguments.page.read_text(encoding="utf-8"))
    except ValueError as error:
        print(f"{arguments.name}: {error}", file=sys.stderr)
        return 1
    if not examples:
        print(f"{arguments.name}: no ```cpp examples", file=sys.stderr)
        return 1
    text = program(examples, arguments.name)
    if not arguments.output.exists() or arguments.output.read_text(encoding="utf-8") != text:
        arguments.output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

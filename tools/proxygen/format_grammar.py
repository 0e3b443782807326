"""Keeps the enumeration rules of the mapping format's grammar (docs/mapping-format.md) the
description's: each rule lists its enumeration's member names, then `number`; the page's
other text stays as written."""

from __future__ import annotations

import re

from .model import Description, Enumeration

PAGE = "docs/mapping-format.md"

# The grammar's rule for each enumeration, as the page names it.
RULES = {
    "FillPatternTargetProxy": "target",
    "SpecialTypeProxy": "special",
    "LayerCategoryTypeProxy": "category",
    "ModifierTypeProxy": "modifier-type",
}
# Rule names are padded to this width before " = "; continuation lines start under the "=".
NAME_WIDTH = 11
WIDTH = 96


def rule(name: str, e: Enumeration) -> list[str]:
    """The rule's lines: its members as quoted words and a number, wrapped at WIDTH."""
    choices = [f'"{m.name}"' for m in e.members] + ["number"]
    lines = [f"{name:<{NAME_WIDTH}} = {choices[0]}"]
    continuation = " " * (NAME_WIDTH + 1) + "| "
    for choice in choices[1:]:
        if len(lines[-1]) + len(" | ") + len(choice) <= WIDTH:
            lines[-1] += f" | {choice}"
        else:
            lines.append(continuation + choice)
    return lines


def with_members(text: str, description: Description) -> str:
    """The page with every enumeration rule from the description. A rule runs from its
    first line to the last continuation line after it."""
    for e in description.enumerations:
        name = RULES[e.name]
        pattern = re.compile(
            rf"^{re.escape(name)} *= .*\n(?: {{{NAME_WIDTH + 1}}}\| .*\n)*", re.MULTILINE
        )
        fresh = "\n".join(rule(name, e)) + "\n"
        text, count = pattern.subn(lambda _: fresh, text)
        if count != 1:
            raise ValueError(f"{PAGE}: expected one grammar rule `{name}`, found {count}")
    return text

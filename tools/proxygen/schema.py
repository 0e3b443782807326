"""Keeps the enumerations of the tool's JSON Schema (docs/exportmap.schema.json) the
description's: each enumeration's definition lists its members' names, and the schema's
other parts stay as written."""

from __future__ import annotations

import json

from .model import Description, Enumeration

SCHEMA = "docs/exportmap.schema.json"


def definition(e: Enumeration) -> str:
    """The schema's name for an enumeration: FillPatternTargetProxy, fillPatternTarget."""
    name = e.name.removesuffix("Proxy")
    return name[0].lower() + name[1:]


def with_members(text: str, description: Description) -> str:
    """The schema text with every enumeration's member list from the description; each
    enumeration's definition is an anyOf whose first choice lists the names."""
    schema = json.loads(text)
    for e in description.enumerations:
        choices = schema["$defs"][definition(e)]["anyOf"]
        choices[0]["enum"] = [m.name for m in e.members]
    return json.dumps(schema, indent=2, ensure_ascii=False) + "\n"

"""The tables as Python mappings: each table class is a registered
collections.abc.MutableMapping, with the mixin methods the bindings do not define themselves
(pop, setdefault, update) taken from it, over the table's own operations."""

from __future__ import annotations

import collections.abc

from ._tables import TABLE_CLASSES

_MIXINS = ("pop", "setdefault", "update")

_classes: tuple[type, ...] = TABLE_CLASSES
for _table in _classes:
    collections.abc.MutableMapping.register(_table)
    for _name in _MIXINS:
        setattr(_table, _name, getattr(collections.abc.MutableMapping, _name))
    # pop's default marker, which the mixin reads by its private name.
    _table._MutableMapping__marker = object()  # type: ignore[attr-defined]

__all__: list[str] = []

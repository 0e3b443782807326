"""The package's namespace as `from interfaceapi import *` gives it, for mypy --strict (it is
type-checked, not run): every name of the literal __all__, and nothing else needed."""

from __future__ import annotations

from interfaceapi import *  # noqa: F403


def star_names() -> list[object]:
    table = ExportFontTableProxy()  # noqa: F405
    table[ExportFontKeyProxy("Arial")] = ExportFontInfoProxy("Helvetica")  # noqa: F405
    target: int = FillPatternTargetProxy.Model  # noqa: F405
    return [table, target, collect(), ArgumentNullError, ProxyTable]  # noqa: F405

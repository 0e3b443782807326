"""Uses every protocol of the package as a caller would, for mypy --strict to check the
stubs against (it is type-checked, not run)."""

from __future__ import annotations

from collections.abc import MutableMapping

import interfaceapi
from interfaceapi import mapping


def every_protocol(path: str) -> list[str]:
    tables: mapping.Tables = mapping.load(path)
    font: interfaceapi.ExportFontTableProxy = tables.font
    key = interfaceapi.ExportFontKeyProxy("Arial")
    info = interfaceapi.ExportFontInfoProxy("Helvetica")
    font[key] = info
    found: interfaceapi.ExportFontInfoProxy = font[key]
    maybe: interfaceapi.ExportFontInfoProxy | None = font.get(key)
    fallback: interfaceapi.ExportFontInfoProxy | str = font.get(key, "none")
    present: bool = key in font and font.contains_key(key)
    count: int = len(font) + font.count
    del font[key]
    names = [k.original_font_name for k in font]
    names += [k.original_font_name for k in font.keys()]
    names += [i.destination_font_name for i in font.values()]
    names += [k.original_font_name + i.destination_font_name for k, i in font.items()]
    walk = font.get_font_table_iterator()
    while walk.move_next():
        current_key, current_info = walk.current
        if current_key is not None and current_info is not None:
            names.append(current_key.original_font_name)
    walk.reset()
    for pair in walk:
        names.append(pair[0].original_font_name)

    layer = interfaceapi.ExportLayerInfoProxy()
    layer.set_layer_modifiers(
        interfaceapi.LayerModifierProxy(interfaceapi.ModifierTypeProxy.PhaseStatus, "-")
        for _ in range(2)
    )
    modifiers: list[interfaceapi.LayerModifierProxy] = layer.get_layer_modifiers()
    layer.category_type = interfaceapi.LayerCategoryTypeProxy.Model
    pattern = interfaceapi.ExportPatternKeyProxy(interfaceapi.FillPatternTargetProxy.Model, "x")
    pattern.original_fill_pattern_type = interfaceapi.FillPatternTargetProxy.Drafting
    weight = interfaceapi.ExportLineweightKeyProxy(13)
    weight.original_lineweight += 1

    with interfaceapi.ExportLayerTableProxy() as layers:
        layers[interfaceapi.ExportLayerKeyProxy("Walls", "", 2)] = layer
    try:
        font.add(None, info)
    except interfaceapi.ArgumentNullError as error:
        names.append(error.argument_name or "")
        if error.function_id is not None:
            names.append(error.function_id.function + error.function_id.file)
            count += error.function_id.line
    with interfaceapi.Application(64):
        counters: dict[str, int] = interfaceapi.statistics()
        count += counters["objects_created"] + interfaceapi.collect()
    problems: list[mapping.Diagnostic] = mapping.check(path)
    names += [f"{p.file}:{p.line}:{p.column}: {p.message}" for p in problems]
    mapping.save(tables, path)
    names.append(repr(found) + repr(maybe) + repr(fallback) + str(present) + str(count))
    names.append(str(len(modifiers)) + repr(pattern) + repr(weight))

    # Code over any table, any iterator, any mapping operation.
    for table in tables:
        count += len(table) + table.count
        table.dispose()
    iterators: list[interfaceapi.ProxyTableIterator] = [
        tables.font.get_font_table_iterator(),
        tables.layer.get_layer_table_iterator(),
    ]
    for iterator in iterators:
        iterator.reset()
    font.update([(key, info)])
    popped: interfaceapi.ExportFontInfoProxy = font.pop(key)
    first: tuple[interfaceapi.ExportFontKeyProxy, interfaceapi.ExportFontInfoProxy] = font.popitem()
    kept = font.setdefault(key, info)
    names.append(repr(popped) + repr(first) + repr(kept) + str(interfaceapi.__version__))
    # A table is a MutableMapping to the checker as at run time.
    as_mapping: MutableMapping[interfaceapi.ExportFontKeyProxy, interfaceapi.ExportFontInfoProxy]
    as_mapping = font
    as_mapping.update({key: info})
    count += len(as_mapping) + ("not a key" in font)
    names.append(str(interfaceapi.FillPatternTargetProxy.Model + 1) + str(mapping.EXAMPLE))
    return names

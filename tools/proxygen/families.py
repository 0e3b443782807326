"""The five proxy families: every class, constructor, member, native call and argument name.

This is the one place where the proxies are described; tools/generate_proxies.py turns it
into the units under source/foundation/interfaceapi/, tools/generate_python.py into the
Python package's bindings and stubs. Argument names are spelled exactly as
the proxies declare them, irregular capitalisation included ("exportfontKey",
"layermodifiers", "cutLayermodifiers"): they reach callers in error reports.
"""

from __future__ import annotations

from .model import (
    BOOL,
    BY_VALUE,
    INT32,
    STRING,
    Arg,
    Constructor,
    ConstructorKind,
    Description,
    Enumeration,
    EnumerationMember,
    Family,
    ListMember,
    Method,
    Property,
    ProxyClass,
    Result,
    ResultKind,
    Role,
    TableReference,
    ValueType,
    Visibility,
    enumeration,
    list_of,
    proxy,
)
from .names import words

FILL_PATTERN_TARGET = Enumeration(
    name="FillPatternTargetProxy",
    native="FillPatternTarget::Enum",
    members=(EnumerationMember("Drafting", 0), EnumerationMember("Model", 1)),
)

MODIFIER_TYPE = Enumeration(
    name="ModifierTypeProxy",
    native="ModifierType::Enum",
    members=tuple(
        EnumerationMember(name, value)
        for name, value in (
            ("UnknownType", -1),
            ("Category", 0),
            ("Custom1", 1),
            ("Custom2", 2),
            ("Custom3", 3),
            ("FireRating", 4),
            ("Function", 5),
            ("Level", 6),
            ("PhaseCreated", 7),
            ("PhaseDemolished", 8),
            ("PhaseStatus", 9),
            ("StructuralMaterialType", 10),
            ("StructuralUsage", 11),
            ("SystemName", 12),
            ("SystemType", 13),
            ("Underlay", 14),
            ("ViewType", 15),
            ("Workset", 16),
            ("AnalyzesAs", 17),
            ("SystemClassification", 18),
            ("DomainType", 19),
            ("FabricationService", 20),
        )
    ),
)

SPECIAL_TYPE = Enumeration(
    name="SpecialTypeProxy",
    native="SpecialType::Enum",
    members=tuple(
        EnumerationMember(name, value)
        for name, value in (
            ("Default", -1),
            ("InteriorWall", 1),
            ("ExteriorWall", 2),
            ("FoundationWall", 3),
            ("RetainingWall", 4),
        )
    ),
)

LAYER_CATEGORY_TYPE = Enumeration(
    name="LayerCategoryTypeProxy",
    native="LayerCategoryType::Enum",
    members=tuple(
        EnumerationMember(name, value)
        for name, value in (
            ("Unsorted", -1),
            ("Model", 0),
            ("Annotation", 1),
            ("AnalyticalModel", 2),
            ("Imported", 3),
            ("Modifier", 4),
        )
    ),
)


def _enum(e: Enumeration) -> ValueType:
    return enumeration(e.name, e.native)


def list_methods(lists: tuple[ListMember, ...]) -> tuple[Method, ...]:
    """The methods of the lists, by kind (Add, Remove, Clear, Get, Set), lists in order
    within each kind; the native methods are named as the proxies' with a lower-case first
    letter."""

    def native(name: str) -> str:
        return name[0].lower() + name[1:]

    def element(lst: ListMember) -> tuple[Arg, ...]:
        return (Arg(lst.element_argument, lst.type),)

    return (
        *(
            Method(lst.add, native(lst.add), element(lst), doc=f"Adds a copy to the {words(lst.name)}.")
            for lst in lists
        ),
        *(
            Method(
                lst.remove,
                native(lst.remove),
                element(lst),
                doc=f"Removes the first of the {words(lst.name)} equal to the one given, if any.",
            )
            for lst in lists
        ),
        *(
            Method(lst.clear, native(lst.clear), doc=f"Removes all {words(lst.name)}.")
            for lst in lists
        ),
        *(
            Method(
                lst.get,
                native(lst.get),
                (),
                Result(ResultKind.ARRAY, lst.type),
                doc=f"A host list of new proxies over copies of the {words(lst.name)}.",
            )
            for lst in lists
        ),
        *(
            Method(
                lst.set,
                native(lst.set),
                (Arg(lst.argument, list_of(lst.type)),),
                doc=f"Replaces the {words(lst.name)} with copies of the listed ones.",
            )
            for lst in lists
        ),
    )


def string_property(name: str, argument: str) -> Property:
    """A string property over the native getter and setter named after it; the native
    setter takes its string by value."""
    return Property(name, STRING, f"get{name}", f"set{name}", argument)


def value_property(name: str, value_type: ValueType, argument: str) -> Property:
    return Property(name, value_type, f"get{name}", f"set{name}", argument)


def key_info_class(
    role: Role,
    proxy_name: str,
    native: str,
    value_args: tuple[Arg, ...],
    properties: tuple[Property, ...],
    registered: bool,
) -> ProxyClass:
    """A key, info or modifier: value, default and (simple families) copy constructors."""
    constructors: list[Constructor] = []
    if value_args:
        constructors.append(Constructor(ConstructorKind.VALUE, tuple(value_args)))
    constructors.append(Constructor(ConstructorKind.DEFAULT))
    if registered:
        constructors.append(Constructor(ConstructorKind.COPY, (Arg("other", proxy(proxy_name, native)),)))
    return ProxyClass(
        role=role,
        proxy=proxy_name,
        native=native,
        constructors=tuple(constructors),
        properties=tuple(properties),
        registered=registered,
    )


def table_class(
    family: str,
    *,
    key: ProxyClass,
    info: ProxyClass,
    contains_key_argument: str,
    key_argument: str,
    info_argument: str,
    simple: bool,
) -> ProxyClass:
    key_type, info_type = key.value_type(), info.value_type()
    iterator = proxy(f"Export{family}TableIteratorProxy", f"Export{family}TableIterator")
    internal_getter = f"GetExport{family}TableIteratorInternal"
    return ProxyClass(
        role=Role.TABLE,
        proxy=f"Export{family}TableProxy",
        native=f"Export{family}Table",
        constructors=(Constructor(ConstructorKind.DEFAULT),),
        properties=(Property("Count", INT32, "getCount", None, None),),
        methods=(
            Method(
                "ContainsKey",
                "containsKey",
                (Arg(contains_key_argument, key_type),),
                Result(ResultKind.BOOL, BOOL),
                doc="Whether the table maps a key equal to the one given.",
            ),
            Method(
                f"GetExport{family}Info",
                f"getExport{family}Info",
                (Arg(key_argument, key_type),),
                Result(ResultKind.HOLDER, info_type),
                doc="A new info proxy over a copy of the info the key maps to; null when it"
                " maps none.",
            ),
            Method(
                "GetKeys",
                "getKeys",
                (),
                Result(ResultKind.ARRAY, key_type),
                doc="A host list of new key proxies over copies of the keys, in key order.",
            ),
            Method(
                "GetValues",
                "getValues",
                (),
                Result(ResultKind.ARRAY, info_type),
                doc="A host list of new info proxies over copies of the infos, in key order.",
            ),
            Method(
                "Add",
                "add",
                (Arg(key_argument, key_type), Arg(info_argument, info_type)),
                doc="Maps a copy of the key to a copy of the info; a key already present gets"
                " the new info.",
            ),
            Method(
                "Remove",
                "remove",
                (Arg(key_argument, key_type),),
                doc="Removes the key's mapping; an absent key is no change.",
            ),
            Method("Clear", "clear", doc="Removes every mapping."),
            Method(
                internal_getter,
                f"getExport{family}TableIterator",
                (),
                Result(ResultKind.ITERATOR, iterator),
                visibility=Visibility.INTERNAL,
                doc="A new iterator proxy over the table that does not hold the table proxy.",
            ),
        ),
        registered=simple,
        referenceable=simple,
        has_converter=False,
        weak_reference=simple,
        reference_constructor=simple,
        public_iterator_getter=f"Get{family}TableIterator",
        internal_iterator_getter=internal_getter,
    )


def iterator_class(
    family: str, *, key: ProxyClass, info: ProxyClass, current_holds_guard: bool
) -> ProxyClass:
    return ProxyClass(
        role=Role.ITERATOR,
        proxy=f"Export{family}TableIteratorProxy",
        native=f"Export{family}TableIterator",
        methods=(
            Method(
                "MoveNext",
                "moveNext",
                (),
                Result(ResultKind.BOOL, BOOL),
                doc="Steps to the next mapping; true when the iterator now stands on one.",
            ),
            Method(
                "IsDone",
                "isDone",
                (),
                Result(ResultKind.BOOL, BOOL),
                doc="True exactly when no mapping remains at or after the current position.",
            ),
            Method("Reset", "reset", doc="Goes back to before the first mapping."),
            Method(
                "GetKey",
                "getKey",
                (),
                Result(ResultKind.HOLDER, key.value_type()),
                Visibility.INTERNAL,
                doc="A new key proxy over a copy of the current key; null off a mapping.",
            ),
            Method(
                "GetValue",
                "getValue",
                (),
                Result(ResultKind.HOLDER, info.value_type()),
                Visibility.INTERNAL,
                doc="A new info proxy over a copy of the current info; null off a mapping.",
            ),
        ),
        table_reference=TableReference(
            field=f"m_referenceTo{family}Table",
            setter=f"SetReferenceTo{family}Table",
            argument=f"refTo{family}Table",
            table=f"Export{family}TableProxy",
        ),
        current_pair=(key.proxy, info.proxy),
        current_holds_guard=current_holds_guard,
    )


def simple_family(
    name: str,
    *,
    key_args: tuple[Arg, ...],
    key_properties: tuple[Property, ...],
    info_arg: str,
    info_property: str,
    contains_key_argument: str,
    key_argument: str,
    info_argument: str,
    current_holds_guard: bool,
    enumerations: tuple[Enumeration, ...] = (),
) -> Family:
    key = key_info_class(
        Role.KEY, f"Export{name}KeyProxy", f"Export{name}Key", key_args, key_properties, True
    )
    info = key_info_class(
        Role.INFO,
        f"Export{name}InfoProxy",
        f"Export{name}Info",
        (Arg(info_arg, STRING),),
        (string_property(info_property, info_arg),),
        True,
    )
    table = table_class(
        name,
        key=key,
        info=info,
        contains_key_argument=contains_key_argument,
        key_argument=key_argument,
        info_argument=info_argument,
        simple=True,
    )
    iterator = iterator_class(name, key=key, info=info, current_holds_guard=current_holds_guard)
    return Family(
        name=name,
        native_header=f"interface/Export{name}Table.h",
        classes=(key, info, table, iterator),
        enumerations=tuple(enumerations),
    )


FONT = simple_family(
    "Font",
    key_args=(Arg("originalFontName", STRING),),
    key_properties=(string_property("OriginalFontName", "originalFontName"),),
    info_arg="destinationFontName",
    info_property="DestinationFontName",
    contains_key_argument="exportfontKey",
    key_argument="exportFontKey",
    info_argument="exportFontInfo",
    current_holds_guard=True,
)

LINETYPE = simple_family(
    "Linetype",
    key_args=(Arg("originalLinetypeName", STRING),),
    key_properties=(string_property("OriginalLinetypeName", "originalLinetypeName"),),
    info_arg="destinationLinetypeName",
    info_property="DestinationLinetypeName",
    contains_key_argument="exportLinetypeKey",
    key_argument="exportLinetypeKey",
    info_argument="exportLinetypeInfo",
    current_holds_guard=True,
)

LINEWEIGHT = simple_family(
    "Lineweight",
    key_args=(Arg("originalLineweight", INT32),),
    key_properties=(value_property("OriginalLineweight", INT32, "originalLineweight"),),
    info_arg="destinationLineweightName",
    info_property="DestinationLineweightName",
    contains_key_argument="exportLineweightKey",
    key_argument="exportLineweightKey",
    info_argument="exportLineweightInfo",
    current_holds_guard=False,
)

PATTERN = simple_family(
    "Pattern",
    # The type comes first and cannot be refused; only the name can be null.
    key_args=(
        Arg("originalFillPatternType", _enum(FILL_PATTERN_TARGET), BY_VALUE),
        Arg("originalFillPatternName", STRING),
    ),
    key_properties=(
        value_property(
            "OriginalFillPatternType", _enum(FILL_PATTERN_TARGET), "originalFillPatternType"
        ),
        string_property("OriginalFillPatternName", "originalFillPatternName"),
    ),
    info_arg="destinationPatternName",
    info_property="DestinationPatternName",
    contains_key_argument="exportpatternKey",
    key_argument="exportPatternKey",
    info_argument="exportPatternInfo",
    current_holds_guard=False,
    enumerations=(FILL_PATTERN_TARGET,),
)


def _layer_family() -> Family:
    modifier = key_info_class(
        Role.MODIFIER,
        "LayerModifierProxy",
        "LayerModifier",
        (Arg("modifierType", _enum(MODIFIER_TYPE), BY_VALUE), Arg("separator", STRING)),
        (
            value_property("ModifierType", _enum(MODIFIER_TYPE), "modifierType"),
            string_property("Separator", "separator"),
        ),
        False,
    )
    modifier_type = modifier.value_type()
    key = key_info_class(
        Role.KEY,
        "ExportLayerKeyProxy",
        "ExportLayerKey",
        (
            Arg("categoryName", STRING),
            Arg("subCategoryName", STRING),
            Arg("num", _enum(SPECIAL_TYPE), BY_VALUE),
        ),
        (
            string_property("CategoryName", "categoryName"),
            string_property("SubCategoryName", "subCategoryName"),
            value_property("SpecialType", _enum(SPECIAL_TYPE), "specialType"),
        ),
        False,
    )
    lists = (
        ListMember("LayerModifiers", "LayerModifier", modifier_type, "layermodifiers",
                   "layerModifier"),
        ListMember("CutLayerModifiers", "CutLayerModifier", modifier_type, "cutLayermodifiers",
                   "layerModifier"),
    )
    info = ProxyClass(
        role=Role.INFO,
        proxy="ExportLayerInfoProxy",
        native="ExportLayerInfo",
        constructors=(Constructor(ConstructorKind.DEFAULT),),
        properties=(
            value_property("CategoryType", _enum(LAYER_CATEGORY_TYPE), "categoryType"),
            string_property("ColorName", "colorName"),
            string_property("LayerName", "layerName"),
            string_property("CutLayerName", "cutLayerName"),
            value_property("ColorNumber", INT32, "colorNumber"),
            value_property("CutColorNumber", INT32, "cutColorNumber"),
        ),
        methods=list_methods(lists),
        lists=lists,
    )
    table = table_class(
        "Layer",
        key=key,
        info=info,
        contains_key_argument="exportlayerKey",
        key_argument="exportLayerKey",
        info_argument="exportLayerInfo",
        simple=False,
    )
    iterator = iterator_class("Layer", key=key, info=info, current_holds_guard=True)
    return Family(
        name="Layer",
        native_header="interface/ExportLayerTable.h",
        classes=(modifier, key, info, table, iterator),
        enumerations=(MODIFIER_TYPE, SPECIAL_TYPE, LAYER_CATEGORY_TYPE),
    )


LAYER = _layer_family()

# Families in table order; the registered classes register in this order, each family's
# info, key and table (model.REGISTRATION_ROLES), run from one initialiser so that no
# link order can change it.
DESCRIPTION = Description(families=(FONT, LINETYPE, LINEWEIGHT, PATTERN, LAYER))

__all__ = ["DESCRIPTION"]

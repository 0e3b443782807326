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
    doc="Which kind of fill pattern a pattern key names.",
    members=(
        EnumerationMember("Drafting", 0, "A drafting pattern, drawn at a fixed size on the sheet."),
        EnumerationMember("Model", 1, "A model pattern, drawn at a real size in the model."),
    ),
)

MODIFIER_TYPE = Enumeration(
    name="ModifierTypeProxy",
    native="ModifierType::Enum",
    doc="Which value of an item a layer modifier adds to the layer name.",
    members=tuple(
        EnumerationMember(name, value, doc)
        for name, value, doc in (
            ("UnknownType", -1, "No known value: the modifier adds nothing."),
            ("Category", 0, "The item's category."),
            ("Custom1", 1, "The first custom value."),
            ("Custom2", 2, "The second custom value."),
            ("Custom3", 3, "The third custom value."),
            ("FireRating", 4, "The item's fire rating."),
            ("Function", 5, "The item's function (interior, exterior, ...)."),
            ("Level", 6, "The level the item stands on."),
            ("PhaseCreated", 7, "The phase that created the item."),
            ("PhaseDemolished", 8, "The phase that demolished the item."),
            ("PhaseStatus", 9, "The item's phase status (new, existing, ...)."),
            ("StructuralMaterialType", 10, "The item's structural material type."),
            ("StructuralUsage", 11, "The item's structural usage."),
            ("SystemName", 12, "The name of the system the item belongs to."),
            ("SystemType", 13, "The type of the system the item belongs to."),
            ("Underlay", 14, "Whether the item is drawn as an underlay."),
            ("ViewType", 15, "The type of the view being exported."),
            ("Workset", 16, "The item's workset."),
            ("AnalyzesAs", 17, "What the item analyzes as."),
            ("SystemClassification", 18, "The classification of the item's system."),
            ("DomainType", 19, "The item's domain type."),
            ("FabricationService", 20, "The item's fabrication service."),
        )
    ),
)

SPECIAL_TYPE = Enumeration(
    name="SpecialTypeProxy",
    native="SpecialType::Enum",
    doc="Which walls of a category a layer key singles out.",
    members=tuple(
        EnumerationMember(name, value, doc)
        for name, value, doc in (
            ("Default", -1, "No special type: the key stands for the whole (sub)category."),
            ("InteriorWall", 1, "Interior walls."),
            ("ExteriorWall", 2, "Exterior walls."),
            ("FoundationWall", 3, "Foundation walls."),
            ("RetainingWall", 4, "Retaining walls."),
        )
    ),
)

LAYER_CATEGORY_TYPE = Enumeration(
    name="LayerCategoryTypeProxy",
    native="LayerCategoryType::Enum",
    doc="Which kind of category a layer info's mapping belongs to.",
    members=tuple(
        EnumerationMember(name, value, doc)
        for name, value, doc in (
            ("Unsorted", -1, "Not sorted into a kind."),
            ("Model", 0, "A model category."),
            ("Annotation", 1, "An annotation category."),
            ("AnalyticalModel", 2, "An analytical model category."),
            ("Imported", 3, "A category of imported drawings."),
            ("Modifier", 4, "A modifier category."),
        )
    ),
)


# Said of every proxy class.
_DISPOSED = " Every operation on a disposed proxy raises {InvalidObject}."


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
            Method(
                lst.add,
                native(lst.add),
                element(lst),
                doc=f"Adds a copy of the modifier to the end of the {words(lst.name)}."
                " A {null} modifier raises {ArgumentNull}.",
            )
            for lst in lists
        ),
        *(
            Method(
                lst.remove,
                native(lst.remove),
                element(lst),
                doc=f"Removes the first of the {words(lst.name)} equal to the one given, if any."
                " A {null} modifier raises {ArgumentNull}.",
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
                doc=f"A list of new modifier proxies over copies of the {words(lst.name)},"
                " in order.",
                releases_gil=True,
            )
            for lst in lists
        ),
        *(
            Method(
                lst.set,
                native(lst.set),
                (Arg(lst.argument, list_of(lst.type)),),
                doc=f"Replaces the {words(lst.name)} with copies of the listed ones, in order."
                " A {null} list or element raises {ArgumentNull}.",
                releases_gil=True,
            )
            for lst in lists
        ),
    )


def string_property(name: str, argument: str, doc: str) -> Property:
    """A string property over the native getter and setter named after it; the native
    setter takes its string by value."""
    return Property(name, STRING, f"get{name}", f"set{name}", argument, doc)


def value_property(name: str, value_type: ValueType, argument: str, doc: str) -> Property:
    return Property(name, value_type, f"get{name}", f"set{name}", argument, doc)


def key_info_class(
    role: Role,
    proxy_name: str,
    native: str,
    value_args: tuple[Arg, ...],
    properties: tuple[Property, ...],
    registered: bool,
    doc: str,
) -> ProxyClass:
    """A key, info or modifier: value, default and (simple families) copy constructors."""
    constructors: list[Constructor] = []
    if value_args:
        refusal = (
            " A {null} string raises {ArgumentNull}."
            if any(a.type.refuses_null for a in value_args)
            else ""
        )
        constructors.append(
            Constructor(
                ConstructorKind.VALUE,
                tuple(value_args),
                f"A new native {native} with the values given.{refusal}",
            )
        )
    constructors.append(
        Constructor(ConstructorKind.DEFAULT, doc=f"A new native {native} with default values.")
    )
    if registered:
        constructors.append(
            Constructor(
                ConstructorKind.COPY,
                (Arg("other", proxy(proxy_name, native)),),
                "A new native copy of other's object. A {null} other raises {ArgumentNull}.",
            )
        )
    return ProxyClass(
        role=role,
        proxy=proxy_name,
        native=native,
        constructors=tuple(constructors),
        properties=tuple(properties),
        registered=registered,
        doc=doc + _DISPOSED,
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
        constructors=(
            Constructor(ConstructorKind.DEFAULT, doc=f"A new, empty native Export{family}Table."),
        ),
        properties=(
            Property("Count", INT32, "getCount", None, None, "How many mappings the table holds."),
        ),
        methods=(
            Method(
                "ContainsKey",
                "containsKey",
                (Arg(contains_key_argument, key_type),),
                Result(ResultKind.BOOL, BOOL),
                doc="Whether the table maps a key equal to the one given."
                " A {null} key raises {ArgumentNull}.",
            ),
            Method(
                f"GetExport{family}Info",
                f"getExport{family}Info",
                (Arg(key_argument, key_type),),
                Result(ResultKind.HOLDER, info_type),
                doc="A new info proxy over a copy of the info the key maps to; {null} when it"
                " maps none. A {null} key raises {ArgumentNull}.",
            ),
            Method(
                "GetKeys",
                "getKeys",
                (),
                Result(ResultKind.ARRAY, key_type),
                doc="A list of new key proxies over copies of the keys, in key order.",
                releases_gil=True,
            ),
            Method(
                "GetValues",
                "getValues",
                (),
                Result(ResultKind.ARRAY, info_type),
                doc="A list of new info proxies over copies of the infos, in key order.",
                releases_gil=True,
            ),
            Method(
                "Add",
                "add",
                (Arg(key_argument, key_type), Arg(info_argument, info_type)),
                doc="Maps a copy of the key to a copy of the info; a key already present gets"
                " the new info. A {null} key or info raises {ArgumentNull}.",
            ),
            Method(
                "Remove",
                "remove",
                (Arg(key_argument, key_type),),
                doc="Removes the key's mapping; an absent key is no change."
                " A {null} key raises {ArgumentNull}.",
            ),
            Method("Clear", "clear", doc="Removes every mapping.", releases_gil=True),
            Method(
                internal_getter,
                f"getExport{family}TableIterator",
                (),
                Result(ResultKind.ITERATOR, iterator),
                visibility=Visibility.INTERNAL,
                doc="A new iterator proxy over the table that does not hold the table proxy.",
            ),
        ),
        doc=(
            f"The export {words(family)} table: maps each key to the info written for it, in"
            " key order. Keys and infos go in and come out as copies."
            + (
                " Over a document's table it reaches the table weakly, and raises"
                " {InvalidObject} once that table is gone."
                if simple
                else ""
            )
            + _DISPOSED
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
                doc="Steps to the next mapping; {true} when the iterator now stands on one.",
            ),
            Method(
                "IsDone",
                "isDone",
                (),
                Result(ResultKind.BOOL, BOOL),
                doc="{true} exactly when no mapping remains at or after the current position.",
            ),
            Method("Reset", "reset", doc="Goes back to before the first mapping."),
            Method(
                "GetKey",
                "getKey",
                (),
                Result(ResultKind.HOLDER, key.value_type()),
                Visibility.INTERNAL,
                doc="A new key proxy over a copy of the current key; {null} off a mapping.",
            ),
            Method(
                "GetValue",
                "getValue",
                (),
                Result(ResultKind.HOLDER, info.value_type()),
                Visibility.INTERNAL,
                doc="A new info proxy over a copy of the current info; {null} off a mapping.",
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
        doc=(
            f"A walk over an export {words(family)} table's mappings in key order, starting"
            " before the first. Once its table has changed or been destroyed under it, a step"
            " raises {Application}." + _DISPOSED
        ),
    )


def simple_family(
    name: str,
    *,
    key_args: tuple[Arg, ...],
    key_properties: tuple[Property, ...],
    key_doc: str,
    info_arg: str,
    info_property: str,
    info_doc: str,
    contains_key_argument: str,
    key_argument: str,
    info_argument: str,
    current_holds_guard: bool,
    enumerations: tuple[Enumeration, ...] = (),
) -> Family:
    key = key_info_class(
        Role.KEY,
        f"Export{name}KeyProxy",
        f"Export{name}Key",
        key_args,
        key_properties,
        True,
        f"The key of an export {words(name)} mapping: {key_doc}.",
    )
    info = key_info_class(
        Role.INFO,
        f"Export{name}InfoProxy",
        f"Export{name}Info",
        (Arg(info_arg, STRING),),
        (string_property(info_property, info_arg, f"The {info_doc}."),),
        True,
        f"What an export {words(name)} mapping writes for its key: the {info_doc}.",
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
    key_properties=(
        string_property("OriginalFontName", "originalFontName", "The font the drawings use."),
    ),
    key_doc="the font name the drawings use",
    info_arg="destinationFontName",
    info_property="DestinationFontName",
    info_doc="font name written in its place",
    contains_key_argument="exportfontKey",
    key_argument="exportFontKey",
    info_argument="exportFontInfo",
    current_holds_guard=True,
)

LINETYPE = simple_family(
    "Linetype",
    key_args=(Arg("originalLinetypeName", STRING),),
    key_properties=(
        string_property(
            "OriginalLinetypeName", "originalLinetypeName", "The linetype the drawings use."
        ),
    ),
    key_doc="the linetype name the drawings use",
    info_arg="destinationLinetypeName",
    info_property="DestinationLinetypeName",
    info_doc="linetype name written in its place",
    contains_key_argument="exportLinetypeKey",
    key_argument="exportLinetypeKey",
    info_argument="exportLinetypeInfo",
    current_holds_guard=True,
)

LINEWEIGHT = simple_family(
    "Lineweight",
    key_args=(Arg("originalLineweight", INT32),),
    key_properties=(
        value_property(
            "OriginalLineweight",
            INT32,
            "originalLineweight",
            "The lineweight number the drawings use.",
        ),
    ),
    key_doc="the lineweight number the drawings use",
    info_arg="destinationLineweightName",
    info_property="DestinationLineweightName",
    info_doc="lineweight name written in its place",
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
            "OriginalFillPatternType",
            _enum(FILL_PATTERN_TARGET),
            "originalFillPatternType",
            "Whether the pattern is a drafting or a model pattern.",
        ),
        string_property(
            "OriginalFillPatternName", "originalFillPatternName", "The pattern the drawings use."
        ),
    ),
    key_doc="the kind and name of a fill pattern the drawings use",
    info_arg="destinationPatternName",
    info_property="DestinationPatternName",
    info_doc="pattern name written in its place",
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
            value_property(
                "ModifierType", _enum(MODIFIER_TYPE), "modifierType", "Which value it adds."
            ),
            string_property("Separator", "separator", "The text written before the value."),
        ),
        False,
        "One part of a layer name made from an item's value: which value, and the separator"
        " written before it.",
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
            string_property("CategoryName", "categoryName", "The category's name."),
            string_property(
                "SubCategoryName",
                "subCategoryName",
                "The subcategory's name; empty for the category itself.",
            ),
            value_property(
                "SpecialType",
                _enum(SPECIAL_TYPE),
                "specialType",
                "Which walls of the category the key singles out.",
            ),
        ),
        False,
        "The key of an export layer mapping: a category, its subcategory and a special type.",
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
        constructors=(
            Constructor(
                ConstructorKind.DEFAULT, doc="A new native ExportLayerInfo with default values."
            ),
        ),
        properties=(
            value_property(
                "CategoryType",
                _enum(LAYER_CATEGORY_TYPE),
                "categoryType",
                "Which kind of category the mapping belongs to.",
            ),
            string_property("ColorName", "colorName", "The name of the layer's colour."),
            string_property("LayerName", "layerName", "The layer the items are written on."),
            string_property(
                "CutLayerName", "cutLayerName", "The layer their cut parts are written on."
            ),
            value_property("ColorNumber", INT32, "colorNumber", "The layer's colour number."),
            value_property(
                "CutColorNumber", INT32, "cutColorNumber", "The cut layer's colour number."
            ),
        ),
        methods=list_methods(lists),
        lists=lists,
        doc="What an export layer mapping writes for its key: the layer and cut layer names,"
        " their colours, the category type, and the modifiers added to each name." + _DISPOSED,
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

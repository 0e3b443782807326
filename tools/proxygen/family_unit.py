"""Emits a family unit: construction functions, object-class constructors, handle envelopes.

Every operation is written out in full, statement for statement the same in every unit, so
that each raising or record-building statement has its own line (its __LINE__ is part of
the identity it reports). The templates below are the unit's whole shape; their anchored
lines (@name@) are the lines recorded for the identity table.

The error translation is one try block with one catch clause, which hands the exception to
detail::translateCaught (CaughtFailure.h): an application error becomes what the foundation
makes of it, a host exception leaves unchanged (the foundation's exception, a converter's
refusal, the instance check's error), anything else becomes InternalExceptionProxy. A
failure of the translation itself (the foundation running out of memory copying the
message) is translated too, and nothing native ever leaves. The catch clause ends normally,
the envelope's scope closes its pin frame and guard as on any exit, and detail::raiseCaught
raises the translation after it: the caught exception ends after the guard has closed, and
nothing unwinds through the scope itself.
"""

from __future__ import annotations

from dataclasses import dataclass, field

from . import includes, records
from .cpp_types import (
    host_parameter,
    host_result,
    iterator_type,
    native_argument,
    native_signature_part,
    native_value,
    pair_type,
    to_host,
    to_native,
)
from .model import (
    BY_VALUE,
    Arg,
    Constructor,
    ConstructorKind,
    Family,
    Kind,
    Method,
    Property,
    ProxyClass,
    ResultKind,
    Role,
)
from .names import (
    NAMESPACE,
    construction_function,
    constructor_function,
    unit_file,
    function_id,
    hs,
    member_function,
)
from .writer import CodeWriter

# Proxy and list arguments are pinned with the target: kinds whose objects a call may end.
_PINNED_KINDS = (Kind.PROXY, Kind.LIST)


@dataclass(frozen=True)
class Site:
    """What an operation's raises report besides their line: kept in static storage, so each
    raise, out of line and cold, takes one address, and the success path keeps no register
    for any of it. Parameter records are built from it too."""

    file: str
    function: str
    proxy: str | None  # the class an operation is called on; none for construction functions

    def declaration(self) -> str:
        proxy_class = hs(self.proxy) if self.proxy is not None else "nullptr"
        return (
            f"static constexpr detail::OperationSite site{{{hs(self.file)}, {hs(self.function)},"
            f" {proxy_class}}};"
        )


@dataclass(frozen=True)
class EnvelopeResult:
    """What an envelope makes of its native call's result, and how.

    taken: the conversion takes the native result over (an owning holder or array), so it is
    not const. built: a converter builds the host object, in place in the return statement
    (a named result inside the try block would be moved there), and the keep-alive step is
    the frame closing as the statement returns; otherwise the scalar passes through
    KeepAlive. element_copies: the native calls the conversion makes per element or holder.
    """

    host: str
    native: str
    conversion: str
    taken: bool = False
    built: bool = False
    element_copies: tuple[str, ...] = ()


@dataclass(frozen=True)
class Envelope:
    """One operation envelope around a native call on the proxy's own object."""

    head: str
    member: str
    kind: records.OperationKind
    args: tuple[Arg, ...]
    native: str
    result: EnvelopeResult | None = None


@dataclass
class _Body:
    """What one emitted operation gathers: its record, and what its frame pins."""

    record: records.OperationRecord
    pinned: list[str] = field(default_factory=list)


# The pieces every operation shares.

_CONSTRUCTION_FUNCTION = """
// Makes the native $native$ of the $kind$ constructor.
::$native$* $function$($parameters$)
{
    $site$
    {
        $pins$
        try {
            $arguments$
            $construct$
        } catch (...) {
            $close_pins$
            detail::translateCaught<site>(__LINE__); @native_failure@
        }
    }
    detail::raiseCaught();
}

"""

_ENVELOPE = """
$head$
{
    $site$
    {
        OSKERA_MAINTAIN_STATE state;
        implementation::$proxy$* const self = get();
        $pins$
        try {
            if (self == nullptr) [[unlikely]] {
                detail::raiseNullInstance<site>(__LINE__); @instance_check@
            }
            $arguments$
            ::$native$* const target = $target$;
            $validate_target$
            $call$
        } catch (...) {
            $close_pins$
            detail::translateCaught<site>(__LINE__); @native_failure@
        }
    }
    detail::raiseCaught();
}

"""

# A frame that closes before the translation: the native call is over, and the frame's
# cleanup then never runs on a path that carries an exception.
_CLOSE_PINS = "pins.Close();"

# The keep-alive step, after the native call (and after the host result is built from its
# native result): closes the pin frame, ending here whatever the call dropped the last
# reference to.
_KEEP_ALIVE = "host::GC::KeepAlive(pins);"

# The record names the argument and the operation; it is built for every argument, also for
# one that passes unchanged, before the argument is converted.
_RECORD = (
    "const ManagedProxyToNativeParameter $name$_record = detail::parameterRecord<site>("
    "__LINE__, $quoted_name$, ManagedProxyToNativeOption::$option$); @record@"
)

_ARGUMENTS = {
    Kind.STRING: f"""
AString $name$_native;
{_RECORD}
APIAStringProxyTypeConverter::ManagedToNative($name$, $name$_native, &$name$_record);
""",
    # The value passes unchanged.
    Kind.INT32: f"""
{_RECORD}
const $native_value$ $name$_native = $to_native$;
""",
    Kind.ENUM: f"""
{_RECORD}
const $native_value$ $name$_native = $to_native$;
""",
    # An empty proxy (disposed, or made over an object it does not own) is never handed to
    # the core library.
    Kind.PROXY: f"""
::$native$* $name$_native = nullptr;
{_RECORD}
API$host$TypeConverter::ManagedToNative($name$, $name$_native, &$name$_record);
validateManagedInstance($name$_native);
""",
    # The array owns copies of the listed objects and is destroyed when the envelope's scope
    # ends, after the native call or on the way out of a failure. Null entries and entries
    # that hold nothing are refused by the conversion.
    Kind.LIST: f"""
Arr<::$native$> $name$_native;
{_RECORD}
InternalAPITypeConverter::ManagedToNative($name$, $name$_native, &$name$_record);
""",
}

_CALL_WITHOUT_RESULT = """
$call$;
host::GC::KeepAlive(pins);
return;
"""

# The result is built while the objects are still pinned: building it may read the target's
# native object again (a by-value iterator copied into its new proxy reads the table it
# walks), so the keep-alive step comes right after it.
_CALL_BUILDING_RESULT = """
$const$$native$ result_native = $call$;
// The keep-alive step: the pin frame closes once the result is built.
return $conversion$;
"""

_CALL_PASSING_RESULT = """
$const$$native$ result_native = $call$;
$host$ result = $conversion$;
return host::GC::KeepAlive(pins, result);
"""

_POINTER_CONSTRUCTOR = """
$head$
    : $base$<::$native$>($base_arguments$)
{
    if (object == nullptr) {
        $release_weak_reference$
        throw ArgumentNullExceptionProxy($function_id$, $object$); @raise@
    }
}

"""

_VALUE_CONSTRUCTOR = """
$proxy$::$proxy$($parameters$)
{
    OSKERA_MAINTAIN_STATE state;
    $construct$
}

"""

_PROTOCOL_MEMBER = """
$returns$ $proxy$::$member$()
{
    return DB::$proxy$(this, host::take_reference).$member$();
}

"""

# The public iterator getter and the enumerable protocol: no frame of their own; the internal
# getter's envelope reports every failure, a null handle included.
_TABLE_MEMBERS = """
DB::$iterator$ $proxy$::$public_getter$() const
{
    DB::$iterator$ iterator = $internal_getter$();
    // The iterator holds this table proxy, so the table outlives the walk.
    iterator.$setter$(*this);
    return iterator;
}

host::IEnumerator<$pair$> $proxy$::GetEnumerator() const
{
    return $public_getter$();
}

host::IEnumerator<> $proxy$::GetBasicIEnumerator() const
{
    return GetEnumerator();
}

"""

# The table reference and the current pair: no frame of their own. Current reads the key,
# then the value, each in its own envelope; a null handle reaches GetKey's check.
_ITERATOR_MEMBERS = """
void $proxy$::$setter$(const DB::$table$& $argument$) const
{
    deref().$field$ = $argument$;
}

$pair$ $proxy$::Current() const
{
    $guard$
    DB::$key$ key = GetKey();
    DB::$info$ value = GetValue();
    return {std::move(key), std::move(value)};
}

host::Object $proxy$::CurrentObject() const
{
    return host::ToObject(Current());
}

"""

# Members without an instance check: a null handle raises the runtime's own error.
_BARE_MEMBERS = """
bool $proxy$::IsValidObject() const
{
    implementation::$proxy$& self = deref();
    OSKERA_MAINTAIN_STATE state;
    return self.IsValid();
}

void $proxy$::Dispose() const
{
    deref().Dispose();
}

::$native$* $proxy$::$accessor$() const
{
    return getNativeObject();
}

::$native$* $proxy$::getNativeObject() const
{
    return $target$;
}

"""

_UNIT = """
#include $own_header$

$runtime_headers$

$foundation_headers$

#include $runtime$

#include <exception>
$utility$

using namespace host::literals;

namespace $namespace$ {
namespace {

$construction_functions$
} // namespace

namespace implementation {

$object_constructors$
} // namespace implementation

$envelopes$
} // namespace $namespace$
"""


def _pin_frame(target: str | None, args: tuple[Arg, ...]) -> list[str]:
    """Pins the target proxy and every proxy or list argument on this thread until the
    keep-alive step: the call may drop its caller's last handle to any of them (the caller's
    own handle cleared from inside the native call), and none may be ended while the native
    call still uses its native object. Nothing to pin, no frame."""
    return ([target] if target is not None else []) + [
        a.name for a in args if a.type.kind in _PINNED_KINDS
    ]


def _arguments(w: CodeWriter, body: _Body, args: tuple[Arg, ...]) -> None:
    """Parameter record, then conversion, then (proxies) the empty-proxy check."""
    for arg in args:
        t = arg.type
        template = _ARGUMENTS.get(t.kind)
        if template is None:
            raise NotImplementedError(f"argument kind {t.kind.value} is not emitted yet")
        anchors = w.emit(
            template,
            name=arg.name,
            quoted_name=hs(arg.name),
            option=t.option,
            native=t.native,
            host=t.host,
            native_value=native_value(t) if t.kind in (Kind.INT32, Kind.ENUM) else "",
            to_native=to_native(t, arg.name),
        )
        body.record.parameters.append(
            records.ParameterRecord(arg.name, t.option, t.kind, anchors["record"])
        )


def _native_constructor(cls: ProxyClass, ctor: Constructor) -> str:
    if ctor.kind is ConstructorKind.COPY:
        return f"{cls.native}::{cls.native}(const {cls.native}&)"
    params = ", ".join(native_signature_part(a) for a in ctor.args)
    return f"{cls.native}::{cls.native}({params})"


def _parameters(args: tuple[Arg, ...]) -> str:
    return ", ".join(f"{host_parameter(a.type)} {a.name}" for a in args)


def _construction_function(
    w: CodeWriter, family: Family, cls: ProxyClass, ctor: Constructor
) -> records.OperationRecord:
    site = Site(unit_file(family.unit), construction_function(cls.native), None)
    body = _Body(
        records.OperationRecord(
            family=family.name,
            proxy_class=cls.proxy,
            member=cls.construction_function,
            kind=records.OperationKind.CONSTRUCTION_FUNCTION,
            file=site.file,
            function=site.function,
            construction=records.Construction.of(ctor.kind),
            native_calls=[_native_constructor(cls, ctor)],
        ),
        _pin_frame(None, ctor.args),
    )
    native_args = ", ".join(native_argument(a) for a in ctor.args)
    # The class's own operator new; a throwing constructor gives the storage back through the
    # class's operator delete.
    if body.pinned:
        construct = [
            f"::{cls.native}* const result_native = new ::{cls.native}({native_args});",
            _KEEP_ALIVE,
            "return result_native;",
        ]
    else:
        construct = [f"return new ::{cls.native}({native_args});"]
    anchors = w.emit(
        _CONSTRUCTION_FUNCTION,
        native=cls.native,
        kind=ctor.kind.value,
        function=cls.construction_function,
        parameters=_parameters(ctor.args),
        site=site.declaration(),
        pins=_pins_line(body.pinned),
        arguments=lambda: _arguments(w, body, ctor.args),
        construct=construct,
        close_pins=[_CLOSE_PINS] if body.pinned else [],
    )
    body.record.native_failure_line = anchors["native_failure"]
    return body.record


def _pins_line(pinned: list[str]) -> list[str]:
    return [f"host::PinFrame pins({', '.join(pinned)});"] if pinned else []


def _pointer_constructor(
    w: CodeWriter, family: Family, cls: ProxyClass, *, referencing_only: bool
) -> records.OperationRecord:
    """A constructor over a native pointer: (object, owned), or a simple table's (object)."""
    file = unit_file(family.unit)
    function = constructor_function(cls.proxy)
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member=cls.proxy,
        kind=records.OperationKind.POINTER_CONSTRUCTOR,
        file=file,
        function=function,
        construction=(
            records.Construction.REFERENCE if referencing_only else records.Construction.NONE
        ),
    )
    if referencing_only:
        head, base_arguments = f"{cls.proxy}::{cls.proxy}(::{cls.native}* object)", "object, false"
    else:
        head = f"{cls.proxy}::{cls.proxy}(::{cls.native}* object, bool owned)"
        base_arguments = "object, owned"
    anchors = w.emit(
        _POINTER_CONSTRUCTOR,
        head=head,
        base="detail::SimpleTableProxy" if cls.weak_reference else "detail::OwningProxy",
        native=cls.native,
        base_arguments=base_arguments,
        release_weak_reference=["releaseWeakReference();"] if cls.weak_reference else [],
        function_id=function_id(file, function),
        object=hs("object"),
    )
    record.raise_line = anchors["raise"]
    return record


def _object_constructors(
    w: CodeWriter, family: Family, cls: ProxyClass
) -> list[records.OperationRecord]:
    ops = [_pointer_constructor(w, family, cls, referencing_only=False)]
    if cls.reference_constructor:
        ops.append(_pointer_constructor(w, family, cls, referencing_only=True))
    for ctor in cls.constructors:
        forwarded = ", ".join(a.name for a in ctor.args)
        if cls.weak_reference:
            # Owns the new table and links the weak reference to nothing; on failure the weak
            # reference is disposed before the failure leaves.
            construct = f"adoptNewTable([&] {{ return {cls.construction_function}({forwarded}); }});"
        else:
            construct = f"m_pOwnedObject = {cls.construction_function}({forwarded});"
        w.emit(
            _VALUE_CONSTRUCTOR,
            proxy=cls.proxy,
            parameters=_parameters(ctor.args),
            construct=construct,
        )
    return ops


def _target(cls: ProxyClass, access: str) -> str:
    """The native object an operation acts on: a simple table's owned or referenced table,
    else the owned object."""
    if cls.weak_reference:
        return f"{access}getNativeObject()"
    return f"{access}m_pOwnedObject"


def _call(envelope: Envelope) -> tuple[str, dict[str, str]]:
    """The template of the native call and what becomes of its result."""
    call = f"target->{envelope.native}({', '.join(native_argument(a) for a in envelope.args)})"
    result = envelope.result
    if result is None:
        return _CALL_WITHOUT_RESULT, {"call": call}
    variables = {
        "call": call,
        "const": "" if result.taken else "const ",
        "native": result.native,
        "host": result.host,
        "conversion": result.conversion,
    }
    return (_CALL_BUILDING_RESULT if result.built else _CALL_PASSING_RESULT), variables


def _envelope(
    w: CodeWriter, family: Family, cls: ProxyClass, envelope: Envelope
) -> records.OperationRecord:
    site = Site(unit_file(family.unit), member_function(cls.proxy, envelope.member), cls.proxy)
    signature = ", ".join(native_signature_part(a) for a in envelope.args)
    # A list argument costs one element copy per entry before the call; the identity table
    # lists the calls of a one-entry list.
    argument_copies = [
        f"{a.type.native}::{a.type.native}(const {a.type.native}&)"
        for a in envelope.args
        if a.type.kind is Kind.LIST
    ]
    element_copies = envelope.result.element_copies if envelope.result else ()
    body = _Body(
        records.OperationRecord(
            family=family.name,
            proxy_class=cls.proxy,
            member=envelope.member,
            kind=envelope.kind,
            file=site.file,
            function=site.function,
            native_calls=[
                *argument_copies,
                f"{cls.native}::{envelope.native}({signature})",
                *element_copies,
            ],
        ),
        # Opened before the instance check, so that the check is the block's first
        # statement; a null proxy pins nothing.
        _pin_frame("self", envelope.args),
    )
    call_template, call_variables = _call(envelope)
    anchors = w.emit(
        _ENVELOPE,
        head=envelope.head,
        site=site.declaration(),
        proxy=cls.proxy,
        pins=_pins_line(body.pinned),
        arguments=lambda: _arguments(w, body, envelope.args),
        native=cls.native,
        target=_target(cls, "self->"),
        # Resolution through the weak reference validates on its own.
        validate_target=[] if cls.weak_reference else ["validateManagedInstance(target);"],
        call=lambda: w.emit(call_template, **call_variables),
        close_pins=[_CLOSE_PINS],
    )
    body.record.instance_check_line = anchors["instance_check"]
    body.record.native_failure_line = anchors["native_failure"]
    return body.record


def _property(w: CodeWriter, family: Family, cls: ProxyClass, prop: Property):
    t = prop.type
    if t.kind is Kind.STRING:
        result = EnvelopeResult(
            "host::String",
            "AString",
            "APIAStringProxyTypeConverter::NativeToManaged(result_native)",
            built=True,
        )
    else:
        result = EnvelopeResult(t.host, native_value(t), to_host(t, "result_native"))
    yield _envelope(
        w,
        family,
        cls,
        Envelope(
            head=f"{t.host} {cls.proxy}::{prop.name}() const",
            member=f"{prop.name}::get",
            kind=records.OperationKind.PROPERTY_GET,
            args=(),
            native=prop.getter,
            result=result,
        ),
    )
    if prop.setter is not None:
        yield _envelope(
            w,
            family,
            cls,
            Envelope(
                head=f"void {cls.proxy}::{prop.name}({host_parameter(t)} {prop.argument}) const",
                member=f"{prop.name}::set",
                kind=records.OperationKind.PROPERTY_SET,
                args=(Arg(prop.argument, t, BY_VALUE),),
                native=prop.setter,
            ),
        )


def _method_result(method: Method) -> EnvelopeResult | None:
    result = method.result
    if result is None:
        return None
    t = result.type
    host = host_result(result.kind, t)
    if result.kind in (ResultKind.BOOL, ResultKind.INT32):
        return EnvelopeResult(host, t.native, "result_native")
    if result.kind is ResultKind.HOLDER:
        # The new proxy adopts the returned object; the holder is emptied or destroys it.
        return EnvelopeResult(
            host,
            f"OwnerReturn<::{t.native}>",
            f"InternalAPITypeConverter::NativeToManaged<{host}>(std::move(result_native))",
            taken=True,
            built=True,
        )
    if result.kind is ResultKind.ARRAY:
        # Each element becomes a new proxy over its own copy; the array is destroyed.
        return EnvelopeResult(
            host,
            f"ArrReturn<::{t.native}>",
            f"InternalAPITypeConverter::NativeToManaged<{host}>(std::move(result_native))",
            taken=True,
            built=True,
            element_copies=(f"{t.native}::copy() const",),
        )
    if result.kind is ResultKind.ITERATOR:
        # The by-value iterator stays the operation's and is destroyed with it; the new
        # iterator proxy owns a copy.
        return EnvelopeResult(
            host,
            f"::{t.native}",
            f"API{t.host}TypeConverter::NativeToManaged(&result_native)",
            built=True,
            element_copies=(f"{t.native}::copy() const",),
        )
    raise NotImplementedError(f"result kind {result.kind.value} is not emitted yet")


def _method(w: CodeWriter, family: Family, cls: ProxyClass, method: Method):
    result = _method_result(method)
    returns = "void" if result is None else result.host
    return _envelope(
        w,
        family,
        cls,
        Envelope(
            head=f"{returns} {cls.proxy}::{method.name}({_parameters(method.args)}) const",
            member=method.name,
            kind=records.OperationKind.METHOD,
            args=method.args,
            native=method.native,
            result=result,
        ),
    )


def _protocol_members(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    """The object class's enumerable or enumerator protocol: each member runs the handle's
    operation over this object."""
    pair = pair_type(family)
    members: tuple[tuple[str, str], ...] = ()
    if cls.role is Role.TABLE:
        members = (
            (f"host::IEnumerator<{pair}>", "GetEnumerator"),
            ("host::IEnumerator<>", "GetBasicIEnumerator"),
        )
    elif cls.role is Role.ITERATOR:
        members = (
            ("bool", "MoveNext"),
            (pair, "Current"),
            ("host::Object", "CurrentObject"),
            ("void", "Reset"),
        )
    for returns, member in members:
        w.emit(_PROTOCOL_MEMBER, returns=returns, proxy=cls.proxy, member=member)


def _table_members(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    w.emit(
        _TABLE_MEMBERS,
        iterator=iterator_type(cls).host,
        proxy=cls.proxy,
        public_getter=cls.public_iterator_getter,
        internal_getter=cls.internal_iterator_getter,
        setter=family.role(Role.ITERATOR).table_reference.setter,
        pair=pair_type(family),
    )


def _iterator_members(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    ref = cls.table_reference
    key, info = cls.current_pair
    w.emit(
        _ITERATOR_MEMBERS,
        proxy=cls.proxy,
        setter=ref.setter,
        table=ref.table,
        argument=ref.argument,
        field=ref.field,
        pair=pair_type(family),
        guard=(
            ["OSKERA_MAINTAIN_STATE state; // one guard across both reads"]
            if cls.current_holds_guard
            else []
        ),
        key=key,
        info=info,
    )


def emit(family: Family, classes: list[ProxyClass]) -> tuple[str, list[records.OperationRecord]]:
    names = ", ".join(c.proxy for c in classes)
    w = CodeWriter(
        f"The {family.name} family's proxies ({names}): construction functions and envelopes."
    )
    ops: list[records.OperationRecord] = []
    # Lists in and holders or arrays out go through the converter family.
    converts_objects = any(
        any(a.type.kind is Kind.LIST for a in m.args)
        or (m.result is not None and m.result.kind in (ResultKind.HOLDER, ResultKind.ARRAY))
        for c in classes
        for m in c.methods
    )
    runtime_headers = [includes.converter_header(c.converter) for c in classes if c.has_converter]
    runtime_headers += [
        includes.STRING_CONVERTER,
        includes.WEAK_POINTER,
        includes.CAUGHT_FAILURE,
        includes.ENVELOPE_RAISES,
    ]
    if converts_objects:
        runtime_headers.append(includes.TYPE_CONVERTER)

    def construction_functions() -> None:
        for cls in classes:
            for ctor in cls.constructors:
                ops.append(_construction_function(w, family, cls, ctor))

    def object_constructors() -> None:
        for cls in classes:
            ops.extend(_object_constructors(w, family, cls))
            _protocol_members(w, family, cls)

    def envelopes() -> None:
        for cls in classes:
            for prop in cls.properties:
                ops.extend(_property(w, family, cls, prop))
            for method in cls.methods:
                ops.append(_method(w, family, cls, method))
            if cls.role is Role.TABLE:
                _table_members(w, family, cls)
            elif cls.role is Role.ITERATOR:
                _iterator_members(w, family, cls)
            w.emit(
                _BARE_MEMBERS,
                proxy=cls.proxy,
                native=cls.native,
                accessor=cls.accessor,
                target=_target(cls, "deref()."),
            )

    w.emit(
        _UNIT,
        own_header=includes.family_header(family.unit),
        runtime_headers=[f"#include {h}" for h in sorted(runtime_headers)],
        foundation_headers=[f"#include {h}" for h in sorted(includes.FOUNDATION_ENVELOPE)],
        runtime=includes.RUNTIME,
        # std::move: taken-over results, and the pair an iterator's Current builds.
        utility=(
            ["#include <utility>"]
            if converts_objects or any(c.role is Role.ITERATOR for c in classes)
            else []
        ),
        namespace=NAMESPACE,
        construction_functions=construction_functions,
        object_constructors=object_constructors,
        envelopes=envelopes,
    )
    return w.text(), ops

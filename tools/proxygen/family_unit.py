"""Emits a family unit: construction functions, object-class constructors, handle envelopes.

Every operation is written out in full, statement for statement the same in every unit, so
that each raising or record-building statement has its own line (its __LINE__ is part of
the identity it reports). The emitter records those lines for the identity table.
"""

from __future__ import annotations

from proxy_model import BY_VALUE, Arg, Constructor, Family, Method, Property, ProxyClass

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
from .names import (
    NAMESPACE,
    construction_function,
    constructor_function,
    family_file,
    function_id,
    hs,
    member_function,
)
from .writer import CodeWriter

def _operation_site(w: CodeWriter, indent: str, file: str, function: str, proxy: str | None) -> None:
    """What the operation's raises report besides their line, in static storage: each raise,
    out of line and cold, then takes one address, and the operation's success path keeps no
    register for any of it."""
    proxy_class = hs(proxy) if proxy is not None else "nullptr"
    w.add(
        f"{indent}static constexpr impl::OperationSite site{{{hs(file)}, {hs(function)},"
        f" {proxy_class}}};"
    )


# The error translation is one try block with one catch clause, which hands the exception to
# impl::translateCaught (CaughtFailure.h): an application error becomes what the foundation
# makes of it, a host exception leaves unchanged (the foundation's exception, a converter's
# refusal, the instance check's error), anything else becomes InternalExceptionProxy. A
# failure of the translation itself (the foundation running out of memory copying the
# message) is translated too, and nothing native ever leaves. The catch clause ends normally,
# the envelope's scope closes its pin frame and guard as on any exit, and impl::raiseCaught
# raises the translation after it: the caught exception ends after the guard has closed, and
# nothing unwinds through the scope itself.


def _begin_translation(w: CodeWriter, indent: str) -> None:
    """Opens the block: what follows, up to _end_translation, is translated."""
    w.add(f"{indent}try {{")


def _end_translation(w: CodeWriter, indent: str, pinned: bool) -> int:
    """Closes the block with its one handler; returns the line of the native-failure
    handler's translation."""
    w.add(f"{indent}}} catch (...) {{")
    if pinned:
        # Closed before the translation: the native call is over, and the frame's cleanup
        # then never runs on a path that carries an exception.
        w.add(f"{indent}    pins.Close();")
    line = w.add(f"{indent}    impl::translateCaught<site>(__LINE__);")
    w.add(f"{indent}}}")
    return line


def _begin_scope(w: CodeWriter) -> None:
    """The envelope's scope: its guard and pin frame close at its end, before the raise."""
    w.add("    {")


def _end_scope(w: CodeWriter) -> None:
    w.add("    }")
    w.add("    impl::raiseCaught();")


def _open_pin_frame(w: CodeWriter, indent: str, target: str | None, args) -> bool:
    """Pins the target proxy and every proxy or list argument on this thread until the
    keep-alive step: the call may drop its caller's last handle to any of them (the caller's
    own handle cleared from inside the native call), and none may be ended while the native
    call still uses its native object. Returns whether there is anything to pin."""
    pinned = ([target] if target is not None else []) + [
        a.name for a in args if a.type.kind in ("proxy", "list")
    ]
    if not pinned:
        return False
    w.add(f"{indent}host::PinFrame pins({', '.join(pinned)});")
    return True


def _keep_alive(w: CodeWriter, indent: str) -> None:
    """The keep-alive step, after the native call (and after the host result is built from
    its native result): closes the pin frame, ending here whatever the call dropped the last
    reference to."""
    w.add(f"{indent}host::GC::KeepAlive(pins);")


def _convert_argument(
    w: CodeWriter, indent: str, arg: Arg, file: str, function: str, record: records.OperationRecord
) -> None:
    """Parameter record, then conversion, then (proxies) the empty-proxy check."""
    name, t = arg.name, arg.type

    def parameter_record() -> int:
        return w.add(
            f"{indent}const ManagedProxyToNativeParameter {name}_record("
            f"{function_id(file, function)}, {hs(name)}, ManagedProxyToNativeOption::{t.option});"
        )

    if t.kind == "string":
        w.add(f"{indent}AString {name}_native;")
        line = parameter_record()
        w.add(
            f"{indent}APIAStringProxyTypeConverter::ManagedToNative("
            f"{name}, {name}_native, &{name}_record);"
        )
    elif t.kind in ("int32", "enum"):
        # The record is built as for every argument; the value passes unchanged.
        line = parameter_record()
        w.add(f"{indent}const {native_value(t)} {name}_native = {to_native(t, name)};")
    elif t.kind == "proxy":
        w.add(f"{indent}::{t.native}* {name}_native = nullptr;")
        line = parameter_record()
        w.add(
            f"{indent}API{t.host}TypeConverter::ManagedToNative("
            f"{name}, {name}_native, &{name}_record);"
        )
        # An empty proxy (disposed, or made over an object it does not own) is never handed
        # to the core library.
        w.add(f"{indent}validateManagedInstance({name}_native);")
    elif t.kind == "list":
        # The array owns copies of the listed objects and is destroyed when the envelope's
        # scope ends, after the native call or on the way out of a failure. Null entries and
        # entries that hold nothing are refused by the conversion.
        w.add(f"{indent}Arr<::{t.native}> {name}_native;")
        line = parameter_record()
        w.add(
            f"{indent}InternalAPITypeConverter::ManagedToNative("
            f"{name}, {name}_native, &{name}_record);"
        )
    else:
        raise NotImplementedError(f"argument kind {t.kind} is not emitted yet")
    record.parameters.append(records.ParameterRecord(name, t.option, t.kind, line))


def _native_constructor(cls: ProxyClass, ctor: Constructor) -> str:
    if ctor.kind == "copy":
        return f"{cls.native}::{cls.native}(const {cls.native}&)"
    params = ", ".join(native_signature_part(a) for a in ctor.args)
    return f"{cls.native}::{cls.native}({params})"


def _construction_function(
    w: CodeWriter, family: Family, cls: ProxyClass, ctor: Constructor
) -> records.OperationRecord:
    file = family_file(family.unit)
    function = construction_function(cls.native)
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member=cls.construction_function,
        kind=records.CONSTRUCTION_FUNCTION,
        file=file,
        function=function,
        construction=ctor.kind,
        native_calls=[_native_constructor(cls, ctor)],
    )
    params = ", ".join(f"{host_parameter(a.type)} {a.name}" for a in ctor.args)
    w.add(f"// Makes the native {cls.native} of the {ctor.kind} constructor.")
    w.add(f"::{cls.native}* {cls.construction_function}({params})")
    w.add("{")
    _operation_site(w, "    ", file, function, None)
    _begin_scope(w)
    pinned = _open_pin_frame(w, "        ", None, ctor.args)
    _begin_translation(w, "        ")
    body = "            "
    for arg in ctor.args:
        _convert_argument(w, body, arg, file, function, record)
    native_args = ", ".join(native_argument(a) for a in ctor.args)
    # The class's own operator new; a throwing constructor gives the storage back through
    # the class's operator delete.
    if pinned:
        w.add(f"{body}::{cls.native}* const result_native = new ::{cls.native}({native_args});")
        _keep_alive(w, body)
        w.add(f"{body}return result_native;")
    else:
        w.add(f"{body}return new ::{cls.native}({native_args});")
    record.native_failure_line = _end_translation(w, "        ", pinned)
    _end_scope(w)
    w.add("}")
    w.add("")
    return record


def _pointer_constructor(
    w: CodeWriter, family: Family, cls: ProxyClass, *, referencing_only: bool
) -> records.OperationRecord:
    """A constructor over a native pointer: (object, owned), or a simple table's (object)."""
    file = family_file(family.unit)
    function = constructor_function(cls.proxy)
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member=cls.proxy,
        kind=records.POINTER_CONSTRUCTOR,
        file=file,
        function=function,
        construction="reference" if referencing_only else "none",
    )
    base = "impl::SimpleTableProxy" if cls.weak_reference else "impl::OwningProxy"
    if referencing_only:
        w.add(f"{cls.proxy}::{cls.proxy}(::{cls.native}* object)")
        w.add(f"    : {base}<::{cls.native}>(object, false)")
    else:
        w.add(f"{cls.proxy}::{cls.proxy}(::{cls.native}* object, bool owned)")
        w.add(f"    : {base}<::{cls.native}>(object, owned)")
    w.add("{")
    w.add("    if (object == nullptr) {")
    if cls.weak_reference:
        w.add("        releaseWeakReference();")
    record.raise_line = w.add(
        f"        throw ArgumentNullExceptionProxy({function_id(file, function)}, {hs('object')});"
    )
    w.add("    }")
    w.add("}")
    w.add("")
    return record


def _object_constructors(
    w: CodeWriter, family: Family, cls: ProxyClass
) -> list[records.OperationRecord]:
    ops = [_pointer_constructor(w, family, cls, referencing_only=False)]
    if cls.reference_constructor:
        ops.append(_pointer_constructor(w, family, cls, referencing_only=True))
    for ctor in cls.constructors:
        params = ", ".join(f"{host_parameter(a.type)} {a.name}" for a in ctor.args)
        forwarded = ", ".join(a.name for a in ctor.args)
        w.add(f"{cls.proxy}::{cls.proxy}({params})")
        w.add("{")
        w.add("    OSKERA_MAINTAIN_STATE state;")
        if cls.weak_reference:
            # Owns the new table and links the weak reference to nothing; on failure the weak
            # reference is disposed before the failure leaves.
            w.add(
                f"    adoptNewTable([&] {{ return {cls.construction_function}({forwarded}); }});"
            )
        else:
            w.add(f"    m_pOwnedObject = {cls.construction_function}({forwarded});")
        w.add("}")
        w.add("")
    return ops


def _target(cls: ProxyClass, access: str) -> str:
    """The native object an operation acts on: a simple table's owned or referenced table,
    else the owned object."""
    if cls.weak_reference:
        return f"{access}getNativeObject()"
    return f"{access}m_pOwnedObject"


def _envelope(
    w: CodeWriter,
    family: Family,
    cls: ProxyClass,
    *,
    head: str,
    member: str,
    kind: str,
    args: tuple[Arg, ...],
    native: str,
    result,
    element_copies: tuple[str, ...] = (),
) -> records.OperationRecord:
    """The operation envelope around one native call on the proxy's own object.

    result is None or (host type, native type, conversion of "result_native"); a native
    result that the conversion takes over (an owning holder or array) is not const.
    element_copies are the native calls the result conversion makes per element or holder.
    """
    file = family_file(family.unit)
    function = member_function(cls.proxy, member)
    signature = ", ".join(native_signature_part(a) for a in args)
    # A list argument costs one element copy per entry before the call; the identity table
    # lists the calls of a one-entry list.
    argument_copies = [
        f"{a.type.native}::{a.type.native}(const {a.type.native}&)"
        for a in args
        if a.type.kind == "list"
    ]
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member=member,
        kind=kind,
        file=file,
        function=function,
        native_calls=[*argument_copies, f"{cls.native}::{native}({signature})", *element_copies],
    )
    w.add(head)
    w.add("{")
    _operation_site(w, "    ", file, function, cls.proxy)
    _begin_scope(w)
    w.add("        OSKERA_MAINTAIN_STATE state;")
    w.add(f"        implementation::{cls.proxy}* const self = get();")
    # Opened before the instance check, so that the check is the block's first statement; a
    # null proxy pins nothing.
    pinned = _open_pin_frame(w, "        ", "self", args)
    _begin_translation(w, "        ")
    body = "            "
    w.add(f"{body}if (self == nullptr) [[unlikely]] {{")
    # Its error leaves unchanged (a host exception), but a failure to build it is translated
    # like any other native failure.
    record.instance_check_line = w.add(f"{body}    impl::raiseNullInstance<site>(__LINE__);")
    w.add(f"{body}}}")
    for arg in args:
        _convert_argument(w, body, arg, file, function, record)
    w.add(f"{body}::{cls.native}* const target = {_target(cls, 'self->')};")
    if not cls.weak_reference:
        # Resolution through the weak reference validates on its own.
        w.add(f"{body}validateManagedInstance(target);")
    call = f"target->{native}({', '.join(native_argument(a) for a in args)})"
    if result is None:
        w.add(f"{body}{call};")
    elif result[1].startswith(("OwnerReturn<", "ArrReturn<")):
        w.add(f"{body}{result[1]} result_native = {call};")
    else:
        w.add(f"{body}const {result[1]} result_native = {call};")
    if result is None:
        _keep_alive(w, body)
        w.add(f"{body}return;")
    else:
        # The result is built while the objects are still pinned: building it may read the
        # target's native object again (a by-value iterator copied into its new proxy reads
        # the table it walks), so the keep-alive step comes right after it.
        if "NativeToManaged" in result[2]:
            # An object a converter builds (a string, a proxy, a list) is built in the return
            # statement, in place in the caller's slot (a named result inside the try block
            # would be moved there), and the keep-alive step is the frame closing as the
            # statement returns.
            w.add(f"{body}// The keep-alive step: the pin frame closes once the result is built.")
            w.add(f"{body}return {result[2]};")
        else:
            w.add(f"{body}{result[0]} result = {result[2]};")
            # The keep-alive step, handing the result through to the return.
            w.add(f"{body}return host::GC::KeepAlive(pins, result);")
    record.native_failure_line = _end_translation(w, "        ", pinned)
    _end_scope(w)
    w.add("}")
    w.add("")
    return record


def _property(w: CodeWriter, family: Family, cls: ProxyClass, prop: Property):
    t = prop.type
    if t.kind == "string":
        conversion = "APIAStringProxyTypeConverter::NativeToManaged(result_native)"
        result = ("host::String", "AString", conversion)
    else:
        result = (t.host, native_value(t), to_host(t, "result_native"))
    yield _envelope(
        w,
        family,
        cls,
        head=f"{t.host} {cls.proxy}::{prop.name}() const",
        member=f"{prop.name}::get",
        kind=records.PROPERTY_GET,
        args=(),
        native=prop.getter,
        result=result,
    )
    if prop.setter is not None:
        arg = Arg(prop.argument, t, BY_VALUE)
        yield _envelope(
            w,
            family,
            cls,
            head=f"void {cls.proxy}::{prop.name}({host_parameter(t)} {prop.argument}) const",
            member=f"{prop.name}::set",
            kind=records.PROPERTY_SET,
            args=(arg,),
            native=prop.setter,
            result=None,
        )


def _method_result(method: Method):
    """(host type, native type, conversion) of a method's result, and the native calls its
    conversion makes for a one-element array or a non-empty holder."""
    result = method.result
    if result is None:
        return None, ()
    t = result.type
    host = host_result(result.kind, t)
    if result.kind in ("bool", "int32"):
        return (host, t.native, "result_native"), ()
    if result.kind == "holder":
        # The new proxy adopts the returned object; the holder is emptied or destroys it.
        conversion = f"InternalAPITypeConverter::NativeToManaged<{host}>(std::move(result_native))"
        return (host, f"OwnerReturn<::{t.native}>", conversion), ()
    if result.kind == "array":
        # Each element becomes a new proxy over its own copy; the array is destroyed.
        conversion = f"InternalAPITypeConverter::NativeToManaged<{host}>(std::move(result_native))"
        return (host, f"ArrReturn<::{t.native}>", conversion), (f"{t.native}::copy() const",)
    if result.kind == "iterator":
        # The by-value iterator stays the operation's and is destroyed with it; the new
        # iterator proxy owns a copy.
        conversion = f"API{t.host}TypeConverter::NativeToManaged(&result_native)"
        return (host, f"::{t.native}", conversion), (f"{t.native}::copy() const",)
    raise NotImplementedError(f"result kind {result.kind} is not emitted yet")


def _method(w: CodeWriter, family: Family, cls: ProxyClass, method: Method):
    result, element_copies = _method_result(method)
    params = ", ".join(f"{host_parameter(a.type)} {a.name}" for a in method.args)
    returns = "void" if result is None else result[0]
    return _envelope(
        w,
        family,
        cls,
        head=f"{returns} {cls.proxy}::{method.name}({params}) const",
        member=method.name,
        kind=records.METHOD,
        args=method.args,
        native=method.native,
        result=result,
        element_copies=element_copies,
    )


def _protocol_members(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    """The object class's enumerable or enumerator protocol: each member runs the handle's
    operation over this object."""
    handle = f"DB::{cls.proxy}(this, host::take_reference)"
    if cls.role == "table":
        pair = pair_type(family)
        w.add(f"host::IEnumerator<{pair}> {cls.proxy}::GetEnumerator()")
        w.add("{")
        w.add(f"    return {handle}.GetEnumerator();")
        w.add("}")
        w.add("")
        w.add(f"host::IEnumerator<> {cls.proxy}::GetBasicIEnumerator()")
        w.add("{")
        w.add(f"    return {handle}.GetBasicIEnumerator();")
        w.add("}")
        w.add("")
    elif cls.role == "iterator":
        for returns, member in (
            ("bool", "MoveNext"),
            (pair_type(family), "Current"),
            ("host::Object", "CurrentObject"),
            ("void", "Reset"),
        ):
            w.add(f"{returns} {cls.proxy}::{member}()")
            w.add("{")
            w.add(f"    return {handle}.{member}();")
            w.add("}")
            w.add("")


def _table_members(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    """The public iterator getter and the enumerable protocol: no frame of their own; the
    internal getter's envelope reports every failure, a null handle included."""
    iterator = iterator_type(cls)
    setter = family.by_role("iterator").table_reference.setter
    pair = pair_type(family)
    w.add(f"DB::{iterator.host} {cls.proxy}::{cls.public_iterator_getter}() const")
    w.add("{")
    w.add(f"    DB::{iterator.host} iterator = {cls.internal_iterator_getter}();")
    w.add("    // The iterator holds this table proxy, so the table outlives the walk.")
    w.add(f"    iterator.{setter}(*this);")
    w.add("    return iterator;")
    w.add("}")
    w.add("")
    w.add(f"host::IEnumerator<{pair}> {cls.proxy}::GetEnumerator() const")
    w.add("{")
    w.add(f"    return {cls.public_iterator_getter}();")
    w.add("}")
    w.add("")
    w.add(f"host::IEnumerator<> {cls.proxy}::GetBasicIEnumerator() const")
    w.add("{")
    w.add("    return GetEnumerator();")
    w.add("}")
    w.add("")


def _iterator_members(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    """The table reference and the current pair: no frame of their own. Current reads the
    key, then the value, each in its own envelope; a null handle reaches GetKey's check."""
    ref = cls.table_reference
    pair = pair_type(family)
    w.add(f"void {cls.proxy}::{ref.setter}(const DB::{ref.table}& {ref.argument}) const")
    w.add("{")
    w.add(f"    deref().{ref.field} = {ref.argument};")
    w.add("}")
    w.add("")
    w.add(f"{pair} {cls.proxy}::Current() const")
    w.add("{")
    if cls.current_holds_guard:
        w.add("    OSKERA_MAINTAIN_STATE state; // one guard across both reads")
    w.add(f"    DB::{cls.current_pair[0]} key = GetKey();")
    w.add(f"    DB::{cls.current_pair[1]} value = GetValue();")
    w.add("    return {std::move(key), std::move(value)};")
    w.add("}")
    w.add("")
    w.add(f"host::Object {cls.proxy}::CurrentObject() const")
    w.add("{")
    w.add("    return host::ToObject(Current());")
    w.add("}")
    w.add("")


def _bare_members(w: CodeWriter, cls: ProxyClass) -> None:
    """Members without an instance check: a null handle raises the runtime's own error."""
    w.add(f"bool {cls.proxy}::IsValidObject() const")
    w.add("{")
    w.add(f"    implementation::{cls.proxy}& self = deref();")
    w.add("    OSKERA_MAINTAIN_STATE state;")
    w.add("    return self.IsValid();")
    w.add("}")
    w.add("")
    w.add(f"void {cls.proxy}::Dispose() const")
    w.add("{")
    w.add("    deref().Dispose();")
    w.add("}")
    w.add("")
    w.add(f"::{cls.native}* {cls.proxy}::{cls.accessor}() const")
    w.add("{")
    w.add("    return getNativeObject();")
    w.add("}")
    w.add("")
    w.add(f"::{cls.native}* {cls.proxy}::getNativeObject() const")
    w.add("{")
    w.add(f"    return {_target(cls, 'deref().')};")
    w.add("}")
    w.add("")


def emit(family: Family, classes: list[ProxyClass]) -> tuple[str, list[records.OperationRecord]]:
    names = ", ".join(c.proxy for c in classes)
    w = CodeWriter(
        f"The {family.name} family's proxies ({names}): construction functions and envelopes."
    )
    ops: list[records.OperationRecord] = []
    w.add(f"#include {includes.family_header(family.unit)}")
    w.add("")
    # Lists in and holders or arrays out go through the converter family.
    converts_objects = any(
        any(a.type.kind == "list" for a in m.args)
        or (m.result is not None and m.result.kind in ("holder", "array"))
        for c in classes
        for m in c.methods
    )
    includes.block(
        w,
        [includes.converter_header(c.converter) for c in classes if c.has_converter]
        + [includes.STRING_CONVERTER, includes.WEAK_POINTER, includes.CAUGHT_FAILURE,
           includes.ENVELOPE_RAISES]
        + ([includes.TYPE_CONVERTER] if converts_objects else []),
    )
    w.add("")
    includes.block(w, includes.FOUNDATION_ENVELOPE)
    w.add("")
    includes.block(w, [includes.RUNTIME])
    w.add("")
    w.add("#include <exception>")
    # std::move: taken-over results, and the pair an iterator's Current builds.
    if converts_objects or any(c.role == "iterator" for c in classes):
        w.add("#include <utility>")
    w.add("")
    w.add("using namespace host::literals;")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("namespace {")
    w.add("")
    for cls in classes:
        for ctor in cls.constructors:
            ops.append(_construction_function(w, family, cls, ctor))
    w.add("} // namespace")
    w.add("")
    w.add("namespace implementation {")
    w.add("")
    for cls in classes:
        ops.extend(_object_constructors(w, family, cls))
        _protocol_members(w, family, cls)
    w.add("} // namespace implementation")
    w.add("")
    for cls in classes:
        for prop in cls.properties:
            ops.extend(_property(w, family, cls, prop))
        for method in cls.methods:
            ops.append(_method(w, family, cls, method))
        if cls.role == "table":
            _table_members(w, family, cls)
        elif cls.role == "iterator":
            _iterator_members(w, family, cls)
        _bare_members(w, cls)
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text(), ops

"""The headers each kind of generated file includes, kept in one place.

Public headers are spelled under the <interfaceapi/...> prefix that callers use; the
library's internal headers are spelled by their path under source/, which only the library
itself and its explicitly internal target put on the include path.
"""

from __future__ import annotations

# Hand-written proxy runtime: the ownership templates are public (the family headers stand on
# them), the envelope's helpers and the converters are internal. The two internal halves
# include nothing of each other: source/foundation/interfaceapi/source/ holds the envelope's
# helpers, source/API/OskeraAPIFoundation/Source/ the converter family and what its
# conversions need to know of the native classes (LayerModifierElements.h); only the
# generated code uses both.
OWNERSHIP = "<interfaceapi/proxies/ProxyOwnership.h>"
WEAK_POINTER = "<interfaceapi/proxies/InterfaceAPIManagedWeakPointer.h>"
CAUGHT_FAILURE = '"foundation/interfaceapi/source/CaughtFailure.h"'
ENVELOPE_RAISES = '"foundation/interfaceapi/source/EnvelopeRaises.h"'
MODIFIER_ELEMENTS = '"API/OskeraAPIFoundation/Source/LayerModifierElements.h"'
STRING_CONVERTER = '"API/OskeraAPIFoundation/Source/APIAStringProxyTypeConverter.h"'
OBJECT_CONVERSION = '"API/OskeraAPIFoundation/Source/InternalAPIObjectConversion.h"'
TYPE_CONVERTER = '"API/OskeraAPIFoundation/Source/InternalAPITypeConverter.h"'
TYPE_TAGS = '"API/OskeraAPIFoundation/Source/InternalAPIProxyTypeTags.h"'
REGISTRATIONS = '"foundation/interfaceapi/gensrc/APIProxyRegistrations.h"'

RUNTIME = "<interfaceapi/host/Runtime.h>"

FOUNDATION_ENVELOPE = (
    "<interfaceapi/foundation/ApplicationException.h>",
    "<interfaceapi/foundation/ArgumentNullExceptionProxy.h>",
    "<interfaceapi/foundation/ExceptionProxyConvertor.h>",
    "<interfaceapi/foundation/FunctionIdProxy.h>",
    "<interfaceapi/foundation/MaintainState.h>",
    "<interfaceapi/foundation/ManagedProxyToNativeOption.h>",
    "<interfaceapi/foundation/ManagedProxyToNativeParameter.h>",
    "<interfaceapi/foundation/InternalExceptionProxy.h>",
)

FOUNDATION_CONVERTER = (
    "<interfaceapi/foundation/ArgumentNullExceptionProxy.h>",
    "<interfaceapi/foundation/FunctionIdProxy.h>",
    "<interfaceapi/foundation/ManagedProxyToNativeOption.h>",
    "<interfaceapi/foundation/ManagedProxyToNativeParameter.h>",
)

FOUNDATION_REGISTRATION = (
    "<interfaceapi/foundation/APIUnmanagedBox.h>",
    "<interfaceapi/foundation/InternalExceptionProxy.h>",
    "<interfaceapi/foundation/FunctionIdProxy.h>",
    "<interfaceapi/foundation/InternalAPIMapsInitializer.h>",
)

UTILITY_OWNER = "<interfaceapi/utility/Owner.h>"
UTILITY_OBJECT = "<interfaceapi/utility/AObject.h>"
OPTION = "<interfaceapi/foundation/ManagedProxyToNativeOption.h>"


def family_header(unit: str) -> str:
    """A family's public header, which callers reach through the umbrella header."""
    return f"<interfaceapi/proxies/{unit}.h>"


def converter_header(converter: str) -> str:
    return f'"foundation/interfaceapi/inc/{converter}.h"'


def native_header(header: str) -> str:
    """A native class's header, given by the description relative to the prefix."""
    return f"<interfaceapi/{header}>"

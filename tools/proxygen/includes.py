"""The headers each kind of generated file includes, kept in one place."""

from __future__ import annotations

# Hand-written proxy runtime, reached by bare name through the library's include path.
OWNERSHIP = '"ProxyOwnership.h"'
WEAK_POINTER = '"InterfaceAPIManagedWeakPointer.h"'
CAUGHT_FAILURE = '"CaughtFailure.h"'
ENVELOPE_RAISES = '"EnvelopeRaises.h"'
STRING_CONVERTER = '"APIAStringProxyTypeConverter.h"'
OBJECT_CONVERSION = '"InternalAPIObjectConversion.h"'
TYPE_CONVERTER = '"InternalAPITypeConverter.h"'
MODIFIER_ELEMENTS = '"LayerModifierElements.h"'
TYPE_TAGS = '"InternalAPIProxyTypeTags.h"'
REGISTRATIONS = '"APIProxyRegistrations.h"'
TYPE_CONVERTER = '"InternalAPITypeConverter.h"'

RUNTIME = "<host/Runtime.h>"

FOUNDATION_ENVELOPE = (
    "<foundation/ApplicationException.h>",
    "<foundation/ArgumentNullExceptionProxy.h>",
    "<foundation/ExceptionProxyConvertor.h>",
    "<foundation/FunctionIdProxy.h>",
    "<foundation/MaintainState.h>",
    "<foundation/ManagedProxyToNativeOption.h>",
    "<foundation/ManagedProxyToNativeParameter.h>",
    "<foundation/InternalExceptionProxy.h>",
)

FOUNDATION_CONVERTER = (
    "<foundation/ArgumentNullExceptionProxy.h>",
    "<foundation/FunctionIdProxy.h>",
    "<foundation/ManagedProxyToNativeOption.h>",
    "<foundation/ManagedProxyToNativeParameter.h>",
)

FOUNDATION_REGISTRATION = (
    "<foundation/APIUnmanagedBox.h>",
    "<foundation/InternalExceptionProxy.h>",
    "<foundation/FunctionIdProxy.h>",
    "<foundation/InternalAPIMapsInitializer.h>",
)


def block(writer, headers) -> None:
    for header in sorted(headers):
        writer.add(f"#include {header}")

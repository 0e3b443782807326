// The one header callers include: every proxy and the family table, the foundation's exceptions
// and the host runtime.
#pragma once

// The first error a consumer built without a standard meets says what to set.
#if __cplusplus < 202002L
#error "InterfaceAPI's headers need C++20 or later: compile with -std=c++20 (or higher)"
#endif

#include <interfaceapi/Exports.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/Runtime.h>

// Every generated family header, and the family table over them.
#include <interfaceapi/proxies/ProxyFamilies.h>

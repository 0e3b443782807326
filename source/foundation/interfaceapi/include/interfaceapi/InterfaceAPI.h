// The one header callers include: every proxy and the family table, the foundation's exceptions
// and the host runtime.
#pragma once

#include <interfaceapi/Exports.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/Runtime.h>

// Every generated family header, and the family table over them.
#include <interfaceapi/proxies/ProxyFamilies.h>

// The one header callers include: every proxy and the family table, the foundation's exceptions
// and the host runtime.
#pragma once

#include <foundation/ApplicationExceptionProxy.h>
#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/InternalExceptionProxy.h>
#include <foundation/InvalidObjectExceptionProxy.h>
#include <host/Runtime.h>
#include <interfaceapi/Exports.h>

// Every generated family header, and the family table over them.
#include "ProxyFamilies.h"

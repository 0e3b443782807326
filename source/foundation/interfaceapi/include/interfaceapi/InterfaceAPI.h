// The one header callers include: every proxy, the foundation's exceptions and the host runtime.
#pragma once

#include <interfaceapi/Exports.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/Runtime.h>

// The generated family units.
#include <interfaceapi/proxies/APIExportFontTableProxy.h>
#include <interfaceapi/proxies/APIExportLayerTableProxy.h>
#include <interfaceapi/proxies/APIExportLinetypeTableProxy.h>
#include <interfaceapi/proxies/APIExportLineweightTableProxy.h>
#include <interfaceapi/proxies/APIExportPatternTableProxy.h>

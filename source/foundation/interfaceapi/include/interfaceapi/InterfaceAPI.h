// The one header callers include: every proxy, the foundation's exceptions and the host runtime.
#pragma once

#include <foundation/ApplicationExceptionProxy.h>
#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/InternalExceptionProxy.h>
#include <foundation/InvalidObjectExceptionProxy.h>
#include <host/Runtime.h>
#include <interfaceapi/Exports.h>

// The generated family units; each family is included once its unit has been generated.
#if __has_include("APIExportFontTableProxy.h")
#include "APIExportFontTableProxy.h"
#endif
#if __has_include("APIExportLinetypeTableProxy.h")
#include "APIExportLinetypeTableProxy.h"
#endif
#if __has_include("APIExportLineweightTableProxy.h")
#include "APIExportLineweightTableProxy.h"
#endif
#if __has_include("APIExportPatternTableProxy.h")
#include "APIExportPatternTableProxy.h"
#endif
#if __has_include("APIExportLayerTableProxy.h")
#include "APIExportLayerTableProxy.h"
#endif

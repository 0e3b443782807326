// The one header callers include: every proxy, the foundation's exceptions and the host runtime.
#pragma once

#include <foundation/ApplicationExceptionProxy.h>
#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/InternalExceptionProxy.h>
#include <foundation/InvalidObjectExceptionProxy.h>
#include <host/Runtime.h>
#include <interfaceapi/Exports.h>

// The generated family units.
#include "APIExportFontTableProxy.h"
#include "APIExportLayerTableProxy.h"
#include "APIExportLinetypeTableProxy.h"
#include "APIExportLineweightTableProxy.h"
#include "APIExportPatternTableProxy.h"

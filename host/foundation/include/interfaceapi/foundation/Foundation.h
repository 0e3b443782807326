// Umbrella header of the API foundation.
#pragma once

#include <interfaceapi/foundation/APIUnmanagedBox.h>
#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/ExceptionProxyConvertor.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InternalAPIMapsInitializer.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/foundation/InternalAPITypeMap.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>

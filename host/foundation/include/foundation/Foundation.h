// Umbrella header of the API foundation.
#pragma once

#include <foundation/APIUnmanagedBox.h>
#include <foundation/ApplicationException.h>
#include <foundation/ApplicationExceptionProxy.h>
#include <foundation/ArgumentNullExceptionProxy.h>
#include <foundation/ExceptionProxy.h>
#include <foundation/ExceptionProxyConvertor.h>
#include <foundation/FunctionIdProxy.h>
#include <foundation/InternalAPIMapsInitializer.h>
#include <foundation/InternalAPIObjectRuntimeMap.h>
#include <foundation/InternalAPITypeMap.h>
#include <foundation/InternalExceptionProxy.h>
#include <foundation/InvalidObjectExceptionProxy.h>
#include <foundation/MaintainState.h>
#include <foundation/ManagedProxyToNativeOption.h>
#include <foundation/ManagedProxyToNativeParameter.h>

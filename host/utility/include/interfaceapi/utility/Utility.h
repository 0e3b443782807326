// Umbrella header of the native utility library.
#pragma once

#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Allocators.h>
#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/ArrImpl.h>
#include <interfaceapi/utility/ArrOperations.h>
#include <interfaceapi/utility/Debug.h>
#include <interfaceapi/utility/Owner.h>
#include <interfaceapi/utility/ReferenceableClass.h>

// Umbrella header of the host runtime: objects, handles, collector, strings, collections.
#pragma once

#include <interfaceapi/host/Box.h>
#include <interfaceapi/host/Enumerable.h>
#include <interfaceapi/host/Enumeration.h>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/IDisposable.h>
#include <interfaceapi/host/KeyValuePair.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/host/StringBuilder.h>
#include <interfaceapi/host/Type.h>

// Umbrella header of the host runtime: objects, handles, collector, strings, collections.
#pragma once

#include <host/Box.h>
#include <host/Enumerable.h>
#include <host/Enumeration.h>
#include <host/Exception.h>
#include <host/GC.h>
#include <host/Handle.h>
#include <host/IDisposable.h>
#include <host/KeyValuePair.h>
#include <host/List.h>
#include <host/Object.h>
#include <host/String.h>
#include <host/StringBuilder.h>
#include <host/Type.h>

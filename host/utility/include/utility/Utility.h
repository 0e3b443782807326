// Umbrella header of the native utility library.
#pragma once

#include "utility/AObject.h"
#include "utility/AString.h"
#include "utility/Allocators.h"
#include "utility/Arr.h"
#include "utility/ArrImpl.h"
#include "utility/ArrOperations.h"
#include "utility/Debug.h"
#include "utility/Owner.h"
#include "utility/ReferenceableClass.h"

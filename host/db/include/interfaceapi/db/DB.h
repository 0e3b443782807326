// Umbrella header of the database library's application services.
#pragma once

#include <interfaceapi/db/CriticalSection.h>
#include <interfaceapi/db/DiscardedObjectsHospice.h>
#include <interfaceapi/db/MostlyDeadObject.h>
#include <interfaceapi/db/OskeraApplication.h>

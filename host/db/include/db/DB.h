// Umbrella header of the database library's application services.
#pragma once

#include <db/CriticalSection.h>
#include <db/DiscardedObjectsHospice.h>
#include <db/MostlyDeadObject.h>
#include <db/OskeraApplication.h>

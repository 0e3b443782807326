// What each probe library reports about the process-wide objects it sees.
#pragma once

#include <cstdint>

struct ProcessWideView {
    const void* runtimeMapHolder; // the runtime map's holder
    const void* application;      // the application, or null
    std::int64_t objectsCreated;  // the collector's count after the probe made one object
    int guardsOpen;               // state guards open on this thread
};

extern "C" ProcessWideView probe_a();
extern "C" ProcessWideView probe_b();

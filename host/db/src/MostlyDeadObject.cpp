// The out-of-line destructor anchors MostlyDeadObject's vtable in this library.
#include <interfaceapi/db/MostlyDeadObject.h>

MostlyDeadObject::~MostlyDeadObject() = default;

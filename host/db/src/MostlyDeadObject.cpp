// The out-of-line destructor anchors MostlyDeadObject's vtable in this library.
#include <db/MostlyDeadObject.h>

MostlyDeadObject::~MostlyDeadObject() = default;

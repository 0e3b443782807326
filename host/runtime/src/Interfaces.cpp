// Out-of-line destructors that anchor the non-generic interfaces' type information here.
#include <interfaceapi/host/Enumerable.h>

namespace host::implementation {

IEnumerator<void>::~IEnumerator() = default;
IEnumerable<void>::~IEnumerable() = default;

} // namespace host::implementation

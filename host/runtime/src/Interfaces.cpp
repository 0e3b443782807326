// Out-of-line destructors that anchor the non-generic interfaces' type information here.
#include <host/Enumerable.h>
#include <host/IDisposable.h>

namespace host::implementation {

IDisposable::~IDisposable() = default;
IEnumerator<void>::~IEnumerator() = default;
IEnumerable<void>::~IEnumerable() = default;

} // namespace host::implementation

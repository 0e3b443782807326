// What an envelope caught and what it raises for it, kept from the catch clause to the raise
// after the envelope's scope has closed.
#pragma once

#include <cstdint>

#include "foundation/interfaceapi/source/EnvelopeRaises.h"

namespace Tavenor::Oskera::Proxy::DB::detail {

// An envelope's error translation:
//
//     {
//         OSKERA_MAINTAIN_STATE state;
//         host::PinFrame pins(self);
//         try {
//             ...
//         } catch (...) {
//             pins.Close();
//             detail::translateCaught<site>(__LINE__);
//         }
//     }
//     detail::raiseCaught();
//
// translateCaught applies the translation rules inside the catch clause, while the guard is
// open, and keeps both the caught exception and the one to raise on this thread's stack of
// caught failures. The catch clause then ends normally, the scope closes its guard as on any
// other exit, and raiseCaught releases the caught exception (whose destructor may run native
// code, which must not run while the guard is open) before it raises the translated one.
//
// So no exception unwinds through an envelope's scope, and nothing the envelope keeps lives
// in its frame: neither its success path nor its landing pad holds a register for failures.

// A thread that ends inside a call (pthread_exit, pthread_cancel, an interpreter ending its
// threads) unwinds with a forced unwind, which no catch clause may keep: it is not an error
// of the call, and it passes through the envelope untouched, closing the guard and the pins
// as it goes. The C++ runtime hands such an unwind (and any exception of another language)
// to a catch (...) clause without an exception object: std::current_exception() is null.
//
// Out of line: the rules, for the site's identity and the handler's line.
//  1. an application error becomes what the foundation makes of it;
//  2. a host exception is raised again, the very same object;
//  3. anything else becomes InternalExceptionProxy with the site's identity and `line`.
// A failure of rule 1 (the foundation failing to build its exception) meets rules 2 and 3; a
// failure of rule 3 itself leaves as the host's OutOfMemoryException. Returns false, having
// kept nothing, when what is being handled has no exception object (a forced unwind).
[[gnu::cold, gnu::visibility("default")]] bool translateCaughtAt(const OperationSite& site,
                                                                 std::int32_t line) noexcept;

// In the envelope's catch (...) clause. The site comes as a template argument, so the catch
// clause passes only the line: the site's address is never a value the envelope keeps live
// across its calls. A forced unwind goes on from here.
template <const OperationSite& Site>
[[gnu::cold, gnu::noinline]] void translateCaught(std::int32_t line) {
    if (!translateCaughtAt(Site, line)) [[unlikely]] {
        throw;
    }
}

// After the scope: ends the newest caught exception of this thread, then raises the one
// translated from it.
[[noreturn, gnu::cold, gnu::visibility("default")]] void raiseCaught();

} // namespace Tavenor::Oskera::Proxy::DB::detail

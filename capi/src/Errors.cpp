// The error object's functions, and what each exception the system throws becomes in C.
#include "Errors.h"

#include <exception>
#include <new>
#include <string_view>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/foundation/ApplicationException.h>

#include "MappingSupport.h"

using namespace Tavenor::Oskera::Proxy::DB;

namespace interfaceapi_c {
namespace {

// Handed out when even the error object cannot be made; freeing it does nothing.
iapi_error g_outOfMemory{IAPI_OUT_OF_MEMORY, host::String(), {}, {}, false, {}, {}, 0};

iapi_status store(iapi_error** out, iapi_error&& error) noexcept {
    // Read before the error is moved from, so the status comes back even when the caller asked for
    // no object.
    const iapi_status kind = error.kind;
    if (out != nullptr) {
        // A throwing new would end the process here, as the function is noexcept. When memory is
        // short the caller gets the shared object instead, so the returned status may be IAPI_IO
        // while the object's own kind is IAPI_OUT_OF_MEMORY.
        iapi_error* const made = new (std::nothrow) iapi_error(std::move(error));
        *out = made != nullptr ? made : &g_outOfMemory;
    }
    return kind;
}

// For proxy exceptions that know their function but name no argument: the two argument fields stay
// at their defaults.
iapi_status fromProxy(iapi_error** out, iapi_status kind, const ExceptionProxy& e) noexcept {
    const FunctionIdProxy& id = e.FunctionId();
    return store(out,
                 iapi_error{kind, e.Message(), {}, {}, true, id.Function(), id.File(), id.Line()});
}

// For exceptions without a function identity: hasFunctionId is false and the line is 0.
iapi_status plain(iapi_error** out, iapi_status kind, const host::String& message) noexcept {
    return store(out, iapi_error{kind, message, {}, {}, false, {}, {}, 0});
}

iapi_status narrow(iapi_error** out, iapi_status kind, const char* message) noexcept {
    try {
        // The conversion may itself throw, which must not leave a noexcept function. The handler
        // then gives up the message but keeps the kind.
        return plain(out, kind, host::String::FromUtf8(message));
    } catch (...) {
        return plain(out, kind, host::String());
    }
}

// The length is optional, and a null string gives a null pointer.
const char16_t* text(const host::String& value, int32_t* length) noexcept {
    if (length != nullptr) {
        *length = value.Length();
    }
    return value.IsNull() ? nullptr : value.View().data();
}

} // namespace

iapi_status fail(iapi_error** out) noexcept {
    try {
        // Rethrows the exception being handled so the handlers below can sort it by type; with
        // none being handled this would call std::terminate. Handlers are tried from top to
        // bottom, so a derived class has to stand above its base.
        throw;
    } catch (const ArgumentNullExceptionProxy& e) {
        const FunctionIdProxy& id = e.FunctionId();
        // The only branch that fills in the argument name and parameter text.
        return store(out, iapi_error{IAPI_ARGUMENT_NULL, e.Message(), e.ArgumentName(),
                                     e.ParameterText(), true, id.Function(), id.File(), id.Line()});
    } catch (const InvalidObjectExceptionProxy& e) {
        return fromProxy(out, IAPI_INVALID_OBJECT, e);
    } catch (const InternalExceptionProxy& e) {
        return fromProxy(out, IAPI_INTERNAL, e);
    } catch (const ApplicationExceptionProxy& e) {
        return plain(out, IAPI_APPLICATION, e.Message());
    } catch (const host::NullReferenceException& e) {
        return plain(out, IAPI_NULL_REFERENCE, e.Message());
    } catch (const host::InvalidCastException& e) {
        return plain(out, IAPI_INVALID_CAST, e.Message());
    } catch (const host::ArgumentOutOfRangeException& e) {
        return plain(out, IAPI_ARGUMENT_OUT_OF_RANGE, e.Message());
    } catch (const host::InvalidOperationException& e) {
        return plain(out, IAPI_INVALID_OPERATION, e.Message());
    } catch (const host::OutOfMemoryException& e) {
        return plain(out, IAPI_OUT_OF_MEMORY, e.Message());
    } catch (const host::Exception& e) {
        // Takes the host exceptions that none of the handlers above matched.
        return plain(out, IAPI_HOST_RUNTIME, e.Message());
    } catch (const ApplicationException& e) {
        // The native side's own refusal outside any proxy (a second application).
        return narrow(out, IAPI_APPLICATION, e.what());
    } catch (const WriteFailure& e) {
        // WriteFailure is a std::runtime_error, so below the std::exception handler it would come
        // out as IAPI_NATIVE instead of IAPI_IO.
        return narrow(out, IAPI_IO, e.what());
    } catch (const std::bad_alloc&) {
        // If memory is still short while this message or its error object is made, narrow and
        // store fall back in turn, so the status is returned regardless.
        return narrow(out, IAPI_OUT_OF_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return narrow(out, IAPI_NATIVE, e.what());
    } catch (...) {
        return narrow(out, IAPI_NATIVE, "an unknown native exception");
    }
}

// A Site holds bare literals and can therefore be constexpr; the host strings are built only when
// an error is raised.
FunctionIdProxy Site::at(std::int32_t line) const {
    return FunctionIdProxy(host::String(file), line, host::String(function));
}

void raiseReleased(const Site& site, std::int32_t line, const char16_t* argument,
                   const char16_t* className) {
    // For argument "a" and class "B" the message reads "the handle given as a is no live handle of
    // B: released, or never made". fail turns it into IAPI_INVALID_OBJECT, with the site as its
    // function identity.
    throw InvalidObjectExceptionProxy(
        site.at(line),
        host::String::Concat({u"the handle given as ", std::u16string_view(argument),
                              u" is no live handle of ", std::u16string_view(className),
                              u": released, or never made"}));
}

void raiseNullOut(const Site& site, std::int32_t line, const char16_t* argument) {
    throw ArgumentNullExceptionProxy(site.at(line), host::String(argument));
}

// Takes no site, because this host exception passes through plain: the C error has a kind and a
// message but no function, file or line.
void raiseNegativeLength(const char16_t* argument) {
    throw host::ArgumentOutOfRangeException(
        host::String::Concat({u"the length of ", std::u16string_view(argument), u" is negative"}));
}

} // namespace interfaceapi_c

using interfaceapi_c::text;

extern "C" {

// A null error reads as IAPI_OK, so callers may ask without testing the pointer first.
iapi_status iapi_error_kind(const iapi_error* error) {
    return error != nullptr ? error->kind : IAPI_OK;
}

const char16_t* iapi_error_message(const iapi_error* error, int32_t* length) {
    return text(error != nullptr ? error->message : host::String(), length);
}

const char16_t* iapi_error_argument_name(const iapi_error* error, int32_t* length) {
    return text(error != nullptr ? error->argumentName : host::String(), length);
}

const char16_t* iapi_error_parameter_text(const iapi_error* error, int32_t* length) {
    return text(error != nullptr ? error->parameterText : host::String(), length);
}

// Tells whether function, file and line mean anything: without an identity the line reads 0.
bool iapi_error_has_function_id(const iapi_error* error) {
    return error != nullptr && error->hasFunctionId;
}

const char16_t* iapi_error_function(const iapi_error* error, int32_t* length) {
    return text(error != nullptr ? error->function : host::String(), length);
}

const char16_t* iapi_error_file(const iapi_error* error, int32_t* length) {
    return text(error != nullptr ? error->file : host::String(), length);
}

int32_t iapi_error_line(const iapi_error* error) {
    return error != nullptr ? error->line : 0;
}

void iapi_error_free(iapi_error* error) {
    // The shared object has static storage and must not reach delete. Null passes this test, and
    // deleting null does nothing.
    if (error != &interfaceapi_c::g_outOfMemory) {
        delete error;
    }
}

} // extern "C"

// Turns a caught native application error into the host exception the caller receives.
#pragma once

#include <exception>

#include <interfaceapi/foundation/ApplicationException.h>

class ExceptionProxyConvertor {
public:
    ExceptionProxyConvertor() = delete;

    // An ApplicationExceptionProxy with caught's message (getMessage, so a derived class's
    // own text is used). Raise it with std::rethrow_exception: the whole object is thrown,
    // never a sliced copy. A null `caught` gives an InternalExceptionProxy.
    static std::exception_ptr GenerateAPIException(const ApplicationException* caught);
};

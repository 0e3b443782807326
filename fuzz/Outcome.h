// What a proxy operation did, in terms the model can predict: returned, or which error it
// raised and what the error names.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/Exception.h>

namespace fuzz {

struct Outcome {
    enum class Kind {
        Returned,
        ArgumentNull,  // ArgumentNullExceptionProxy; `detail` is the argument name
        InvalidObject, // InvalidObjectExceptionProxy; `detail` is the reporting function
        Application,   // the foundation's API exception
        NullReference, // the runtime's error for a member access through null
        Other,         // anything else: never expected
    };
    Kind kind = Kind::Returned;
    std::string detail;

    static Outcome returned() { return {}; }
    static Outcome argumentNull(std::string name) { return {Kind::ArgumentNull, std::move(name)}; }
    static Outcome invalidObject(std::string function) {
        return {Kind::InvalidObject, std::move(function)};
    }
    static Outcome application() { return {Kind::Application, {}}; }
    static Outcome nullReference() { return {Kind::NullReference, {}}; }

    bool operator==(const Outcome&) const = default;
};

inline std::string describe(const Outcome& outcome) {
    switch (outcome.kind) {
    case Outcome::Kind::Returned:
        return "returned";
    case Outcome::Kind::ArgumentNull:
        return "ArgumentNullExceptionProxy(" + outcome.detail + ")";
    case Outcome::Kind::InvalidObject:
        return "InvalidObjectExceptionProxy(" + outcome.detail + ")";
    case Outcome::Kind::Application:
        return "ApplicationExceptionProxy";
    case Outcome::Kind::NullReference:
        return "NullReferenceException";
    case Outcome::Kind::Other:
        return "unexpected: " + outcome.detail;
    }
    return "?";
}

// Runs `call` and says how it ended.
template <class Call>
Outcome outcomeOf(Call&& call) {
    try {
        call();
        return Outcome::returned();
    } catch (const ArgumentNullExceptionProxy& e) {
        return Outcome::argumentNull(e.ArgumentName().ToUtf8());
    } catch (const InvalidObjectExceptionProxy& e) {
        return Outcome::invalidObject(e.FunctionId().Function().ToUtf8());
    } catch (const ApplicationExceptionProxy&) {
        return Outcome::application();
    } catch (const host::NullReferenceException&) {
        return Outcome::nullReference();
    } catch (const InternalExceptionProxy& e) {
        return {Outcome::Kind::Other, "InternalExceptionProxy: " + e.Message().ToUtf8()};
    } catch (const host::Exception& e) {
        return {Outcome::Kind::Other, "host exception: " + e.Message().ToUtf8()};
    } catch (...) {
        return {Outcome::Kind::Other, "native exception"};
    }
}

// Ends the run, so the fuzzer keeps the input that led here.
[[noreturn]] inline void disagree(const std::string& what) {
    std::cerr << "the proxies disagree with the model: " << what << std::endl;
    std::abort();
}

inline void expectOutcome(std::string_view operation, const Outcome& actual,
                          const Outcome& expected) {
    if (!(actual == expected)) {
        disagree(std::string(operation) + ": expected " + describe(expected) + ", got " +
                 describe(actual));
    }
}

} // namespace fuzz

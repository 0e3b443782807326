// Mapping files for the C interface: paths, diagnostics, writing, and the check.
#include "MappingSupport.h"

#include <fstream>

#include "Bridge.h"

namespace interfaceapi_c {

// The site and line are those of the calling C function, so a refused null path is reported
// against that function and not against this helper.
std::string pathArgument(const char16_t* path, std::int32_t length, const Site& site,
                         std::int32_t line) {
    if (path == nullptr) {
        raiseNullOut(site, line, u"path");
    }
    return stringArgument(path, length, u"path").ToUtf8();
}

// The caller owns the list and frees it with iapi_diagnostics_free. A read without faults gives an
// empty list, not null.
iapi_diagnostics* diagnosticsResult(const exportmap::ReadResult& result) {
    auto* const out = new iapi_diagnostics();
    try {
        out->entries.reserve(result.diagnostics.size());
        for (const exportmap::Diagnostic& d : result.diagnostics) {
            out->entries.push_back({d.line, d.column, host::String::FromUtf8(d.message)});
        }
    } catch (...) {
        // The list is still a raw pointer here, so a throw while copying entries would leak it.
        delete out;
        throw;
    }
    return out;
}

void writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends exactly as they are in text.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Tested after close, because buffered data may fail only when flushed. A failed open or write
    // leaves its error bit set, so this one test covers those too.
    if (!out) {
        throw WriteFailure("cannot write " + path);
    }
}

namespace {
constexpr Site kCheck{u"iapi_mapping_check", u"capi/src/MappingSupport.cpp"};

// With 3 entries, indexes 0 to 2 are found, while -1 and 3 give null, which the accessors below
// turn into 0 or a null pointer.
const iapi_diagnostics::Entry* entry(const iapi_diagnostics* diagnostics, std::int32_t index) {
    if (diagnostics == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= diagnostics->entries.size()) {
        return nullptr;
    }
    return &diagnostics->entries[static_cast<std::size_t>(index)];
}
} // namespace

} // namespace interfaceapi_c

using namespace interfaceapi_c;

extern "C" {

int32_t iapi_diagnostics_count(const iapi_diagnostics* diagnostics) {
    return diagnostics != nullptr ? static_cast<int32_t>(diagnostics->entries.size()) : 0;
}

int32_t iapi_diagnostics_line(const iapi_diagnostics* diagnostics, int32_t index) {
    const auto* const e = entry(diagnostics, index);
    return e != nullptr ? e->line : 0;
}

int32_t iapi_diagnostics_column(const iapi_diagnostics* diagnostics, int32_t index) {
    const auto* const e = entry(diagnostics, index);
    return e != nullptr ? e->column : 0;
}

const char16_t* iapi_diagnostics_message(const iapi_diagnostics* diagnostics, int32_t index,
                                         int32_t* length) {
    const auto* const e = entry(diagnostics, index);
    // Written for a bad index too, as 0, so the caller is not left with an old length.
    if (length != nullptr) {
        *length = e != nullptr ? e->message.Length() : 0;
    }
    return e != nullptr && !e->message.IsNull() ? e->message.View().data() : nullptr;
}

void iapi_diagnostics_free(iapi_diagnostics* diagnostics) {
    delete diagnostics;
}

iapi_status iapi_mapping_check(const char16_t* path, int32_t pathLength, iapi_diagnostics** result,
                               iapi_error** error) {
    try {
        // Checked before the file is read, as the list would have nowhere to go.
        requireOut(result, kCheck, __LINE__, u"result");
        *result = diagnosticsResult(
            exportmap::readMappingFile(pathArgument(path, pathLength, kCheck, __LINE__)));
        // IAPI_OK means the check ran, not that the file has no faults: those are in the list.
        return IAPI_OK;
    } catch (...) {
        return fail(error);
    }
}

} // extern "C"

/* Mapping files through the tool's own reader and writer: the diagnostics of a file's faults. */
#ifndef INTERFACEAPI_C_MAPPINGFILES_H
#define INTERFACEAPI_C_MAPPINGFILES_H

#include <interfaceapi/c/Core.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * What is wrong where in a mapping file: a library-owned list, freed once with
 * iapi_diagnostics_free. Lines and columns count from 1 (the column in characters); both are
 * 0 for a fault of the file as a whole (missing, unreadable, too large).
 */
typedef struct iapi_diagnostics iapi_diagnostics;

IAPI_EXPORT int32_t iapi_diagnostics_count(const iapi_diagnostics* diagnostics);
IAPI_EXPORT int32_t iapi_diagnostics_line(const iapi_diagnostics* diagnostics, int32_t index);
IAPI_EXPORT int32_t iapi_diagnostics_column(const iapi_diagnostics* diagnostics, int32_t index);
/* The message in UTF-16, not terminated: what is wrong, then what was expected. */
IAPI_EXPORT const char16_t* iapi_diagnostics_message(const iapi_diagnostics* diagnostics,
                                                     int32_t index, int32_t* length);
IAPI_EXPORT void iapi_diagnostics_free(iapi_diagnostics* diagnostics);

/* Reads the file at path (UTF-16) and gives its faults, none for a well-formed file. */
IAPI_EXPORT iapi_status iapi_mapping_check(const char16_t* path, int32_t pathLength,
                                           iapi_diagnostics** result, iapi_error** error);

#ifdef __cplusplus
}
#endif

#endif

/* The C interface's shared vocabulary: status kinds, the error object, strings, handles, the
 * application. */
#ifndef INTERFACEAPI_C_CORE_H
#define INTERFACEAPI_C_CORE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <uchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IAPI_EXPORT __attribute__((visibility("default")))

/*
 * Every function returns an iapi_status: IAPI_OK, or the kind of the failure. When the last
 * argument `error` is not NULL, a failure also stores there a new error object that carries
 * what the system's exception carried; the caller frees it with iapi_error_free. On success
 * *error is left untouched.
 */
typedef int32_t iapi_status;
enum {
    IAPI_OK = 0,
    IAPI_ARGUMENT_NULL = 1,  /* a null string, proxy or list refused (argument name set) */
    IAPI_INVALID_OBJECT = 2, /* a disposed proxy, or a handle released or never made */
    IAPI_INTERNAL = 3,       /* the system's internal failure */
    IAPI_APPLICATION = 4,    /* the native side's refusal (an iterator outliving its table) */
    IAPI_NULL_REFERENCE = 5, /* the host runtime: a member reached through a null handle */
    IAPI_INVALID_CAST = 6,   /* the host runtime: an object of another class */
    IAPI_ARGUMENT_OUT_OF_RANGE = 7, /* the host runtime: an index or length out of range */
    IAPI_INVALID_OPERATION = 8,     /* the host runtime: an operation the object's state refuses */
    IAPI_OUT_OF_MEMORY = 9,         /* memory, or the handle table, exhausted */
    IAPI_HOST_RUNTIME = 10,         /* any other failure of the host runtime */
    IAPI_NATIVE = 11,               /* a native failure outside every proxy */
    IAPI_IO = 12                    /* a file that could not be written */
};

/* The error object: library-owned, read through the functions below, freed once. */
typedef struct iapi_error iapi_error;

IAPI_EXPORT iapi_status iapi_error_kind(const iapi_error* error);
/* Texts are UTF-16, not terminated; *length gets the number of code units. A text the error
 * does not carry is NULL with length 0. */
IAPI_EXPORT const char16_t* iapi_error_message(const iapi_error* error, int32_t* length);
IAPI_EXPORT const char16_t* iapi_error_argument_name(const iapi_error* error, int32_t* length);
IAPI_EXPORT const char16_t* iapi_error_parameter_text(const iapi_error* error, int32_t* length);
/* The function identity: whether the error carries one, and its function, file and line. */
IAPI_EXPORT bool iapi_error_has_function_id(const iapi_error* error);
IAPI_EXPORT const char16_t* iapi_error_function(const iapi_error* error, int32_t* length);
IAPI_EXPORT const char16_t* iapi_error_file(const iapi_error* error, int32_t* length);
IAPI_EXPORT int32_t iapi_error_line(const iapi_error* error);
IAPI_EXPORT void iapi_error_free(iapi_error* error);

/*
 * A string handed out: library-owned, immutable, UTF-16, not terminated, may hold U+0000.
 * A null host string is handed out as a NULL pointer. Freed once with iapi_string_free.
 * Strings handed in are a pointer and a length in code units; a NULL pointer is the null
 * string (refused where the system refuses null), and the length must not be negative.
 */
typedef struct iapi_string {
    const char16_t* data;
    int32_t length;
} iapi_string;

IAPI_EXPORT void iapi_string_free(iapi_string* string);

/*
 * Handles. Each proxy class has its own handle type, a struct holding one 64-bit value; the
 * value 0 is the null handle, which every function takes where the system takes a null proxy.
 * A handle made by a function holds one host reference to its proxy: releasing it (the
 * class's _Release function) drops that reference, which is how a foreign collector drops a
 * proxy. A handle used after its release, released twice, or of another class reports
 * IAPI_INVALID_OBJECT. A call holds a reference of its own for its duration, so a handle
 * may be released while other threads are inside calls on it: those calls finish, and calls
 * made after the release report IAPI_INVALID_OBJECT. Disposing it meanwhile is safe too.
 */
#define IAPI_NULL_HANDLE 0u

/* Frees an array of handles handed out by a list getter; the handles in it stay alive and
 * are released one by one. */
IAPI_EXPORT void iapi_handles_free(void* handles);

/*
 * The application owns the discarded-objects hospice, where the native objects of proxies
 * that the collector finalised wait to be destroyed on a thread of the application's choice.
 * At most one exists at a time. Without one, what the collector finalises is abandoned.
 */
typedef struct iapi_application iapi_application;

IAPI_EXPORT iapi_status iapi_application_create(int32_t hospiceCapacity, iapi_application** result,
                                                iapi_error** error);
/* Settles (below), then destroys the application, emptying its hospice. */
IAPI_EXPORT iapi_status iapi_application_destroy(iapi_application* application, iapi_error** error);
/* Destroys what the hospice holds, on the calling thread; *emptied (may be NULL) gets how many. */
IAPI_EXPORT iapi_status iapi_application_empty_hospice(iapi_application* application,
                                                       int32_t* emptied, iapi_error** error);
/* Waits for the host collector's pending finalisations and empties the hospice, until neither
 * has anything left. */
IAPI_EXPORT iapi_status iapi_settle(int64_t* emptied, iapi_error** error);

/* The runtime's counters, as the tool and the tests read them. */
typedef struct iapi_statistics {
    int64_t objects_created;
    int64_t objects_disposed;
    int64_t objects_finalized;
    int64_t objects_pending;
    int64_t hospice_held;
    int64_t hospice_capacity;
    int64_t hospice_emptied;
    int64_t native_objects_alive;
    int64_t handles_live;
} iapi_statistics;

IAPI_EXPORT iapi_status iapi_get_statistics(iapi_statistics* result, iapi_error** error);

#ifdef __cplusplus
}
#endif

#endif

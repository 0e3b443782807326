// The C interface's shared functions: the error object, strings, handle blocks, the application.
using System.Runtime.InteropServices;

namespace Tavenor.Oskera.Proxy.DB;

internal static unsafe partial class Native
{
    internal const string Library = "interfaceapi_c";

    [LibraryImport(Library)]
    internal static partial int iapi_error_kind(nint error);

    [LibraryImport(Library)]
    internal static partial char* iapi_error_message(nint error, out int length);

    [LibraryImport(Library)]
    internal static partial char* iapi_error_argument_name(nint error, out int length);

    [LibraryImport(Library)]
    internal static partial char* iapi_error_parameter_text(nint error, out int length);

    [LibraryImport(Library)]
    internal static partial byte iapi_error_has_function_id(nint error);

    [LibraryImport(Library)]
    internal static partial char* iapi_error_function(nint error, out int length);

    [LibraryImport(Library)]
    internal static partial char* iapi_error_file(nint error, out int length);

    [LibraryImport(Library)]
    internal static partial int iapi_error_line(nint error);

    [LibraryImport(Library)]
    internal static partial void iapi_error_free(nint error);

    [LibraryImport(Library)]
    internal static partial void iapi_string_free(nint text);

    [LibraryImport(Library)]
    internal static partial void iapi_handles_free(nint* handles);

    [LibraryImport(Library)]
    internal static partial int iapi_application_create(int hospiceCapacity, out nint result, out nint error);

    [LibraryImport(Library)]
    internal static partial int iapi_application_destroy(nint application, out nint error);

    [LibraryImport(Library)]
    internal static partial int iapi_application_empty_hospice(nint application, out int emptied, out nint error);

    [LibraryImport(Library)]
    internal static partial int iapi_settle(out long emptied, out nint error);

    [LibraryImport(Library)]
    internal static partial int iapi_get_statistics(out Statistics result, out nint error);
}

// The exception proxies, and the exception each error object of the C interface becomes.
namespace Tavenor.Oskera.Proxy.DB;

/// <summary>Where an exception proxy was raised: the function, the file and the line.</summary>
/// <param name="Function">The raising function's name, as the system spells it.</param>
/// <param name="File">The file the function is in, as the system names it.</param>
/// <param name="Line">The line of the raise.</param>
public sealed record FunctionIdProxy(string Function, string File, int Line);

/// <summary>A null string, proxy or list refused: ParamName is the declared argument name.</summary>
public sealed class ArgumentNullExceptionProxy : ArgumentNullException
{
    /// <summary>Makes the exception from what the system reported.</summary>
    public ArgumentNullExceptionProxy(string? message, string? argumentName, FunctionIdProxy? functionId,
                                      string? parameterText)
        : base(argumentName, message)
    {
        FunctionId = functionId;
        ParameterText = parameterText;
    }

    /// <summary>Where the refusal was raised.</summary>
    public FunctionIdProxy? FunctionId { get; }

    /// <summary>The parameter record's text, when the refusal carries one.</summary>
    public string? ParameterText { get; }
}

/// <summary>
/// A proxy whose native object is gone (disposed), or a handle no longer live. It is an
/// ObjectDisposedException, so the catch .NET callers write for disposed objects catches it,
/// also when a call on a proxy already disposed through .NET raises the runtime's own.
/// </summary>
public sealed class InvalidObjectExceptionProxy : ObjectDisposedException
{
    /// <summary>Makes the exception from what the system reported.</summary>
    public InvalidObjectExceptionProxy(string? message, FunctionIdProxy? functionId)
        : base(null, message)
    {
        FunctionId = functionId;
    }

    /// <summary>Where the refusal was raised.</summary>
    public FunctionIdProxy? FunctionId { get; }
}

/// <summary>The system's internal failure.</summary>
public sealed class InternalExceptionProxy : InvalidOperationException
{
    /// <summary>Makes the exception from what the system reported.</summary>
    public InternalExceptionProxy(string? message, FunctionIdProxy? functionId) : base(message)
    {
        FunctionId = functionId;
    }

    /// <summary>Where the failure was raised.</summary>
    public FunctionIdProxy? FunctionId { get; }
}

/// <summary>The native side's refusal, such as an iterator whose table changed or went.</summary>
[System.Diagnostics.CodeAnalysis.SuppressMessage("Naming", "CA1710", Justification = "the system's own name")]
public sealed class ApplicationExceptionProxy : Exception
{
    /// <summary>Makes the exception from the native side's message.</summary>
    public ApplicationExceptionProxy(string? message) : base(message) { }
}

internal static unsafe class Errors
{
    // The C interface's status kinds (<interfaceapi/c/Core.h>).
    private const int ArgumentNull = 1, InvalidObject = 2, Internal = 3, Application = 4,
                      NullReference = 5, InvalidCast = 6, ArgumentOutOfRange = 7,
                      InvalidOperation = 8, OutOfMemory = 9, Io = 12;

    /// <summary>The exception an error object describes; the object is freed.</summary>
    internal static Exception Take(int status, nint error)
    {
        if (error == 0)
        {
            return new InvalidOperationException($"the C interface failed with status {status}");
        }
        try
        {
            string? message = Text(Native.iapi_error_message(error, out int length), length);
            FunctionIdProxy? id = null;
            if (Native.iapi_error_has_function_id(error) != 0)
            {
                string function = Text(Native.iapi_error_function(error, out length), length) ?? "";
                string file = Text(Native.iapi_error_file(error, out length), length) ?? "";
                id = new FunctionIdProxy(function, file, Native.iapi_error_line(error));
            }
            // The host runtime's own kinds become their .NET twins, which callers catch.
#pragma warning disable CA2201
            return status switch
            {
                ArgumentNull => new ArgumentNullExceptionProxy(
                    message, Text(Native.iapi_error_argument_name(error, out length), length), id,
                    Text(Native.iapi_error_parameter_text(error, out length), length)),
                InvalidObject => new InvalidObjectExceptionProxy(message, id),
                Internal => new InternalExceptionProxy(message, id),
                Application => new ApplicationExceptionProxy(message),
                NullReference => new NullReferenceException(message),
                InvalidCast => new InvalidCastException(message),
                ArgumentOutOfRange => new ArgumentOutOfRangeException(null, message),
                InvalidOperation => new InvalidOperationException(message),
                OutOfMemory => new OutOfMemoryException(message),
                Io => new IOException(message),
                _ => new InvalidOperationException(message),
            };
#pragma warning restore CA2201
        }
        finally
        {
            Native.iapi_error_free(error);
        }
    }

    private static string? Text(char* data, int length) => data is null ? null : new string(data, 0, length);
}

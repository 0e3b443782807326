// The application: owner of the hospice where finalised proxies leave their native objects.
using System.Runtime.InteropServices;

namespace Tavenor.Oskera.Proxy.DB;

/// <summary>The runtime's counters, read together.</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly record struct Statistics
{
    /// <summary>Host objects (proxies and lists) made.</summary>
    public long ObjectsCreated { get; init; }

    /// <summary>Host objects disposed.</summary>
    public long ObjectsDisposed { get; init; }

    /// <summary>Host objects the host collector finalised.</summary>
    public long ObjectsFinalized { get; init; }

    /// <summary>Host objects waiting for the host collector's finaliser.</summary>
    public long ObjectsPending { get; init; }

    /// <summary>Native objects waiting in the hospice.</summary>
    public long HospiceHeld { get; init; }

    /// <summary>How many native objects the hospice holds before it destroys at once.</summary>
    public long HospiceCapacity { get; init; }

    /// <summary>Native objects the hospice has destroyed.</summary>
    public long HospiceEmptied { get; init; }

    /// <summary>Native objects alive.</summary>
    public long NativeObjectsAlive { get; init; }

    /// <summary>C handles not yet released (proxies the collector has not yet finalised).</summary>
    public long HandlesLive { get; init; }
}

/// <summary>
/// The application: at most one at a time. A proxy the program drops is finalised on the
/// runtime's finaliser thread, which releases its handle; the host collector then finalises
/// the proxy and puts its native object into this application's hospice, destroyed by
/// <see cref="EmptyHospice"/> on the caller's thread, or by <see cref="Dispose"/>. Without
/// an application such objects are abandoned.
/// </summary>
public sealed class OskeraApplication : IDisposable
{
    private nint _application;

    /// <summary>Makes the application; ApplicationExceptionProxy when one exists already.</summary>
    public OskeraApplication(int hospiceCapacity = 1024)
    {
        Interop.Check(Native.iapi_application_create(hospiceCapacity, out _application, out nint error), error);
    }

    /// <summary>The runtime's counters now.</summary>
    public static Statistics Statistics
    {
        get
        {
            Interop.Check(Native.iapi_get_statistics(out Statistics result, out nint error), error);
            return result;
        }
    }

    /// <summary>Destroys what the hospice holds on this thread; how many it destroyed.</summary>
    public int EmptyHospice()
    {
        ObjectDisposedException.ThrowIf(_application == 0, this);
        Interop.Check(Native.iapi_application_empty_hospice(_application, out int emptied, out nint error), error);
        return emptied;
    }

    /// <summary>
    /// Runs the .NET collector and its finalisers, then waits for the host collector and
    /// empties the hospice until nothing is left pending; how many native objects it destroyed.
    /// </summary>
    public static long Settle()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        Interop.Check(Native.iapi_settle(out long emptied, out nint error), error);
        return emptied;
    }

    /// <summary>Settles, then ends the application, destroying what its hospice holds.</summary>
    public void Dispose()
    {
        nint application = Interlocked.Exchange(ref _application, 0);
        if (application != 0)
        {
            Interop.Check(Native.iapi_application_destroy(application, out nint error), error);
        }
    }
}

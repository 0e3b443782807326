// The SafeHandle every proxy holds: one C handle, one host reference.
using System.Runtime.InteropServices;

namespace Tavenor.Oskera.Proxy.DB;

/// <summary>
/// One C handle of libinterfaceapi_c. The SafeHandle counts the calls in flight, so a release
/// (Dispose on any thread, or the runtime's finaliser thread) waits for the last of them; the
/// release drops the proxy's host reference, after which the host collector finalises the
/// proxy and its native object goes to the application's hospice.
/// </summary>
internal abstract class ProxyHandle : SafeHandle
{
    protected ProxyHandle(nint value) : base(0, ownsHandle: true)
    {
        SetHandle(value);
    }

    /// <inheritdoc />
    public override bool IsInvalid => handle == 0;

    /// <summary>Set by the proxy's Dispose: the release disposes the native object first.</summary>
    internal volatile bool DisposeOnRelease;
}

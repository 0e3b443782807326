// The conversions the generated members stand on: statuses into exceptions, strings and
// handle lists out of the C interface, borrowed handles into it.
using System.Runtime.InteropServices;

namespace Tavenor.Oskera.Proxy.DB;

internal static unsafe class Interop
{
    /// <summary>Throws the exception the error object describes when status is a failure.</summary>
    internal static void Check(int status, nint error)
    {
        if (status != 0)
        {
            throw Errors.Take(status, error);
        }
    }

    /// <summary>The handle's value for one call, counted in flight; 0 for a null proxy.</summary>
    internal static nint AddRef(ProxyHandle? handle, ref bool added)
    {
        if (handle is null)
        {
            return 0;
        }
        handle.DangerousAddRef(ref added);
        return handle.DangerousGetHandle();
    }

    /// <summary>A .NET string copied from a library-owned string, which is freed; null for NULL.</summary>
    internal static string? TakeString(nint owned)
    {
        if (owned == 0)
        {
            return null;
        }
        var view = (StringView*)owned;
        try
        {
            return new string(view->Data, 0, view->Length);
        }
        finally
        {
            Native.iapi_string_free(owned);
        }
    }

    /// <summary>A list of new proxies over a block of new handles, which is freed.</summary>
    internal static IList<T> TakeList<T>(nint* items, int count, Func<nint, T> make)
    {
        try
        {
            var list = new List<T>(count);
            for (int i = 0; i < count; ++i)
            {
                list.Add(make(items[i]));
            }
            return list;
        }
        finally
        {
            Native.iapi_handles_free(items);
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    private struct StringView
    {
        public char* Data;
        public int Length;
    }
}

/// <summary>
/// The handles of a list argument, each counted in flight until disposed; Items is null for
/// a null list, and a null element is the null handle.
/// </summary>
internal sealed class HandleList : IDisposable
{
    private readonly ProxyHandle?[] _borrowed;

    private HandleList(nint[]? items, ProxyHandle?[] borrowed)
    {
        Items = items;
        _borrowed = borrowed;
    }

    internal nint[]? Items { get; }

    internal int Count => Items?.Length ?? 0;

    internal static HandleList Borrow<T>(IEnumerable<T?>? elements, Func<T, ProxyHandle> handleOf)
        where T : class
    {
        if (elements is null)
        {
            return new HandleList(null, []);
        }
        var proxies = elements.ToArray();
        var items = new nint[proxies.Length];
        var borrowed = new ProxyHandle?[proxies.Length];
        var list = new HandleList(items, borrowed);
        try
        {
            for (int i = 0; i < proxies.Length; ++i)
            {
                if (proxies[i] is { } proxy)
                {
                    bool added = false;
                    ProxyHandle handle = handleOf(proxy);
                    items[i] = Interop.AddRef(handle, ref added);
                    borrowed[i] = added ? handle : null;
                }
            }
        }
        catch
        {
            list.Dispose();
            throw;
        }
        return list;
    }

    public void Dispose()
    {
        for (int i = 0; i < _borrowed.Length; ++i)
        {
            _borrowed[i]?.DangerousRelease();
            _borrowed[i] = null;
        }
    }
}

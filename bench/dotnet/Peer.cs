// The hand-written peer: LibraryImport over the plain C exports of bench/dotnet_peer, each
// native object in a SafeHandle of its own, as a .NET author would bind them.
using System.Runtime.InteropServices;

namespace Tavenor.Oskera.Proxy.DB.Benchmarks;

internal sealed class PeerLineweightKey() : SafeHandle(0, true)
{
    public override bool IsInvalid => handle == 0;

    internal static PeerLineweightKey Make(int weight)
    {
        var key = new PeerLineweightKey();
        key.SetHandle(PeerNative.peer_lineweight_key_new(weight));
        return key;
    }

    protected override bool ReleaseHandle()
    {
        PeerNative.peer_lineweight_key_free(handle);
        return true;
    }
}

internal sealed class PeerFontKey() : SafeHandle(0, true)
{
    public override bool IsInvalid => handle == 0;

    internal static PeerFontKey Adopt(nint native)
    {
        var key = new PeerFontKey();
        key.SetHandle(native);
        return key;
    }

    internal unsafe string Name
    {
        get
        {
            char* units = PeerNative.peer_font_key_get_name(this, out int length);
            try
            {
                return new string(units, 0, length);
            }
            finally
            {
                PeerNative.peer_free(units);
            }
        }
    }

    protected override bool ReleaseHandle()
    {
        PeerNative.peer_font_key_free(handle);
        return true;
    }
}

internal sealed class PeerFontTable() : SafeHandle(0, true)
{
    public override bool IsInvalid => handle == 0;

    internal static PeerFontTable Make()
    {
        var table = new PeerFontTable();
        table.SetHandle(PeerNative.peer_font_table_new());
        return table;
    }

    internal unsafe List<PeerFontKey> GetKeys()
    {
        int count = PeerNative.peer_font_table_get_keys(this, out nint* keys);
        try
        {
            var list = new List<PeerFontKey>(count);
            for (int i = 0; i < count; ++i)
            {
                list.Add(PeerFontKey.Adopt(keys[i]));
            }
            return list;
        }
        finally
        {
            PeerNative.peer_free(keys);
        }
    }

    protected override bool ReleaseHandle()
    {
        PeerNative.peer_font_table_free(handle);
        return true;
    }
}

internal static unsafe partial class PeerNative
{
    private const string Library = "interfaceapi_dotnet_peer";

    [LibraryImport(Library)] internal static partial nint peer_lineweight_key_new(int weight);
    [LibraryImport(Library)] internal static partial int peer_lineweight_key_get(PeerLineweightKey key);
    [LibraryImport(Library)] internal static partial void peer_lineweight_key_free(nint key);
    [LibraryImport(Library)] internal static partial nint peer_font_key_new(char* name, int length);
    [LibraryImport(Library)] internal static partial char* peer_font_key_get_name(PeerFontKey key, out int length);
    [LibraryImport(Library)] internal static partial void peer_font_key_free(nint key);
    [LibraryImport(Library)] internal static partial void peer_free(void* block);
    [LibraryImport(Library)] internal static partial nint peer_font_table_new();
    [LibraryImport(Library)] internal static partial void peer_font_table_add(PeerFontTable table, nint key, nint info);
    [LibraryImport(Library)] internal static partial void peer_font_table_free(nint table);
    [LibraryImport(Library)] internal static partial nint peer_font_info_new(char* name, int length);
    [LibraryImport(Library)] internal static partial void peer_font_info_free(nint info);
    [LibraryImport(Library)] internal static partial int peer_font_table_get_keys(PeerFontTable table, out nint* keys);
}

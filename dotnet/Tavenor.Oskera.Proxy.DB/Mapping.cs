// Mapping files through the tool's own reader and writer, by way of the C interface.
using System.Runtime.InteropServices;

namespace Tavenor.Oskera.Proxy.DB;

/// <summary>A fault of a mapping file: where (from 1; 0 and 0 for the file as a whole) and what.</summary>
/// <param name="Line">The line, from 1; 0 for the file as a whole.</param>
/// <param name="Column">The column in characters, from 1; 0 for the file as a whole.</param>
/// <param name="Message">What is wrong, then what was expected.</param>
public sealed record MappingDiagnostic(int Line, int Column, string Message);

/// <summary>A mapping file that does not load: every fault it has.</summary>
public sealed class MappingFormatException : FormatException
{
    /// <summary>Makes the exception from the file's faults (at least one).</summary>
    public MappingFormatException(string path, IReadOnlyList<MappingDiagnostic> diagnostics)
        : base(Describe(path, diagnostics))
    {
        Path = path;
        Diagnostics = diagnostics;
    }

    /// <summary>The file.</summary>
    public string Path { get; }

    /// <summary>Its faults, in file order.</summary>
    public IReadOnlyList<MappingDiagnostic> Diagnostics { get; }

    private static string Describe(string path, IReadOnlyList<MappingDiagnostic> diagnostics)
    {
        ArgumentNullException.ThrowIfNull(diagnostics);
        var first = diagnostics[0];
        return $"{path}:{first.Line}:{first.Column}: {first.Message} ({diagnostics.Count} faults)";
    }
}

/// <summary>Export mapping files (docs/mapping-format.md), read and written by the tool's own library.</summary>
public static unsafe partial class Mapping
{
    /// <summary>New tables holding the file's mappings; MappingFormatException when it is malformed or unreadable.</summary>
    public static MappingTables Load(string path)
    {
        ArgumentNullException.ThrowIfNull(path);
        NativeMappingTables tables;
        nint diagnostics;
        fixed (char* units = path)
        {
            Interop.Check(iapi_mapping_load(units, path.Length, out tables, out diagnostics, out nint error), error);
        }
        var faults = TakeDiagnostics(diagnostics);
        if (faults.Count != 0)
        {
            throw new MappingFormatException(path, faults);
        }
        return MappingTables.Adopt(tables);
    }

    /// <summary>The file's faults, none for a well-formed file.</summary>
    public static IReadOnlyList<MappingDiagnostic> Check(string path)
    {
        ArgumentNullException.ThrowIfNull(path);
        nint diagnostics;
        fixed (char* units = path)
        {
            Interop.Check(iapi_mapping_check(units, path.Length, out diagnostics, out nint error), error);
        }
        return TakeDiagnostics(diagnostics);
    }

    /// <summary>Writes the tables' mappings to the file in table order; IOException when it cannot.</summary>
    public static void Save(MappingTables tables, string path)
    {
        ArgumentNullException.ThrowIfNull(tables);
        ArgumentNullException.ThrowIfNull(path);
        using var borrowed = tables.Borrow();
        fixed (nint* handles = borrowed.Items)
        fixed (char* units = path)
        {
            Interop.Check(iapi_mapping_save((NativeMappingTables*)handles, units, path.Length, out nint error), error);
        }
    }

    private static List<MappingDiagnostic> TakeDiagnostics(nint diagnostics)
    {
        try
        {
            int count = iapi_diagnostics_count(diagnostics);
            var list = new List<MappingDiagnostic>(count);
            for (int i = 0; i < count; ++i)
            {
                char* text = iapi_diagnostics_message(diagnostics, i, out int length);
                list.Add(new MappingDiagnostic(iapi_diagnostics_line(diagnostics, i),
                                               iapi_diagnostics_column(diagnostics, i),
                                               text is null ? "" : new string(text, 0, length)));
            }
            return list;
        }
        finally
        {
            iapi_diagnostics_free(diagnostics);
        }
    }

    [LibraryImport(Native.Library)]
    private static partial int iapi_mapping_load(char* path, int pathLength, out NativeMappingTables result,
                                                 out nint diagnostics, out nint error);

    [LibraryImport(Native.Library)]
    private static partial int iapi_mapping_save(NativeMappingTables* tables, char* path, int pathLength, out nint error);

    [LibraryImport(Native.Library)]
    private static partial int iapi_mapping_check(char* path, int pathLength, out nint result, out nint error);

    [LibraryImport(Native.Library)]
    private static partial int iapi_diagnostics_count(nint diagnostics);

    [LibraryImport(Native.Library)]
    private static partial int iapi_diagnostics_line(nint diagnostics, int index);

    [LibraryImport(Native.Library)]
    private static partial int iapi_diagnostics_column(nint diagnostics, int index);

    [LibraryImport(Native.Library)]
    private static partial char* iapi_diagnostics_message(nint diagnostics, int index, out int length);

    [LibraryImport(Native.Library)]
    private static partial void iapi_diagnostics_free(nint diagnostics);
}

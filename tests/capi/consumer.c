/* A C11 program over the C interface alone: every family, the errors, the lists and the
 * mapping files. */
#include <interfaceapi/c/InterfaceAPI.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Exercises the C interface from plain C and counts failed checks instead of stopping at the
   first. main creates the application, runs one function after another over the proxy families,
   the hospice and the mapping files, then settles and compares the runtime's counts with those at
   the start. Those final counts rely on each function releasing the handles it makes. OK, CHECK
   and EXPECT_ERROR all record failures in g_failures, which decides the exit status. */
static int g_failures = 0;

/* A macro, so that the condition's own text and the caller's line number reach check(). */
#define CHECK(condition) check((condition), #condition, __LINE__)

/* Reports and carries on. Code after a failed check still runs, which is why later steps test a
   count again before they index into a list. */
static void check(int condition, const char* text, int line) {
    if (!condition) {
        fprintf(stderr, "consumer.c:%d: check failed: %s\n", line, text);
        ++g_failures;
    }
}

/* ASCII into UTF-16, for the literals below. */
typedef struct {
    /* The units have no terminator: length alone bounds the text, as in the interface's own pairs
       of pointer and length. */
    char16_t units[128];
    int32_t length;
} text16;

/* Widening byte by byte is right for ASCII only, where one byte is one UTF-16 unit. The input must
   fit in the 128 units. The result is returned by value, so the units live in the caller's
   variable for as long as the calls need them. */
static text16 t16(const char* ascii) {
    text16 out;
    out.length = (int32_t)strlen(ascii);
    for (int32_t i = 0; i < out.length; ++i) {
        out.units[i] = (char16_t)ascii[i];
    }
    return out;
}

/* The units are compared only once the lengths agree, so memcmp stays inside both texts: three
   units against "Arial" stop at 3 != 5. A null pointer matches nothing, not even the empty text. */
static int same_text(const char16_t* data, int32_t length, const char* ascii) {
    const text16 expected = t16(ascii);
    if (data == NULL || length != expected.length) {
        return 0;
    }
    return memcmp(data, expected.units, sizeof(char16_t) * (size_t)length) == 0;
}

/* Takes a handed-out string: whether it reads `ascii`, freeing it. */
static int string_is(iapi_string* s, const char* ascii) {
    /* The comparison is finished before the free, because it reads the string's own data. */
    const int same = s != NULL && same_text(s->data, s->length, ascii);
    iapi_string_free(s);
    return same;
}

/* Checks an error's kind and texts, then frees it. NULL texts are not checked. */
static void expect_error(iapi_status status, iapi_error* error, iapi_status kind,
                         const char* argument, const char* function, int line) {
    /* A wrong status, a missing error and an error whose kind disagrees with the status each end
       the check here as one failure, with the texts left unread. */
    if (status != kind || error == NULL || iapi_error_kind(error) != kind) {
        fprintf(stderr, "consumer.c:%d: expected status %d, got %d\n", line, (int)kind,
                (int)status);
        ++g_failures;
        iapi_error_free(error);
        return;
    }
    int32_t length = 0;
    if (argument != NULL) {
        const char16_t* name = iapi_error_argument_name(error, &length);
        check(same_text(name, length, argument), "argument name", line);
    }
    /* Naming a function asks for the whole identity: a function id, a line above 0 and a file that
       is not empty. With NULL none of these is looked at. */
    if (function != NULL) {
        const char16_t* name = iapi_error_function(error, &length);
        check(iapi_error_has_function_id(error), "has a function id", line);
        if (!same_text(name, length, function)) {
            fprintf(stderr, "consumer.c:%d: the function is not %s but:", line, function);
            for (int32_t i = 0; i < length; ++i) {
                /* Narrowed for the console, which keeps ASCII names readable; the comparison
                   itself was made on the full units. */
                fputc((char)name[i], stderr);
            }
            fputc('\n', stderr);
            ++g_failures;
        }
        check(iapi_error_line(error) > 0, "line", line);
        /* The && fixes the order: the accessor has written length before length is tested. */
        check(iapi_error_file(error, &length) != NULL && length > 0, "file", line);
    }
    check(iapi_error_message(error, &length) != NULL && length > 0, "message", line);
    iapi_error_free(error);
}

/* Callers write &error_ in the call they pass; the name is declared by this block, so it means
   something only inside the expansion. The call runs once, into status_, before error_ is read.
   Passed straight to expect_error, the call and error_ would be evaluated in no fixed order, and
   the error could be read as NULL. The do and while (0) make the whole a single statement. */
#define EXPECT_ERROR(call, kind, argument, function)                                               \
    do {                                                                                           \
        iapi_error* error_ = NULL;                                                                 \
        const iapi_status status_ = (call);                                                        \
        expect_error(status_, error_, kind, argument, function, __LINE__);                         \
    } while (0)

/* The call is evaluated once; the stringised copy that CHECK prints is text only. */
#define OK(call) CHECK((call) == IAPI_OK)
/* Adjacent literals join at compile time, so DB followed by a quoted name spells the full name of
   a proxy's member. */
#define DB "Tavenor::Oskera::Proxy::DB::"

/* Takes one family through its whole life: create, copy, add, look up, list, iterate, then the
   refusals. The refusals come after the table has been cleared, so the table is live but empty by
   then. found is taken before the Clear and used after it. */
static void font_family(void) {
    const text16 arial = t16("Arial"), helvetica = t16("Helvetica");
    iapi_ExportFontKeyProxy key, copy, found_key;
    iapi_ExportFontInfoProxy info, found, value;
    iapi_ExportFontTableProxy table;
    OK(iapi_ExportFontKeyProxy_Create(arial.units, arial.length, &key, NULL));
    OK(iapi_ExportFontInfoProxy_Create(helvetica.units, helvetica.length, &info, NULL));
    OK(iapi_ExportFontTableProxy_CreateDefault(&table, NULL));
    OK(iapi_ExportFontKeyProxy_CreateCopy(key, &copy, NULL));
    /* A copy is a proxy with a handle of its own, and so has its own Release at the end. */
    CHECK(copy.value != key.value);
    OK(iapi_ExportFontTableProxy_Add(table, key, info, NULL));

    int32_t count = 0;
    bool contains = false;
    OK(iapi_ExportFontTableProxy_get_Count(table, &count, NULL));
    /* Looked up with copy although key was added: the table matches keys by their contents, not by
       handle. */
    OK(iapi_ExportFontTableProxy_ContainsKey(table, copy, &contains, NULL));
    CHECK(count == 1 && contains);
    OK(iapi_ExportFontTableProxy_GetExportFontInfo(table, copy, &found, NULL));
    iapi_string* name = NULL;
    OK(iapi_ExportFontInfoProxy_get_DestinationFontName(found, &name, NULL));
    CHECK(string_is(name, "Helvetica"));

    /* A key the table does not map: the null handle. */
    const text16 times = t16("Times");
    /* Only the copy is renamed. The entry added from key stays under Arial, as the list further
       down confirms. */
    OK(iapi_ExportFontKeyProxy_set_OriginalFontName(copy, times.units, times.length, NULL));
    /* A value the call has to overwrite: had missing started as the null handle, a call that wrote
       nothing would pass too. */
    iapi_ExportFontInfoProxy missing = {42};
    OK(iapi_ExportFontTableProxy_GetExportFontInfo(table, copy, &missing, NULL));
    CHECK(missing.value == IAPI_NULL_HANDLE);

    /* Lists: a block of new handles. */
    iapi_ExportFontKeyProxy* keys = NULL;
    OK(iapi_ExportFontTableProxy_GetKeys(table, &keys, &count, NULL));
    CHECK(count == 1 && keys != NULL);
    /* keys[0] exists only if the list has an element, and a failed check above does not stop the
       function. */
    if (count == 1) {
        OK(iapi_ExportFontKeyProxy_get_OriginalFontName(keys[0], &name, NULL));
        CHECK(string_is(name, "Arial"));
        /* Freeing the block is separate from releasing the handles in it, so the handle is
           released first, while the block can still be read. */
        OK(iapi_ExportFontKeyProxy_Release(keys[0], NULL));
    }
    iapi_handles_free(keys);

    /* The walk, holding the table proxy. */
    iapi_ExportFontTableIteratorProxy it;
    OK(iapi_ExportFontTableProxy_GetFontTableIterator(table, &it, NULL));
    bool moved = false;
    int steps = 0;
    /* MoveNext comes before the first Current. The walk ends when moved comes back false or when a
       call is refused; with one entry in the table, steps must then be 1, so an early refusal is
       noticed as well. */
    while (iapi_ExportFontTableIteratorProxy_MoveNext(it, &moved, NULL) == IAPI_OK && moved) {
        /* Each Current hands out two handles, one for the key and one for the value, and both are
           released before the next step. */
        OK(iapi_ExportFontTableIteratorProxy_Current(it, &found_key, &value, NULL));
        OK(iapi_ExportFontInfoProxy_get_DestinationFontName(value, &name, NULL));
        CHECK(string_is(name, "Helvetica"));
        OK(iapi_ExportFontKeyProxy_Release(found_key, NULL));
        OK(iapi_ExportFontInfoProxy_Release(value, NULL));
        ++steps;
    }
    CHECK(steps == 1);

    /* The native side refuses an iterator whose table changed under it. */
    OK(iapi_ExportFontTableProxy_Clear(table, NULL));
    EXPECT_ERROR(iapi_ExportFontTableIteratorProxy_MoveNext(it, &moved, &error_), IAPI_APPLICATION,
                 NULL, NULL);

    /* The proxies' own refusals, with their identities (the converter's, for an argument) and
     * declared argument names; tests/capi/ErrorIdentityTest.cpp holds them to the proxies'. */
    const iapi_ExportFontKeyProxy null_key = {IAPI_NULL_HANDLE};
    const iapi_ExportFontTableProxy null_table = {IAPI_NULL_HANDLE};
    EXPECT_ERROR(iapi_ExportFontTableProxy_ContainsKey(table, null_key, &contains, &error_),
                 IAPI_ARGUMENT_NULL, "exportfontKey", "APIExportFontKeyProxyTypeConverter::ManagedToNative");
    /* Here the null is the object the call is made on, and the argument name reported is the
       class's own. */
    EXPECT_ERROR(iapi_ExportFontTableProxy_get_Count(null_table, &count, &error_),
                 IAPI_ARGUMENT_NULL, "ExportFontTableProxy", DB "ExportFontTableProxy::Count::get");
    EXPECT_ERROR(iapi_ExportFontKeyProxy_Create(NULL, 0, &copy, &error_), IAPI_ARGUMENT_NULL,
                 "originalFontName", NULL);
    /* The same null handle gives a null reference here, where get_Count above gave a null
       argument: this call does not share that check. */
    EXPECT_ERROR(iapi_ExportFontTableProxy_IsValidObject(null_table, &contains, &error_),
                 IAPI_NULL_REFERENCE, NULL, NULL);

    /* A disposed proxy is the proxies' invalid object; the handle itself stays live. */
    OK(iapi_ExportFontInfoProxy_Dispose(found, NULL));
    /* IsValidObject still answers for a disposed proxy, with false, while the getter below is
       refused. */
    OK(iapi_ExportFontInfoProxy_IsValidObject(found, &contains, NULL));
    CHECK(!contains);
    EXPECT_ERROR(iapi_ExportFontInfoProxy_get_DestinationFontName(found, &name, &error_),
                 IAPI_INVALID_OBJECT, NULL, "validateManagedInstance");

    /* The C layer's own refusals: released, foreign and made-up handles, missing outs. */
    OK(iapi_ExportFontInfoProxy_Release(found, NULL));
    EXPECT_ERROR(iapi_ExportFontInfoProxy_get_DestinationFontName(found, &name, &error_),
                 IAPI_INVALID_OBJECT, NULL, "iapi_ExportFontInfoProxy_get_DestinationFontName");
    EXPECT_ERROR(iapi_ExportFontInfoProxy_Release(found, &error_), IAPI_INVALID_OBJECT, NULL,
                 "iapi_ExportFontInfoProxy_Release");
    /* A live handle of the wrong type: the value belongs to a font key but is passed as a font
       info, and must be refused as if it named nothing. */
    const iapi_ExportFontInfoProxy foreign = {key.value};
    EXPECT_ERROR(iapi_ExportFontInfoProxy_get_DestinationFontName(foreign, &name, &error_),
                 IAPI_INVALID_OBJECT, NULL, NULL);
    const iapi_ExportFontKeyProxy made_up = {0xdeadbeefcafeULL};
    EXPECT_ERROR(iapi_ExportFontTableProxy_ContainsKey(table, made_up, &contains, &error_),
                 IAPI_INVALID_OBJECT, NULL, "iapi_ExportFontTableProxy_ContainsKey");
    /* The table is valid and only the place for the answer is missing, which is reported as an
       argument called result. */
    EXPECT_ERROR(iapi_ExportFontTableProxy_get_Count(table, NULL, &error_), IAPI_ARGUMENT_NULL,
                 "result", "iapi_ExportFontTableProxy_get_Count");
    /* The units are real, so the length of -1 alone causes the refusal. */
    EXPECT_ERROR(iapi_ExportFontKeyProxy_set_OriginalFontName(key, times.units, -1, &error_),
                 IAPI_ARGUMENT_OUT_OF_RANGE, NULL, NULL);
    /* No error object asked for: the status alone. */
    CHECK(iapi_ExportFontTableProxy_get_Count(null_table, &count, NULL) == IAPI_ARGUMENT_NULL);

    /* found is not in this list: it was released above, and releasing it again is one of the
       refusals already checked. */
    OK(iapi_ExportFontTableIteratorProxy_Release(it, NULL));
    OK(iapi_ExportFontTableProxy_Release(table, NULL));
    OK(iapi_ExportFontKeyProxy_Release(key, NULL));
    OK(iapi_ExportFontKeyProxy_Release(copy, NULL));
    OK(iapi_ExportFontInfoProxy_Release(info, NULL));
}

/* A shorter run over three more families, each adding something font_family leaves out: a list of
   values, a key that is a number, and text beyond ASCII. */
static void linetype_lineweight_pattern_families(void) {
    const text16 dash = t16("Dash"), dashed = t16("DASHED");
    iapi_ExportLinetypeKeyProxy lkey;
    iapi_ExportLinetypeInfoProxy linfo;
    iapi_ExportLinetypeTableProxy ltable;
    OK(iapi_ExportLinetypeKeyProxy_Create(dash.units, dash.length, &lkey, NULL));
    OK(iapi_ExportLinetypeInfoProxy_Create(dashed.units, dashed.length, &linfo, NULL));
    OK(iapi_ExportLinetypeTableProxy_CreateDefault(&ltable, NULL));
    OK(iapi_ExportLinetypeTableProxy_Add(ltable, lkey, linfo, NULL));
    iapi_ExportLinetypeInfoProxy* infos = NULL;
    int32_t count = 0;
    /* The values' counterpart of GetKeys, with the same ownership: release the handles in the
       block, then free the block. */
    OK(iapi_ExportLinetypeTableProxy_GetValues(ltable, &infos, &count, NULL));
    CHECK(count == 1);
    iapi_string* name = NULL;
    if (count == 1) {
        OK(iapi_ExportLinetypeInfoProxy_get_DestinationLinetypeName(infos[0], &name, NULL));
        CHECK(string_is(name, "DASHED"));
        OK(iapi_ExportLinetypeInfoProxy_Release(infos[0], NULL));
    }
    iapi_handles_free(infos);
    OK(iapi_ExportLinetypeTableProxy_Release(ltable, NULL));
    OK(iapi_ExportLinetypeKeyProxy_Release(lkey, NULL));
    OK(iapi_ExportLinetypeInfoProxy_Release(linfo, NULL));

    const text16 thin = t16("0.13 mm");
    iapi_ExportLineweightKeyProxy wkey;
    iapi_ExportLineweightInfoProxy winfo;
    iapi_ExportLineweightTableProxy wtable;
    OK(iapi_ExportLineweightKeyProxy_Create(3, &wkey, NULL));
    OK(iapi_ExportLineweightInfoProxy_Create(thin.units, thin.length, &winfo, NULL));
    OK(iapi_ExportLineweightTableProxy_CreateDefault(&wtable, NULL));
    OK(iapi_ExportLineweightTableProxy_Add(wtable, wkey, winfo, NULL));
    /* The entry was added while the key held 3. Changing this proxy to 7 does not move the entry,
       so the lookup below searches for 7 and finds nothing. */
    OK(iapi_ExportLineweightKeyProxy_set_OriginalLineweight(wkey, 7, NULL));
    int32_t weight = 0;
    OK(iapi_ExportLineweightKeyProxy_get_OriginalLineweight(wkey, &weight, NULL));
    CHECK(weight == 7);
    /* Starts as true so that the call has to write false; a call that wrote nothing would fail the
       check. */
    bool contains = true;
    OK(iapi_ExportLineweightTableProxy_ContainsKey(wtable, wkey, &contains, NULL));
    CHECK(!contains);
    OK(iapi_ExportLineweightTableProxy_Release(wtable, NULL));
    OK(iapi_ExportLineweightKeyProxy_Release(wkey, NULL));
    OK(iapi_ExportLineweightInfoProxy_Release(winfo, NULL));

    /* A string beyond ASCII, a surrogate pair in it, crosses whole. */
    const char16_t solid[] = {0xFF2D, 0xD83D, 0xDE00};
    iapi_ExportPatternKeyProxy pkey;
    /* The length counts UTF-16 units and not characters: one unit for the first character and two
       for the surrogate pair make 3. */
    OK(iapi_ExportPatternKeyProxy_Create(iapi_FillPatternTargetProxy_Model, solid, 3, &pkey, NULL));
    int32_t target = -5;
    OK(iapi_ExportPatternKeyProxy_get_OriginalFillPatternType(pkey, &target, NULL));
    CHECK(target == iapi_FillPatternTargetProxy_Model);
    OK(iapi_ExportPatternKeyProxy_get_OriginalFillPatternName(pkey, &name, NULL));
    CHECK(name != NULL && name->length == 3 && memcmp(name->data, solid, sizeof solid) == 0);
    iapi_string_free(name);
    /* The empty string is not the null string. */
    OK(iapi_ExportPatternKeyProxy_set_OriginalFillPatternName(pkey, solid, 0, NULL));
    OK(iapi_ExportPatternKeyProxy_get_OriginalFillPatternName(pkey, &name, NULL));
    CHECK(name != NULL && name->length == 0);
    iapi_string_free(name);
    OK(iapi_ExportPatternKeyProxy_Release(pkey, NULL));
}

/* Checks that a layer's two modifier lists pass through the table separately and in order, and
   that a bad list is refused with the name of the converter that met the fault. */
static void layer_family(void) {
    const text16 walls = t16("Walls"), empty = t16(""), dash = t16("-");
    iapi_ExportLayerKeyProxy key;
    iapi_ExportLayerInfoProxy info, found;
    iapi_ExportLayerTableProxy table;
    /* empty.units is a real pointer, so with length 0 the second name is empty rather than null. */
    OK(iapi_ExportLayerKeyProxy_Create(walls.units, walls.length, empty.units, 0,
                                       iapi_SpecialTypeProxy_ExteriorWall, &key, NULL));
    OK(iapi_ExportLayerInfoProxy_CreateDefault(&info, NULL));
    OK(iapi_ExportLayerInfoProxy_set_CategoryType(info, iapi_LayerCategoryTypeProxy_Model, NULL));
    OK(iapi_ExportLayerInfoProxy_set_ColorNumber(info, 1, NULL));

    iapi_LayerModifierProxy modifiers[2];
    OK(iapi_LayerModifierProxy_Create(iapi_ModifierTypeProxy_PhaseStatus, dash.units, dash.length,
                                      &modifiers[0], NULL));
    OK(iapi_LayerModifierProxy_Create(iapi_ModifierTypeProxy_Workset, dash.units, dash.length,
                                      &modifiers[1], NULL));
    /* The order matters: the loop below expects PhaseStatus at index 0 and Workset at index 1. */
    OK(iapi_ExportLayerInfoProxy_SetLayerModifiers(info, modifiers, 2, NULL));
    /* The Workset modifier goes into both lists, so the counts of 2 and 1 below show that the
       lists are kept apart. */
    OK(iapi_ExportLayerInfoProxy_AddCutLayerModifier(info, modifiers[1], NULL));
    OK(iapi_ExportLayerTableProxy_CreateDefault(&table, NULL));
    OK(iapi_ExportLayerTableProxy_Add(table, key, info, NULL));
    /* The checks below read found, not info, so what they see has been stored in the table and
       fetched again. */
    OK(iapi_ExportLayerTableProxy_GetExportLayerInfo(table, key, &found, NULL));

    iapi_LayerModifierProxy* got = NULL;
    int32_t count = 0;
    OK(iapi_ExportLayerInfoProxy_GetLayerModifiers(found, &got, &count, NULL));
    CHECK(count == 2);
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = 0;
        OK(iapi_LayerModifierProxy_get_ModifierType(got[i], &type, NULL));
        CHECK(type == (i == 0 ? iapi_ModifierTypeProxy_PhaseStatus : iapi_ModifierTypeProxy_Workset));
        OK(iapi_LayerModifierProxy_Release(got[i], NULL));
    }
    iapi_handles_free(got);
    /* got is used again for the second list, which is why the first block is freed before this
       call overwrites the pointer. */
    OK(iapi_ExportLayerInfoProxy_GetCutLayerModifiers(found, &got, &count, NULL));
    CHECK(count == 1);
    for (int32_t i = 0; i < count; ++i) {
        OK(iapi_LayerModifierProxy_Release(got[i], NULL));
    }
    iapi_handles_free(got);

    /* A null list, and a list holding a null element, are refused by name. */
    EXPECT_ERROR(iapi_ExportLayerInfoProxy_SetLayerModifiers(info, NULL, 0, &error_),
                 IAPI_ARGUMENT_NULL, "layermodifiers", "InternalAPITypeConverter::ManagedToNative");
    /* The first element is valid, so the refusal can only come from the second. The function
       reported is the converter for one modifier, where the missing list above was refused by the
       converter for the list. */
    const iapi_LayerModifierProxy with_null[2] = {modifiers[0], {IAPI_NULL_HANDLE}};
    EXPECT_ERROR(iapi_ExportLayerInfoProxy_SetCutLayerModifiers(info, with_null, 2, &error_),
                 IAPI_ARGUMENT_NULL, NULL, "APILayerModifierProxyTypeConverter::ManagedToNative");
    int32_t special = 0;
    OK(iapi_ExportLayerKeyProxy_get_SpecialType(key, &special, NULL));
    CHECK(special == iapi_SpecialTypeProxy_ExteriorWall);

    OK(iapi_ExportLayerInfoProxy_Release(found, NULL));
    OK(iapi_LayerModifierProxy_Release(modifiers[0], NULL));
    OK(iapi_LayerModifierProxy_Release(modifiers[1], NULL));
    OK(iapi_ExportLayerTableProxy_Release(table, NULL));
    OK(iapi_ExportLayerKeyProxy_Release(key, NULL));
    OK(iapi_ExportLayerInfoProxy_Release(info, NULL));
}

/* Proxies released without Dispose: the collector finalises them into the hospice, which
 * settling empties; every count balances. */
static void dropped_proxies_end_in_the_hospice(void) {
    const text16 arial = t16("Arial");
    for (int i = 0; i < 1000; ++i) {
        iapi_ExportFontKeyProxy key;
        OK(iapi_ExportFontKeyProxy_Create(arial.units, arial.length, &key, NULL));
        OK(iapi_ExportFontKeyProxy_Release(key, NULL));
    }
    int64_t emptied = 0;
    OK(iapi_settle(&emptied, NULL));
    /* At least 1,000 rather than exactly: the earlier functions also released proxies without
       Dispose, and some of those may be emptied in the same settling. */
    CHECK(emptied >= 1000);
}

/* Host objects made and not yet disposed or finalised (the runtime's own made at load among
 * them), once everything pending has settled. */
static int64_t unsettled(void) {
    iapi_statistics stats;
    /* Without this the difference would depend on how far the collector had got when the counts
       were read. */
    OK(iapi_settle(NULL, NULL));
    OK(iapi_get_statistics(&stats, NULL));
    /* An object leaves the difference when it is disposed or finalised: 1,010 created, 4 disposed
       and 1,000 finalised leave 6. */
    return stats.objects_created - stats.objects_disposed - stats.objects_finalized;
}

/* ASCII path into UTF-16. */
static text16 path16(const char* path) {
    CHECK(strlen(path) < 128);
    return t16(path);
}

/* Loads the bundled file, saves it elsewhere, and reads both back: the same tables; a file
 * that is not there is one diagnostic of the file as a whole. */
static void mapping_files(const char* example, const char* written) {
    const text16 from = path16(example), to = path16(written);
    iapi_mapping_tables tables;
    iapi_diagnostics* faults = NULL;
    /* A load gives back two things: the handles of five tables and a set of diagnostics. The
       diagnostics are freed by the caller even when there are none to read. */
    OK(iapi_mapping_load(from.units, from.length, &tables, &faults, NULL));
    CHECK(iapi_diagnostics_count(faults) == 0);
    iapi_diagnostics_free(faults);
    int32_t fonts = 0, layers = 0;
    OK(iapi_ExportFontTableProxy_get_Count(tables.font, &fonts, NULL));
    OK(iapi_ExportLayerTableProxy_get_Count(tables.layer, &layers, NULL));
    /* An example without fonts would make the comparison after the second load pass with nothing
       in it. */
    CHECK(fonts > 0 && layers > 0);
    OK(iapi_mapping_save(&tables, to.units, to.length, NULL));

    iapi_mapping_tables again;
    OK(iapi_mapping_load(to.units, to.length, &again, &faults, NULL));
    CHECK(iapi_diagnostics_count(faults) == 0);
    iapi_diagnostics_free(faults);
    int32_t fonts_again = 0;
    OK(iapi_ExportFontTableProxy_get_Count(again.font, &fonts_again, NULL));
    CHECK(fonts_again == fonts);

    const text16 missing = t16("/nonexistent/file.exportmap");
    OK(iapi_mapping_check(missing.units, missing.length, &faults, NULL));
    CHECK(iapi_diagnostics_count(faults) == 1 && iapi_diagnostics_line(faults, 0) == 0);
    int32_t length = 0;
    CHECK(iapi_diagnostics_message(faults, 0, &length) != NULL && length > 0);
    iapi_diagnostics_free(faults);
    iapi_mapping_tables none;
    /* A file that cannot be read is no error of the call: the status is IAPI_OK, and the caller
       learns of the failure from the null handle and the one diagnostic. */
    OK(iapi_mapping_load(missing.units, missing.length, &none, &faults, NULL));
    CHECK(none.font.value == IAPI_NULL_HANDLE && iapi_diagnostics_count(faults) == 1);
    iapi_diagnostics_free(faults);
    const text16 nowhere = t16("/nonexistent/written.exportmap");
    /* Saving has no diagnostics to report through, so a path that cannot be written comes back as
       the status IAPI_IO with an error object. */
    EXPECT_ERROR(iapi_mapping_save(&tables, nowhere.units, nowhere.length, &error_), IAPI_IO, NULL,
                 NULL);
    /* A null path is a mistake in the call and is refused with an error, unlike a path to a file
       that is not there. */
    EXPECT_ERROR(iapi_mapping_check(NULL, 0, &faults, &error_), IAPI_ARGUMENT_NULL, "path",
                 "iapi_mapping_check");

    /* The two successful loads own five tables each, so ten releases follow: two in this loop and
       eight below it. The tables of the failed load are left out. */
    const iapi_ExportFontTableProxy* all[2] = {&tables.font, &again.font};
    for (int i = 0; i < 2; ++i) {
        OK(iapi_ExportFontTableProxy_Release(*all[i], NULL));
    }
    OK(iapi_ExportLinetypeTableProxy_Release(tables.linetype, NULL));
    OK(iapi_ExportLineweightTableProxy_Release(tables.lineweight, NULL));
    OK(iapi_ExportPatternTableProxy_Release(tables.pattern, NULL));
    OK(iapi_ExportLayerTableProxy_Release(tables.layer, NULL));
    OK(iapi_ExportLinetypeTableProxy_Release(again.linetype, NULL));
    OK(iapi_ExportLineweightTableProxy_Release(again.lineweight, NULL));
    OK(iapi_ExportPatternTableProxy_Release(again.pattern, NULL));
    OK(iapi_ExportLayerTableProxy_Release(again.layer, NULL));
}

/* Expects two paths: the mapping file to read and the place to write its copy. The exit status is
   a failure if a single check failed. */
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: consumer EXAMPLE.exportmap WRITTEN.exportmap\n");
        return EXIT_FAILURE;
    }
    iapi_application* application = NULL;
    OK(iapi_application_create(1024, &application, NULL));
    iapi_application* second = NULL;
    /* One application is already running, so creating another must be refused. */
    EXPECT_ERROR(iapi_application_create(16, &second, &error_), IAPI_APPLICATION, NULL, NULL);

    /* Measured once the application exists, so that objects made in creating it are in both this
       figure and the final one. */
    const int64_t at_start = unsettled();
    font_family();
    linetype_lineweight_pattern_families();
    layer_family();
    dropped_proxies_end_in_the_hospice();
    mapping_files(argv[1], argv[2]);

    /* The families released proxies without disposing them, so their objects leave the counts only
       when settled. */
    OK(iapi_settle(NULL, NULL));
    iapi_statistics stats;
    OK(iapi_get_statistics(&stats, NULL));
    CHECK(stats.handles_live == 0);
    CHECK(stats.native_objects_alive == 0);
    CHECK(stats.objects_pending == 0 && stats.hospice_held == 0);
    /* Compared with the start rather than with 0, because objects the runtime made for itself stay
       alive throughout. */
    CHECK(unsettled() == at_start);
    OK(iapi_application_destroy(application, NULL));

    /* Tested after the application is destroyed, so that a failure there counts as well. */
    if (g_failures != 0) {
        fprintf(stderr, "%d checks failed\n", g_failures);
        return EXIT_FAILURE;
    }
    puts("every check passed");
    return EXIT_SUCCESS;
}

// The peer of the .NET benchmark: the native calls the proxies wrap, exported as plain C by
// hand, as a .NET author binding them with LibraryImport would, with no handle table, envelope,
// keep-alive or identities.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <interfaceapi/interface/ExportFontTable.h>
#include <interfaceapi/interface/ExportLineweightTable.h>
#include <interfaceapi/utility/AString.h>

extern "C" {

ExportLineweightKey* peer_lineweight_key_new(int32_t weight) {
    return new ExportLineweightKey(weight);
}

int32_t peer_lineweight_key_get(const ExportLineweightKey* key) {
    return key->getOriginalLineweight();
}

void peer_lineweight_key_free(ExportLineweightKey* key) {
    delete key;
}

ExportFontKey* peer_font_key_new(const char16_t* name, int32_t length) {
    return new ExportFontKey(AString(std::u16string_view(name, static_cast<std::size_t>(length))));
}

// The name as a block of UTF-16 the caller frees with peer_free; its length through *length.
char16_t* peer_font_key_get_name(const ExportFontKey* key, int32_t* length) {
    const AString name = key->getOriginalFontName();
    const std::u16string_view units = name.view();
    auto* const out = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (units.size() + 1)));
    if (out != nullptr) {
        std::memcpy(out, units.data(), sizeof(char16_t) * units.size());
    }
    *length = static_cast<int32_t>(units.size());
    return out;
}

void peer_font_key_free(ExportFontKey* key) {
    delete key;
}

void peer_free(void* block) {
    std::free(block);
}

ExportFontTable* peer_font_table_new() {
    return new ExportFontTable();
}

void peer_font_table_add(ExportFontTable* table, const ExportFontKey* key,
                         const ExportFontInfo* info) {
    table->add(*key, *info);
}

void peer_font_table_free(ExportFontTable* table) {
    delete table;
}

ExportFontInfo* peer_font_info_new(const char16_t* name, int32_t length) {
    return new ExportFontInfo(AString(std::u16string_view(name, static_cast<std::size_t>(length))));
}

void peer_font_info_free(ExportFontInfo* info) {
    delete info;
}

// New native copies of the keys, in a block the caller frees with peer_free.
int32_t peer_font_table_get_keys(const ExportFontTable* table, ExportFontKey*** keys) {
    const ArrReturn<ExportFontKey> all = table->getKeys();
    const int32_t count = all.count();
    auto** const out = static_cast<ExportFontKey**>(
        std::malloc(sizeof(ExportFontKey*) * static_cast<std::size_t>(count > 0 ? count : 1)));
    for (int32_t i = 0; i < count; ++i) {
        out[i] = new ExportFontKey(all[i]);
    }
    *keys = out;
    return count;
}

} // extern "C"

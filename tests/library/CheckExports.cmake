# Checks the system library's dynamic symbol table: the caller-facing classes and functions
# are exported, the generated internals (construction functions, creators, registrations)
# are not.
execute_process(COMMAND "${NM}" -D -C --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(exported
  " generateLib()"
  "AString::AString(host::String const&)"
  "Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy::OriginalFontName() const"
  "Tavenor::Oskera::Proxy::DB::implementation::ExportFontKeyProxy::ExportFontKeyProxy(host::String const&)"
  "typeinfo for Tavenor::Oskera::Proxy::DB::implementation::ExportPatternInfoProxy"
  "Tavenor::Oskera::Proxy::DB::ExportFontTableProxy::GetFontTableIterator() const"
  "Tavenor::Oskera::Proxy::DB::ExportPatternTableIteratorProxy::Current() const"
  "Tavenor::Oskera::Proxy::DB::ExportLayerInfoProxy::SetLayerModifiers("
  "Tavenor::Oskera::Proxy::DB::ExportLayerTableProxy::GetLayerTableIterator() const")
set(hidden
  "ExportFontKey_constructor"
  "ExportFontKeyProxy_ExportFontKey_Creator"
  "ExportFontTable_constructor"
  "ExportFontTableProxy_ExportFontTable_Creator"
  "LayerModifier_constructor"
  "ExportLayerTable_constructor"
  "registerExportFontKeyProxy"
  "init_runtime_map_")

foreach(symbol IN LISTS exported)
  string(FIND "${symbols}" "${symbol}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "not exported: ${symbol}")
  endif()
endforeach()
foreach(symbol IN LISTS hidden)
  string(FIND "${symbols}" "${symbol}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "an internal symbol is exported: ${symbol}")
  endif()
endforeach()

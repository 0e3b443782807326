# The .NET twin of the install test: packs Tavenor.Oskera.Proxy.DB with the installed native
# libraries under runtimes/linux-x64/native/, then builds and runs a fresh consumer copied out
# of the tree that restores the package from a local folder feed alone, with an empty package
# cache and no library path: the package is all it has.
#
# cmake -DDOTNET=... -DSOURCE_DIR=<dotnet/> -DWORK_DIR=... -DLIBRARY_DIR=<prefix>/lib
#       -DVERSION=... -DSOVERSION=... -P PackAndConsume.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(feed "${WORK_DIR}/feed")
set(ENV{DOTNET_NOLOGO} 1)
set(ENV{DOTNET_CLI_TELEMETRY_OPTOUT} 1)
unset(ENV{LD_LIBRARY_PATH})
run("${DOTNET}" pack "${SOURCE_DIR}/Tavenor.Oskera.Proxy.DB" -c Release -o "${feed}"
    --artifacts-path "${WORK_DIR}/pack" "-p:InterfaceApiVersion=${VERSION}"
    "-p:NativeLibraryDir=${LIBRARY_DIR}" "-p:NativeSoVersion=${SOVERSION}")

set(package "${feed}/Tavenor.Oskera.Proxy.DB.${VERSION}.nupkg")
if(NOT EXISTS "${package}")
  message(FATAL_ERROR "no package ${package}")
endif()
file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${WORK_DIR}/contents")
foreach(library interfaceapi_c.so interfaceapi.so.${SOVERSION} host_runtime.so.${SOVERSION})
  if(NOT EXISTS "${WORK_DIR}/contents/runtimes/linux-x64/native/lib${library}")
    message(FATAL_ERROR "the package lacks runtimes/linux-x64/native/lib${library}")
  endif()
endforeach()

set(consumer "${WORK_DIR}/consumer")
file(COPY "${SOURCE_DIR}/PackageConsumer/" DESTINATION "${consumer}")
file(WRITE "${consumer}/NuGet.config" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<configuration>
  <packageSources>
    <clear />
    <add key=\"feed\" value=\"${feed}\" />
  </packageSources>
</configuration>
")
set(ENV{NUGET_PACKAGES} "${WORK_DIR}/packages")
run("${DOTNET}" run --project "${consumer}" "-p:InterfaceApiVersion=${VERSION}")
if(NOT run_output MATCHES "Arial -> Helvetica\nnull refused: exportfontKey\n")
  message(FATAL_ERROR "the consumer printed: ${run_output}")
endif()
message(STATUS "the consumer ran from the package alone:\n${run_output}")

# Writes the bash completion with the tool itself, which knows its commands, options and
# names.
#
# cmake -DEXPORTMAP=... -DOUTPUT=... -P BashCompletion.cmake
execute_process(COMMAND "${EXPORTMAP}" --bash-completion OUTPUT_FILE "${OUTPUT}.tmp"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "exportmap --bash-completion failed: ${status}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

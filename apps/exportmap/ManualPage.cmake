# Writes the tool's manual page from its own help text with help2man: the tool's --help and
# --version as help2man reads them, and an include file made here from the same help that
# gives each command's --help its own part, the examples line by line and the exit statuses
# a section of their own. The page's date is the sources', not the build's, so that two builds
# of one commit write the same bytes.
#
# cmake -DEXPORTMAP=... -DHELP2MAN=... -DOUTPUT=... -DSOURCE_DIR=... [-DGIT=...] -P ManualPage.cmake

# Text shown as it is in roff: backslashes and minus signs escaped, no line taken for a request.
function(as_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(help_of out)
  execute_process(COMMAND "${EXPORTMAP}" ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "exportmap ${ARGN} --help failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(help)

# The commands are the first word of each entry under the help's "Commands:".
string(REGEX MATCH "Commands:\n(( [^\n]*\n)+)" listing "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " entries "\n${CMAKE_MATCH_1}")
set(include_text "[COMMANDS]\n")
foreach(entry IN LISTS entries)
  string(STRIP "${entry}" command)
  help_of(command_help "${command}")
  as_roff("${command_help}" command_help)
  string(APPEND include_text ".SS ${command}\n.nf\n${command_help}.fi\n")
endforeach()

# The examples one to a line, and the exit statuses as their own section.
string(REGEX MATCH "Examples:\n(( [^\n]*\n)+)" examples "${help}")
as_roff("${CMAKE_MATCH_1}" examples)
string(REGEX MATCH "\nExit status: ([^\n]*(\n[^\n]+)*)" statuses "${help}")
as_roff("${CMAKE_MATCH_1}" statuses)
string(APPEND include_text "[=EXAMPLES]\n.nf\n${examples}.fi\n[EXIT STATUS]\n${statuses}\n")
file(WRITE "${OUTPUT}.include" "${include_text}")

# help2man dates the page from SOURCE_DATE_EPOCH (in UTC) when it is set, as reproducible
# builds set it; otherwise it is set here to the last commit's time, or outside a git checkout
# to the time of the sources' top CMakeLists.txt. Month names in English, whatever the locale.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch "")
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP "${SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
set(ENV{LC_ALL} C)

execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 --include "${OUTPUT}.include"
          "--name=load, show, look up and check export mapping files through the proxies"
          --output "${OUTPUT}" "${EXPORTMAP}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()

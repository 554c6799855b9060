# cmake -DMODULE=<module> -DTOOL=<nm | i686-w64-mingw32-objdump> [-DEXPECTED=a,b]
#       -P check_exports.cmake
#
# ELF (TOOL is nm): the defined dynamic symbols are exactly Linkage and
# ImportTable (beside AddressSanitizer's indicators for them). PE (TOOL is objdump): the file is PE32 (pei-i386), its export
# names are exactly Linkage and ImportTable, and every imported DLL is one of
# the system's. EXPECTED, comma-separated, names other exports instead.

cmake_minimum_required(VERSION 3.25)

if(NOT MODULE OR NOT TOOL)
  message(FATAL_ERROR "usage: -DMODULE=<file> -DTOOL=<nm|objdump> -P check_exports.cmake")
endif()
if(NOT EXISTS "${MODULE}")
  message(FATAL_ERROR "${MODULE}: no such file")
endif()

set(expected ImportTable Linkage)
if(DEFINED EXPECTED)
  string(REPLACE "," ";" expected "${EXPECTED}")
  list(SORT expected)
endif()
set(system_dlls kernel32.dll user32.dll gdi32.dll msvcrt.dll dinput.dll dinput8.dll
    advapi32.dll winmm.dll ole32.dll)

get_filename_component(tool_name "${TOOL}" NAME)
if(tool_name MATCHES "objdump")
  execute_process(COMMAND "${TOOL}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} -p ${MODULE} failed")
  endif()
  if(NOT dump MATCHES "file format pei-i386")
    message(FATAL_ERROR "${MODULE}: not a PE32 (pei-i386) file")
  endif()
  # Export names follow the "[Ordinal/Name Pointer] Table" heading.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([\t ]+\\[ *[0-9]+\\][^\n]*\n)*)"
         table "${dump}")
  # Brackets would upset CMake's lists: strip the "[   0] " first.
  string(REGEX REPLACE "[\t ]+\\[ *[0-9]+\\] " "" table "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "[^\n]+" names "${table}")
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import ${imports})
    string(REGEX REPLACE "DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower IN_LIST system_dlls)
      message(FATAL_ERROR "${MODULE}: imports ${dll}, not a system DLL")
    endif()
    list(APPEND seen "${dll}")
  endforeach()
  message(STATUS "imports: ${seen}")
else()
  execute_process(COMMAND "${TOOL}" -D --defined-only "${MODULE}" OUTPUT_VARIABLE dump
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} -D ${MODULE} failed")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${dump}")
  set(names)
  foreach(line ${lines})
    string(REGEX REPLACE "^.* " "" name "${line}")
    # The sanitizers' records for the two (ODR indicators) are theirs.
    if(NOT name MATCHES "^__odr_asan\\.")
      list(APPEND names "${name}")
    endif()
  endforeach()
endif()

list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${MODULE}: exports [${names}], expected exactly [${expected}]")
endif()
message(STATUS "${MODULE}: exports ${names}")

# add_gauge_module(NAME SOURCES src... RC file.rc [LIBRARIES lib...]
#                  [DESCRIPTION text])
#
# Builds a gauge module as the platform loads it: NAME.gau on Win32 (a PE32
# DLL importing only system DLLs), NAME.so on Linux. Either way the module
# exports nothing but Linkage and ImportTable, and carries its bitmaps as
# resources: real ones on Win32; on Linux the compiled resource file sits in
# the ELF section .gauge_resources, which the rig reads. On Win32 every module
# has the same entry point, platform/dllmain_win32.cpp.
#
# The resource script is required: a module without its bitmaps is no module.
# The bitmaps it names are read from it, so the build depends on each of them
# and fails on one that is missing.
#
# A module with a DESCRIPTION is one we ship: on Win32 it carries a version
# resource with the project's version, its description and the copyright
# line of LICENSE.

if(WIN32)
  enable_language(RC)
  file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE GAUGE_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
  string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" GAUGE_HOLDER "${GAUGE_COPYRIGHT}")
  set(GAUGE_PRODUCT "hoverhold gauges")
else()
  find_program(GAUGE_WINDRES NAMES i686-w64-mingw32-windres x86_64-w64-mingw32-windres windres
               REQUIRED)
endif()

# The files that the lines `ID BITMAP "file"` of a resource script name,
# relative to the script's folder.
function(gauge_rc_bitmaps rc_path out)
  get_filename_component(rc_dir ${rc_path} DIRECTORY)
  file(STRINGS ${rc_path} lines REGEX "^[ \t]*[A-Za-z0-9_]+[ \t]+BITMAP[ \t]+\"[^\"]+\"")
  set(bitmaps)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" file "${line}")
    list(APPEND bitmaps ${rc_dir}/${file})
  endforeach()
  # Edit the script and the list is read again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rc_path})
  set(${out} ${bitmaps} PARENT_SCOPE)
endfunction()

function(add_gauge_module name)
  cmake_parse_arguments(arg "" "RC;DESCRIPTION" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT arg_RC)
    message(FATAL_ERROR "gauge module ${name}: no resource script (RC file.rc)")
  endif()
  get_filename_component(rc_path ${arg_RC} ABSOLUTE)
  if(NOT EXISTS ${rc_path})
    message(FATAL_ERROR "gauge module ${name}: resource script ${rc_path} not found")
  endif()
  gauge_rc_bitmaps(${rc_path} rc_inputs)
  if(WIN32)
    set(version_rc)
    if(arg_DESCRIPTION)
      # The four numbers of the binary version: 0.1 is 0,1,0,0.
      set(version_commas)
      foreach(part MAJOR MINOR PATCH TWEAK)
        set(number "${PROJECT_VERSION_${part}}")
        if(number STREQUAL "")
          set(number 0)
        endif()
        list(APPEND version_commas ${number})
      endforeach()
      list(JOIN version_commas "," version_commas)
      set(version_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
      configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${version_rc} @ONLY)
    endif()
    add_library(${name} SHARED ${arg_SOURCES} ${CMAKE_SOURCE_DIR}/platform/dllmain_win32.cpp
                ${rc_path} ${version_rc})
    set_property(SOURCE ${rc_path} APPEND PROPERTY OBJECT_DEPENDS ${rc_inputs})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".gau")
    target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols -Wl,--kill-at)
  else()
    get_filename_component(rc_dir ${rc_path} DIRECTORY)
    set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
    set(asm ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.S)
    add_custom_command(
      OUTPUT ${res}
      COMMAND ${GAUGE_WINDRES} -O res --include-dir ${rc_dir} -i ${rc_path} -o ${res}
      DEPENDS ${rc_path} ${rc_inputs}
      WORKING_DIRECTORY ${rc_dir}
      VERBATIM)
    file(WRITE ${asm}
      "  .section .gauge_resources,\"a\",@progbits\n"
      "  .balign 16\n"
      "  .incbin \"${res}\"\n"
      "  .section .note.GNU-stack,\"\",@progbits\n")
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res})
    add_library(${name} MODULE ${arg_SOURCES} ${asm})
    # Only what the module uses is recorded as needed.
    target_link_options(${name} PRIVATE -Wl,--as-needed)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(NOT GAUGE_SANITIZE AND NOT GAUGE_FUZZ)
      target_link_options(${name} PRIVATE -Wl,-z,defs)
    endif()
  endif()
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${GAUGE_MODULE_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${GAUGE_MODULE_DIR})
  target_link_libraries(${name} PRIVATE gauge_host ${arg_LIBRARIES})
endfunction()

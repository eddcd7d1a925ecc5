# The kernel maps a program's code in blocks around each page a process first
# runs, so the few functions a start runs, spread over the whole program, kept
# most of its code resident. Compiled one section per function, the functions
# listed in startup-functions.txt (scripts/update-startup-functions.sh writes
# it) are linked together ahead of the rest. A name the code no longer has is
# simply not found; a new function lands with the rest until the list is
# written again.
option(ZORVATH_ORDER_STARTUP_CODE "Link the functions a start runs next to each other" ON)

if(ZORVATH_ORDER_STARTUP_CODE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_compile_options(-ffunction-sections)
    set(_functions "${CMAKE_CURRENT_LIST_DIR}/startup-functions.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_functions}")
    file(STRINGS "${_functions}" _names)
    set(_script "SECTIONS\n{\n  .text.zorvath_startup :\n  {\n")
    foreach(_name IN LISTS _names)
        string(APPEND _script "    *(.text.${_name} .text.startup.${_name})\n")
    endforeach()
    string(APPEND _script "  }\n}\nINSERT BEFORE .text;\n")
    # Written only when it changed, so a configure run relinks nothing.
    set(ZORVATH_STARTUP_CODE_SCRIPT "${CMAKE_BINARY_DIR}/startup-code-order.ld")
    file(CONFIGURE OUTPUT "${ZORVATH_STARTUP_CODE_SCRIPT}" CONTENT "${_script}" @ONLY)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:-T,${ZORVATH_STARTUP_CODE_SCRIPT}>")
endif()

# Programs link again when the list changes.
function(zorvath_relink_on_startup_order_change directory)
    if(NOT ZORVATH_STARTUP_CODE_SCRIPT)
        return()
    endif()
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ZORVATH_STARTUP_CODE_SCRIPT}")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        zorvath_relink_on_startup_order_change("${subdirectory}")
    endforeach()
endfunction()

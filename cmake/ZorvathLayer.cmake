# One static library and one QML module per layer or feature folder.
#
#   zorvath_add_layer(core_command URI Zorvath.Core.Command
#                     DEPENDS zorvath_platform Qt6::Network QCoro6::Core)
#
# Sources are the .cpp/.h files below the folder and QML files are the .qml
# files below it, so adding a file needs no CMake edit (re-run configure is
# automatic). The library is `zorvath_<name>`; its QML types register through
# it in everything that links `zorvath_all`.

set_property(GLOBAL PROPERTY ZORVATH_QML_MODULE_URIS "")
set_property(GLOBAL PROPERTY ZORVATH_LAYER_TARGETS "")

function(zorvath_add_layer name)
    cmake_parse_arguments(LAYER "" "URI" "DEPENDS;EXCLUDE" ${ARGN})
    set(target zorvath_${name})

    file(GLOB_RECURSE cpp_files CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    file(GLOB_RECURSE qml_files RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.qml" "${CMAKE_CURRENT_SOURCE_DIR}/*.js")
    foreach(pattern IN LISTS LAYER_EXCLUDE)
        list(FILTER cpp_files EXCLUDE REGEX "${pattern}")
        # QML paths are relative; match them as if rooted so "/Sub/" excludes a sub-layer.
        list(TRANSFORM qml_files PREPEND "/")
        list(FILTER qml_files EXCLUDE REGEX "${pattern}")
        list(TRANSFORM qml_files REPLACE "^/" "")
    endforeach()

    set(header_dirs "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(file IN LISTS cpp_files)
        get_filename_component(dir "${file}" DIRECTORY)
        list(APPEND header_dirs "${dir}")
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)

    if(NOT cpp_files)
        # A layer whose first files have not landed yet still links.
        set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
        file(CONFIGURE OUTPUT "${placeholder}" CONTENT "// No sources in this layer yet.\n")
        set(cpp_files "${placeholder}")
    endif()
    add_library(${target} STATIC ${cpp_files})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" PRIVATE ${header_dirs})
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Qml ${LAYER_DEPENDS})
    zorvath_precompile_headers(${target})
    zorvath_unity_build(${target})

    # The QML modules of the layers this one depends on, so that qmllint and
    # the QML compiler resolve the C++ types its properties hand out. They are
    # dependencies, not imports: an import in the qmldir is added to every
    # file that imports this module, and to theirs in turn, which made Qt
    # resolve the whole layer graph again for each QML file a window loads.
    set(sibling_modules "")
    foreach(dependency IN LISTS LAYER_DEPENDS)
        get_property(dependency_uri GLOBAL PROPERTY "ZORVATH_URI_${dependency}")
        if(dependency_uri)
            list(APPEND sibling_modules "${dependency_uri}")
        endif()
    endforeach()

    string(REPLACE "." "/" uri_path "${LAYER_URI}")
    string(REPLACE "." "" class_stem "${LAYER_URI}")
    set(plugin_class "${class_stem}Plugin")
    qt_add_qml_module(${target}
        URI ${LAYER_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/${uri_path}"
        PLUGIN_TARGET ${target}_plugin
        CLASS_NAME ${plugin_class}
        DEPENDENCIES QtQuick ${sibling_modules}
        QML_FILES ${qml_files})
    # Bytecode only: the C++ compiled from bindings ran no faster in the benches
    # but its pages sat in memory next to code that runs, and Qt 6.4 compiled
    # `!item || !item.visible` into a read of a null item's property.
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")

    set_property(GLOBAL APPEND PROPERTY ZORVATH_QML_MODULE_URIS "${LAYER_URI}")
    set_property(GLOBAL APPEND PROPERTY ZORVATH_LAYER_TARGETS "${target}")
endfunction()

# Writes the one source that keeps every layer's QML type registration, and the
# `zorvath_all` target that the executable and view tests link.
#
# The layers' static plugins are left out: at the first import of a module
# whose plugin is not optional (Qt's Basic style, Templates) the engine reads
# the metadata of every static plugin linked in, and each layer added one.
# Their qmldirs mark the plugins optional, so an import registers the types
# through the function each module's registration names; referenced here, the
# linker keeps it, and the types still register lazily at the first import.
function(zorvath_write_qml_module_registrations)
    get_property(uris GLOBAL PROPERTY ZORVATH_QML_MODULE_URIS)
    get_property(targets GLOBAL PROPERTY ZORVATH_LAYER_TARGETS)
    set(declarations "")
    set(references "")
    foreach(uri IN LISTS uris)
        string(REPLACE "." "_" function "qml_register_types_${uri}")
        string(APPEND declarations "void ${function}();\n")
        string(APPEND references "    &${function},\n")
    endforeach()
    set(content "// Generated: keeps the QML type registration of every layer.\n${declarations}\n"
                "[[gnu::used]] static void (*const zorvathQmlModuleRegistrations[])() = {\n${references}};\n")
    set(output "${CMAKE_BINARY_DIR}/generated/QmlModuleRegistrations.cpp")
    file(CONFIGURE OUTPUT "${output}" CONTENT "${content}")

    add_library(zorvath_all INTERFACE)
    target_sources(zorvath_all INTERFACE "${output}")
    target_link_libraries(zorvath_all INTERFACE ${targets})
endfunction()

# Links every layer's resources into `executable` as one resource tree. Each
# resource Qt compiles is a tree of its own, and every resource look-up (each
# qmldir, QML file and import directory the loader thread probes) searches
# all the trees a program registered, about seventy of them the layers'. The
# layers keep their own trees for every other program that links them.
function(zorvath_link_layer_resources_as_one_tree executable)
    get_property(targets GLOBAL PROPERTY ZORVATH_LAYER_TARGETS)
    set(own_trees "$<NOT:$<BOOL:$<TARGET_PROPERTY:ZORVATH_ONE_RESOURCE_TREE>>>")
    set(inputs "")
    set(resource_targets "")
    foreach(target IN LISTS targets)
        get_target_property(count ${target} _qt_generated_resource_target_count)
        if(NOT count)
            continue()
        endif()
        foreach(index RANGE 1 ${count})
            set(resource ${target}_resources_${index})
            get_target_property(name ${resource} _qt_resource_name)
            get_target_property(directory ${resource} BINARY_DIR)
            list(APPEND inputs "${directory}/.rcc/${name}.qrc")
            list(APPEND resource_targets ${resource})
        endforeach()
        # Qt links each tree's objects into the program under conditions that
        # end in an always-true one (in its sources, link options or link
        # libraries, whichever this CMake uses); that one becomes "this
        # program keeps the layers' own trees".
        set(qt_condition "$<BOOL:TRUE>>:$<TARGET_OBJECTS:$<TARGET_NAME:${target}_resources_")
        set(conditioned FALSE)
        foreach(property IN ITEMS INTERFACE_SOURCES INTERFACE_LINK_OPTIONS INTERFACE_LINK_LIBRARIES)
            get_target_property(entries ${target} ${property})
            string(FIND "${entries}" "${qt_condition}" found)
            if(found EQUAL -1)
                continue()
            endif()
            string(REPLACE "${qt_condition}" "${own_trees}>:$<TARGET_OBJECTS:$<TARGET_NAME:${target}_resources_"
                           entries "${entries}")
            set_property(TARGET ${target} PROPERTY ${property} "${entries}")
            set(conditioned TRUE)
        endforeach()
        # A Qt that links its resources some other way would link each tree twice.
        if(NOT conditioned)
            message(FATAL_ERROR "The resources of ${target} are not linked as this Qt was known to link them")
        endif()
    endforeach()

    set(output "${CMAKE_BINARY_DIR}/generated/qrc_zorvath_layers.cpp")
    add_custom_command(OUTPUT "${output}"
        COMMAND Qt6::rcc --name zorvath_layers --output "${output}" --depfile "${output}.d" ${inputs}
        DEPENDS ${inputs} Qt6::rcc
        DEPFILE "${output}.d"
        COMMENT "Compiling the layers' resources into one tree"
        VERBATIM)
    # Compiled beside the rule that writes it (a rule's output is seen only in its own folder).
    add_library(zorvath_layer_resources OBJECT "${output}")
    set_target_properties(zorvath_layer_resources PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # The trees list files the build makes (translations, qmldirs, bundles):
    # each layer's own tree is built first, which makes them.
    add_dependencies(zorvath_layer_resources ${resource_targets})
    target_link_libraries(zorvath_layer_resources PRIVATE Qt6::Core)
    target_sources(${executable} PRIVATE "$<TARGET_OBJECTS:zorvath_layer_resources>")
    set_property(TARGET ${executable} PROPERTY ZORVATH_ONE_RESOURCE_TREE ON)
endfunction()

# Every dependency of the stack is found here, up front. A missing one stops
# configuration and names the Debian package that provides it.

function(zorvath_missing what debian_package)
    message(FATAL_ERROR "${what} was not found. Install it with: apt-get install ${debian_package}")
endfunction()

set(_zorvath_qt_components
    "Core:qt6-base-dev"
    "Gui:qt6-base-dev"
    "Widgets:qt6-base-dev"
    "Network:qt6-base-dev"
    "DBus:qt6-base-dev"
    "Concurrent:qt6-base-dev"
    "Test:qt6-base-dev"
    "Qml:qt6-declarative-dev"
    "Quick:qt6-declarative-dev"
    "QuickControls2:qt6-declarative-dev"
    "QuickTest:qt6-declarative-dev"
    "WebSockets:qt6-websockets-dev"
    "Svg:qt6-svg-dev"
    "WebEngineQuick:qt6-webengine-dev"
    "Multimedia:qt6-multimedia-dev")

find_package(Qt6 6.4 QUIET COMPONENTS Core)
if(NOT Qt6_FOUND)
    zorvath_missing("Qt 6" "qt6-base-dev")
endif()
foreach(entry IN LISTS _zorvath_qt_components)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 component)
    list(GET parts 1 package)
    find_package(Qt6${component} QUIET)
    if(NOT Qt6${component}_FOUND)
        zorvath_missing("Qt 6 ${component}" "${package}")
    endif()
endforeach()

# lrelease compiles the translation catalogues; its CMake package alone is not
# enough, because that package fails hard when the tool itself is absent.
if(NOT EXISTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/lrelease")
    zorvath_missing("Qt 6 lrelease" "qt6-l10n-tools")
endif()
find_package(Qt6LinguistTools QUIET)
if(NOT Qt6LinguistTools_FOUND)
    zorvath_missing("Qt 6 LinguistTools" "qt6-tools-dev")
endif()

# Optional until the features that need them land.
foreach(component Pdf)
    find_package(Qt6${component} QUIET)
endforeach()

find_package(QCoro6 QUIET COMPONENTS Core Network WebSockets Qml)
if(NOT QCoro6_FOUND)
    zorvath_missing("QCoro for Qt 6" "qcoro-qt6-dev")
endif()

find_package(OpenSSL 3 QUIET)
if(NOT OpenSSL_FOUND)
    zorvath_missing("OpenSSL 3" "libssl-dev")
endif()

find_package(Qt6Keychain QUIET)
if(NOT Qt6Keychain_FOUND)
    zorvath_missing("QtKeychain for Qt 6" "qtkeychain-qt6-dev")
endif()

find_package(simdjson QUIET)
if(NOT simdjson_FOUND)
    zorvath_missing("simdjson" "libsimdjson-dev")
endif()

find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
    zorvath_missing("pkg-config" "pkg-config")
endif()
pkg_check_modules(CMARK_GFM QUIET IMPORTED_TARGET libcmark-gfm)
if(NOT CMARK_GFM_FOUND OR NOT EXISTS "/usr/include/cmark-gfm-core-extensions.h")
    zorvath_missing("cmark-gfm with extensions" "libcmark-gfm-dev libcmark-gfm-extensions-dev")
endif()
if(NOT EXISTS "/usr/share/javascript/katex/katex.min.js" OR NOT EXISTS "/usr/share/javascript/katex/contrib/auto-render.js")
    zorvath_missing("KaTeX" "libjs-katex")
endif()
pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
if(NOT VTERM_FOUND)
    zorvath_missing("libvterm" "libvterm-dev")
endif()

# The run-time name (soname) of a system library the app loads at its first
# use instead of linking it, in `variable`.
function(zorvath_library_soname variable library)
    find_library(library_path NAMES ${library} NO_CACHE REQUIRED)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${library_path}" OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    if(NOT headers MATCHES "SONAME +([^\n]+)")
        message(FATAL_ERROR "${library_path} names no soname")
    endif()
    set(soname "${CMAKE_MATCH_1}")
    set(${variable} "${soname}" PARENT_SCOPE)
    # The package's dependencies are read from what the program links, which
    # no longer names this library: the Debian package that holds it is added
    # to them by hand.
    find_program(DPKG_QUERY dpkg-query)
    if(DPKG_QUERY)
        get_filename_component(library_folder "${library_path}" DIRECTORY)
        execute_process(COMMAND "${DPKG_QUERY}" -S "${library_folder}/${soname}" OUTPUT_VARIABLE owner
                        RESULT_VARIABLE owner_result ERROR_QUIET)
        if(owner_result EQUAL 0 AND owner MATCHES "^([^:]+):")
            set_property(GLOBAL APPEND PROPERTY ZORVATH_FIRST_USE_PACKAGES "${CMAKE_MATCH_1}")
        endif()
    endif()
endfunction()

qt_standard_project_setup()

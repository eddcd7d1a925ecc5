# The program's layout, the same in the build tree and under an install prefix
# where the two differ only in where resources and libraries lie (see
# src/Platform/ProgramFolders.h):
#   bin/zorvath
#   lib/zorvath/libzorvath_{webengine,multimedia,crypto}.so   (build: bin/)
#   share/zorvath/…  the bundled resources                    (build: bin/resources/)
#   libexec/zorvath/launchctl/  the stand-in service manager
#   share/applications, share/metainfo, share/icons/hicolor   the desktop entry
# `cmake --install <build> --prefix P` lays it out under P; CPack packs it.

include(GNUInstallDirs)

# The stand-in service manager, where the program puts it on PATH.
set(launchctl_files launchctl launchctl.mjs plist.mjs)
set(launchctl_build_dir "${CMAKE_BINARY_DIR}/libexec/zorvath/launchctl")
set(launchctl_copies "")
foreach(file IN LISTS launchctl_files)
    add_custom_command(OUTPUT "${launchctl_build_dir}/${file}"
        COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/tools/launchctl/${file}" "${launchctl_build_dir}/${file}"
        DEPENDS "${PROJECT_SOURCE_DIR}/tools/launchctl/${file}"
        VERBATIM)
    list(APPEND launchctl_copies "${launchctl_build_dir}/${file}")
endforeach()
add_custom_target(zorvath_launchctl ALL DEPENDS ${launchctl_copies})
add_dependencies(zorvath_core_command zorvath_launchctl)

# Icons: the logo as the scalable icon and drawn at the usual sizes.
find_program(ZORVATH_RSVG_CONVERT rsvg-convert REQUIRED)
set(logo "${PROJECT_SOURCE_DIR}/resources/Images/Logo1.svg")
set(icon_dir "${CMAKE_BINARY_DIR}/icons/hicolor")
set(icons "")
foreach(size IN ITEMS 16 22 24 32 48 64 128 256 512)
    set(icon "${icon_dir}/${size}x${size}/apps/${ZORVATH_APP_ID}.png")
    add_custom_command(OUTPUT "${icon}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${icon_dir}/${size}x${size}/apps"
        COMMAND "${ZORVATH_RSVG_CONVERT}" --width ${size} --height ${size} --keep-aspect-ratio --output "${icon}" "${logo}"
        DEPENDS "${logo}"
        VERBATIM)
    list(APPEND icons "${icon}")
endforeach()
add_custom_target(zorvath_icons ALL DEPENDS ${icons})

# The desktop entry and the AppStream metainfo, named by the application id.
set(desktop_entry "${CMAKE_BINARY_DIR}/desktop/${ZORVATH_APP_ID}.desktop")
set(metainfo "${CMAKE_BINARY_DIR}/desktop/${ZORVATH_APP_ID}.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/resources/Desktop/zorvath.desktop.in" "${desktop_entry}" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/resources/Desktop/zorvath.metainfo.xml.in" "${metainfo}" @ONLY)

# They link only the system's libraries, and the modules are opened by their
# paths: no run path, built or installed. The build's copy of Qt's install
# path was padded with empty entries, which look in the folder the program
# starts in.
set_target_properties(zorvath zorvath_webengine zorvath_multimedia zorvath_crypto zorvath_websocket
                      PROPERTIES INSTALL_RPATH "" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS zorvath RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS zorvath_webengine zorvath_multimedia zorvath_crypto zorvath_websocket LIBRARY DESTINATION lib/zorvath)
install(DIRECTORY "${ZORVATH_RUNTIME_DIR}/resources/" DESTINATION share/zorvath USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${PROJECT_SOURCE_DIR}/tools/launchctl/launchctl" DESTINATION libexec/zorvath/launchctl)
install(FILES "${PROJECT_SOURCE_DIR}/tools/launchctl/launchctl.mjs" "${PROJECT_SOURCE_DIR}/tools/launchctl/plist.mjs"
        DESTINATION libexec/zorvath/launchctl)
install(FILES "${desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${logo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${ZORVATH_APP_ID}.svg")
install(DIRECTORY "${icon_dir}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

# A Debian package of the same layout under /usr: `cpack -G DEB` in the build
# folder. The libraries the program and its modules link come from
# dpkg-shlibdeps; the QML modules, plugins and tools it loads or runs at run
# time are named here.
set(CPACK_PACKAGE_NAME zorvath)
set(CPACK_PACKAGE_VENDOR Quorvex)
set(CPACK_PACKAGE_CONTACT "Quorvex <zorvath@quorvex.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Install, run and manage a local AI agent runtime")
set(CPACK_PACKAGE_DESCRIPTION "Zorvath installs the Orvane core, a local AI agent runtime, runs its gateway on this computer and gives its user one window over it.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program carries its debug information in the build folder only.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qt-labs-qmlmodels, qml6-module-qtqml-workerscript, \
qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, \
qml6-module-qtquick-window, qml6-module-qtquick-shapes, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, \
qml6-module-qtmultimedia, qml6-module-qtcore, qml6-module-qtwebsockets, qml6-module-qtwebengine, qml6-module-qtquick-pdf, \
libqt6svg6, qt6-image-formats-plugins, tar, git, procps, lsof")
# The system libraries the program loads at first use instead of linking.
get_property(first_use_packages GLOBAL PROPERTY ZORVATH_FIRST_USE_PACKAGES)
foreach(package IN LISTS first_use_packages)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, dbus-user-session, fonts-noto-cjk, fonts-noto-color-emoji")
include(CPack)

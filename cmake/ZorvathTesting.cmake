# zorvath_add_test(tst_name SOURCES a.cpp LIBS zorvath_platform LABELS unit [TIMEOUT s])
#
# Adds a QtTest executable linked with the shared fixture. Every test runs
# offscreen with HOME pointed inside the build tree; fixtures then give each
# test its own temporary home folder.

set(ZORVATH_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")

function(zorvath_test_environment test_name)
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QT_MEDIA_BACKEND=ffmpeg;HOME=${ZORVATH_TEST_HOME};XDG_CONFIG_HOME=${ZORVATH_TEST_HOME}/.config;XDG_DATA_HOME=${ZORVATH_TEST_HOME}/.local/share;XDG_CACHE_HOME=${ZORVATH_TEST_HOME}/.cache;ZORVATH_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZORVATH_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

function(zorvath_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    # Sanitized code runs several times slower.
    if(ZORVATH_SANITIZE)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zorvath_testsupport Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
    zorvath_test_environment(${name})
endfunction()

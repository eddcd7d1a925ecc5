# The Ed25519 key pair that signs app update archives, made once per build
# folder by the hosted stand-in's script. The public half is built into the
# app as :/zorvath/update/update-public-key.bin; the private half stays in
# the build folder, for the stand-in service that signs the archives it serves.
set(ZORVATH_UPDATE_KEY_DIR "${CMAKE_BINARY_DIR}/update-signing")

function(zorvath_add_update_public_key target)
    set(public_key "${ZORVATH_UPDATE_KEY_DIR}/update-public-key.bin")
    if(NOT EXISTS "${public_key}")
        find_program(ZORVATH_NODE node REQUIRED)
        execute_process(
            COMMAND "${ZORVATH_NODE}" "${PROJECT_SOURCE_DIR}/tools/hosted-service/make-update-key.mjs" "${ZORVATH_UPDATE_KEY_DIR}"
            RESULT_VARIABLE key_result)
        if(NOT key_result EQUAL 0 OR NOT EXISTS "${public_key}")
            message(FATAL_ERROR "Could not make the update signing key in ${ZORVATH_UPDATE_KEY_DIR}")
        endif()
    endif()
    qt_add_resources(${target} "update_public_key"
        PREFIX "/zorvath/update"
        BASE "${ZORVATH_UPDATE_KEY_DIR}"
        FILES "${public_key}")
endfunction()

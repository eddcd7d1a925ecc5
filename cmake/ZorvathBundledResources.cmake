# Resources the app ships beside its executable, made by the build:
#   node-v<ver>-linux-<arch>.tar.gz  the Node.js runtime, in the layout of an
#                                    official archive, from the npm packages
#                                    node-linux-<arch> and a pinned npm
#   SHASUMS256.txt                   its digest
#   orvane-bundle.tar.gz             the core packed from tools/orvane-core,
#                                    members relative to an npm prefix
#   orvane-core-version.json         the core's manifest
# and the header BundledNodeArchive.h with the Node version and the digest.
#
# Tests also get a second core bundle whose package.json says 2026.6.10 (the
# only running core the upgrade swaps automatically), in
# <build>/test-resources/orvane-bundle-2026.6.10.tar.gz.
#
# Packed npm packages and the assembled archive are cached outside the build
# folder (ZORVATH_BUILD_CACHE_DIR) so rebuilds do not fetch them again. When a
# package cannot be fetched the resource is skipped with a message and the
# app reports it missing at run time; the build goes on, and the next build
# tries again because a missing resource is a missing output of the step.
#
# Included from src/Core/Install/CMakeLists.txt; the same file runs in script
# mode (cmake -P) as the build step.

set(ZORVATH_BUNDLED_NODE_VERSION "24.18.0")
set(ZORVATH_BUNDLED_NPM_VERSION "10.9.4")
set(ZORVATH_OLD_CORE_VERSION "2026.6.10")

if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(ZORVATH_BUILD_CACHE_DIR "$ENV{HOME}/.cache/zorvath-build" CACHE PATH
        "Cache of npm packages and assembled archives that survives rebuilds")
    set(ZORVATH_BUNDLED_RESOURCES_DIR "${ZORVATH_RUNTIME_DIR}/resources")

    string(TOLOWER "${CMAKE_HOST_SYSTEM_PROCESSOR}" host_processor)
    if(host_processor MATCHES "^(aarch64|arm64)$")
        set(node_arch arm64)
    else()
        set(node_arch x64)
    endif()

    set(generated_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
    set(header "${generated_dir}/Core/Install/BundledNodeArchive.h")
    file(GLOB_RECURSE core_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/tools/orvane-core/*.mjs"
        "${PROJECT_SOURCE_DIR}/tools/orvane-core/*.js"
        "${PROJECT_SOURCE_DIR}/tools/orvane-core/*.json")
    list(FILTER core_sources EXCLUDE REGEX "/(node_modules|test)/")

    set(resource_files
        "${ZORVATH_BUNDLED_RESOURCES_DIR}/node-v${ZORVATH_BUNDLED_NODE_VERSION}-linux-${node_arch}.tar.gz"
        "${ZORVATH_BUNDLED_RESOURCES_DIR}/SHASUMS256.txt"
        "${ZORVATH_BUNDLED_RESOURCES_DIR}/orvane-bundle.tar.gz"
        "${ZORVATH_BUNDLED_RESOURCES_DIR}/orvane-core-version.json"
        "${CMAKE_BINARY_DIR}/test-resources/orvane-bundle-${ZORVATH_OLD_CORE_VERSION}.tar.gz")

    add_custom_command(
        OUTPUT "${header}" ${resource_files}
        COMMAND "${CMAKE_COMMAND}"
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/bundled-resources
            -DCACHE_DIR=${ZORVATH_BUILD_CACHE_DIR}
            -DRESOURCES_DIR=${ZORVATH_BUNDLED_RESOURCES_DIR}
            -DTEST_RESOURCES_DIR=${CMAKE_BINARY_DIR}/test-resources
            -DHEADER=${header}
            -DNODE_ARCH=${node_arch}
            -P "${PROJECT_SOURCE_DIR}/cmake/ZorvathBundledResources.cmake"
        DEPENDS "${PROJECT_SOURCE_DIR}/cmake/ZorvathBundledResources.cmake" ${core_sources}
        COMMENT "Assembling the bundled Node.js archive, core bundle and manifest"
        VERBATIM)
    add_custom_target(zorvath_bundled_resources ALL DEPENDS "${header}" ${resource_files})
    add_dependencies(zorvath_core_install zorvath_bundled_resources)
    target_include_directories(zorvath_core_install PUBLIC "${generated_dir}")
    return()
endif()

# ---- Script mode ---------------------------------------------------------------------------

set(node_version "v${ZORVATH_BUNDLED_NODE_VERSION}")
set(archive_stem "node-${node_version}-linux-${NODE_ARCH}")
set(npm_cache "${CACHE_DIR}/npm")
file(MAKE_DIRECTORY "${npm_cache}" "${RESOURCES_DIR}" "${WORK_DIR}")

find_program(NPM npm)
find_program(TAR tar REQUIRED)

function(fetch_npm_package spec tgz_name out_var)
    set(${out_var} "" PARENT_SCOPE)
    if(EXISTS "${npm_cache}/${tgz_name}")
        set(${out_var} "${npm_cache}/${tgz_name}" PARENT_SCOPE)
        return()
    endif()
    if(NOT NPM)
        message(WARNING "Bundled resources: npm not found, cannot fetch ${spec}")
        return()
    endif()
    execute_process(COMMAND "${NPM}" pack "${spec}" --silent --pack-destination "${npm_cache}"
        WORKING_DIRECTORY "${npm_cache}" RESULT_VARIABLE rc TIMEOUT 600 OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${npm_cache}/${tgz_name}")
        message(WARNING "Bundled resources: fetching ${spec} failed (${rc}): ${err}")
        return()
    endif()
    set(${out_var} "${npm_cache}/${tgz_name}" PARENT_SCOPE)
endfunction()

# Deterministic archive: fixed owner, order and times.
function(pack_tar archive directory)
    execute_process(
        COMMAND "${TAR}" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -czf "${archive}" -C "${directory}" ${ARGN}
        RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        file(REMOVE "${archive}")
        message(WARNING "Bundled resources: packing ${archive} failed: ${err}")
    endif()
endfunction()

function(assemble_node_archive cached_archive)
    fetch_npm_package("node-linux-${NODE_ARCH}@${ZORVATH_BUNDLED_NODE_VERSION}"
                      "node-linux-${NODE_ARCH}-${ZORVATH_BUNDLED_NODE_VERSION}.tgz" node_tgz)
    fetch_npm_package("npm@${ZORVATH_BUNDLED_NPM_VERSION}" "npm-${ZORVATH_BUNDLED_NPM_VERSION}.tgz" npm_tgz)
    if(NOT node_tgz OR NOT npm_tgz)
        return()
    endif()
    set(stage "${WORK_DIR}/node-assembly")
    set(top "${stage}/${archive_stem}")
    file(REMOVE_RECURSE "${stage}")
    file(MAKE_DIRECTORY "${stage}/node-package" "${stage}/npm-package" "${top}/bin" "${top}/lib/node_modules")
    execute_process(COMMAND "${TAR}" -xzf "${node_tgz}" -C "${stage}/node-package" package/bin/node package/LICENSE RESULT_VARIABLE rc1)
    execute_process(COMMAND "${TAR}" -xzf "${npm_tgz}" -C "${stage}/npm-package" RESULT_VARIABLE rc2)
    if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT EXISTS "${stage}/node-package/package/bin/node")
        message(WARNING "Bundled resources: unpacking the npm packages failed")
        return()
    endif()
    file(RENAME "${stage}/node-package/package/bin/node" "${top}/bin/node")
    file(RENAME "${stage}/node-package/package/LICENSE" "${top}/LICENSE")
    file(RENAME "${stage}/npm-package/package" "${top}/lib/node_modules/npm")
    file(CHMOD "${top}/bin/node" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(CREATE_LINK "../lib/node_modules/npm/bin/npm-cli.js" "${top}/bin/npm" SYMBOLIC)
    file(CREATE_LINK "../lib/node_modules/npm/bin/npx-cli.js" "${top}/bin/npx" SYMBOLIC)
    pack_tar("${cached_archive}.partial" "${stage}" "${archive_stem}")
    if(EXISTS "${cached_archive}.partial")
        file(RENAME "${cached_archive}.partial" "${cached_archive}")
    endif()
    file(REMOVE_RECURSE "${stage}")
endfunction()

# 1. The Node.js archive.
set(node_archive_name "${archive_stem}.tar.gz")
set(cached_node_archive "${CACHE_DIR}/${node_archive_name}")
if(NOT EXISTS "${cached_node_archive}")
    assemble_node_archive("${cached_node_archive}")
endif()
set(node_sha256 "")
if(EXISTS "${cached_node_archive}")
    file(SHA256 "${cached_node_archive}" node_sha256)
    file(COPY_FILE "${cached_node_archive}" "${RESOURCES_DIR}/${node_archive_name}" ONLY_IF_DIFFERENT)
    file(WRITE "${RESOURCES_DIR}/SHASUMS256.txt" "${node_sha256}  ${node_archive_name}\n")
else()
    file(REMOVE "${RESOURCES_DIR}/${node_archive_name}" "${RESOURCES_DIR}/SHASUMS256.txt")
    message(WARNING "Bundled resources: ${node_archive_name} skipped; the app will report the bundled Node.js archive missing")
endif()

# 2. The core bundle, laid out as an npm global prefix; `version_override`
# rewrites the version in its package.json first (empty: as in the source).
function(pack_core_bundle archive version_override)
    set(core_source "${SOURCE_DIR}/tools/orvane-core")
    set(core_stage "${WORK_DIR}/core")
    file(REMOVE_RECURSE "${core_stage}")
    file(REMOVE "${archive}")
    if(NOT EXISTS "${core_source}/package.json" OR NOT NPM)
        return()
    endif()
    file(COPY "${core_source}/" DESTINATION "${core_stage}/source" PATTERN "test" EXCLUDE)
    if(version_override)
        file(READ "${core_stage}/source/package.json" package_json)
        string(JSON package_json SET "${package_json}" version "\"${version_override}\"")
        file(WRITE "${core_stage}/source/package.json" "${package_json}\n")
    endif()
    if(NOT EXISTS "${core_stage}/source/node_modules/ws")
        execute_process(COMMAND "${NPM}" ci --omit=dev --no-audit --no-fund --silent
            WORKING_DIRECTORY "${core_stage}/source" RESULT_VARIABLE rc TIMEOUT 600 OUTPUT_QUIET ERROR_QUIET)
    endif()
    execute_process(COMMAND "${NPM}" pack --silent --pack-destination "${core_stage}"
        WORKING_DIRECTORY "${core_stage}/source" OUTPUT_VARIABLE packed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc_pack)
    if(rc_pack EQUAL 0)
        execute_process(COMMAND "${NPM}" install -g --offline --no-audit --no-fund --silent
            --prefix "${core_stage}/prefix" "${core_stage}/${packed}"
            RESULT_VARIABLE rc_install TIMEOUT 300 OUTPUT_QUIET ERROR_VARIABLE err)
    endif()
    if(rc_pack EQUAL 0 AND rc_install EQUAL 0 AND EXISTS "${core_stage}/prefix/lib/node_modules/orvane/orvane.mjs")
        set(members lib/node_modules/orvane)
        if(EXISTS "${core_stage}/prefix/bin/skills")
            list(APPEND members bin/skills)
        endif()
        get_filename_component(archive_dir "${archive}" DIRECTORY)
        file(MAKE_DIRECTORY "${archive_dir}")
        pack_tar("${archive}" "${core_stage}/prefix" ${members})
    else()
        message(WARNING "Bundled resources: packing the core failed: ${err}")
    endif()
    file(REMOVE_RECURSE "${core_stage}")
endfunction()

set(core_version "")
pack_core_bundle("${RESOURCES_DIR}/orvane-bundle.tar.gz" "")
if(EXISTS "${RESOURCES_DIR}/orvane-bundle.tar.gz")
    file(READ "${SOURCE_DIR}/tools/orvane-core/package.json" package_json)
    string(JSON core_version GET "${package_json}" version)
endif()
if(TEST_RESOURCES_DIR)
    pack_core_bundle("${TEST_RESOURCES_DIR}/orvane-bundle-${ZORVATH_OLD_CORE_VERSION}.tar.gz" "${ZORVATH_OLD_CORE_VERSION}")
endif()

# 3. Its manifest.
if(core_version)
    file(WRITE "${RESOURCES_DIR}/orvane-core-version.json"
"{
    \"bundleName\": \"orvane-bundle.tar.gz\",
    \"minimumAppVersion\": \"1.0.0\",
    \"minimumNodeVersion\": \"22.0.0\",
    \"orvaneVersion\": \"${core_version}\",
    \"releaseNotes\": \"Stand-in core for development and tests.\",
    \"supportedNodeRanges\": \">=22.0.0\",
    \"version\": 1
}
")
else()
    file(REMOVE "${RESOURCES_DIR}/orvane-bundle.tar.gz" "${RESOURCES_DIR}/orvane-core-version.json")
    message(WARNING "Bundled resources: core bundle skipped; the app will report it missing")
endif()

# 4. The header with what the app needs to know about the archive.
set(sha_x64 "")
set(sha_arm64 "")
set(sha_${NODE_ARCH} "${node_sha256}")
file(CONFIGURE OUTPUT "${HEADER}" CONTENT "// Generated by the build: facts about the bundled Node.js archive.
#pragma once
#define ZORVATH_BUNDLED_NODE_VERSION \"${node_version}\"
#define ZORVATH_BUNDLED_NODE_SHA256_X64 \"${sha_x64}\"
#define ZORVATH_BUNDLED_NODE_SHA256_ARM64 \"${sha_arm64}\"
")

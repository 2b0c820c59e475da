# Settings shared by every target of ours.
function(qorfx_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Where shipped modules' thumbnail tables come from: empty to render them in this build (Linux), or
# the thumbnails folder of a Linux build whose tables this build takes when it has them (the Windows
# build, which cannot run its own renderer while it builds; the sanitizer and fuzz builds, so that
# every build carries the same pictures).
set(QORFX_THUMBNAILS_FROM "" CACHE PATH "Folder of a Linux build's thumbnail tables to use instead of rendering them")

# A module's export table: exactly the names of the Windows .def file DEF, or of the Linux version
# script MAP; every symbol resolved at link time.
function(qorfx_module_exports target map def)
    if(WIN32)
        target_sources(${target} PRIVATE "${def}")
    else()
        target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
        # Under the fuzzer the sanitizer runtime comes from the executable that loads the module.
        if(NOT QORFX_FUZZ)
            target_link_options(${target} PRIVATE "LINKER:--no-undefined")
        endif()
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
    endif()
endfunction()

function(qorfx_module_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    qorfx_target_defaults(${target})
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_libraries(${target} PRIVATE qorfx_plugin ${ARG_LIBRARIES})
    qorfx_module_exports(${target} "${PROJECT_SOURCE_DIR}/plugin/exports.map"
        "${PROJECT_SOURCE_DIR}/cmake/plugin-exports.def")
endfunction()

# An FFGL plug-in module: the host adapter, the given descriptor sources and effect libraries.
# Exports exactly plugMain and SetLogCallback. With THUMBNAIL (qorfx-render arguments) the module
# carries a thumbnail that the build renders with the module itself (cmake/MakeThumbnail.cmake):
# first the module is linked without one, qorfx-render runs it, and the table of the picture is
# linked into the module. MEDIA names a picture or clip of scripts/fetch-media.sh to put first in
# the arguments, STANDIN the arguments to use when it cannot be fetched, CROP an ffmpeg crop.
function(qorfx_add_plugin_module target)
    cmake_parse_arguments(ARG "" "MEDIA;CROP" "SOURCES;LIBRARIES;THUMBNAIL;STANDIN" ${ARGN})
    qorfx_module_library(${target} SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
    if(NOT ARG_THUMBNAIL)
        return()
    endif()
    set(table "${QORFX_THUMBNAILS_FROM}/${target}Thumbnail.cpp")
    if(QORFX_THUMBNAILS_FROM AND EXISTS "${table}")
        target_sources(${target} PRIVATE "${table}")
        # The picture's bytes beside the table, for the tests.
        set_target_properties(${target} PROPERTIES QORFX_THUMBNAIL_RGBA "${QORFX_THUMBNAILS_FROM}/${target}.rgba")
        return()
    elseif(WIN32)
        message(FATAL_ERROR "${target}: no thumbnail table at '${table}'; the Windows build takes them from the "
            "Linux build (the default preset), which must be built first")
    elseif(QORFX_FUZZ)
        return() # without a Linux build's tables the fuzzers' modules answer without a thumbnail
    endif()

    qorfx_module_library(${target}_unthumbed SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
    set_target_properties(${target}_unthumbed PROPERTIES EXCLUDE_FROM_ALL ON)
    find_program(QORFX_FFMPEG ffmpeg REQUIRED)
    set(table "${CMAKE_BINARY_DIR}/thumbnails/${target}Thumbnail.cpp")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/thumbnails")
    add_custom_command(OUTPUT "${table}"
        BYPRODUCTS "${CMAKE_BINARY_DIR}/thumbnails/${target}.rgba" "${CMAKE_BINARY_DIR}/thumbnails/${target}-render.png"
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DRENDER=$<TARGET_FILE:qorfx-render> -DMODULE=$<TARGET_FILE:${target}_unthumbed>
            -DNAME=${target} -DOUT=${table} -DFFMPEG=${QORFX_FFMPEG} "-DARGS=${ARG_THUMBNAIL}" "-DCROP=${ARG_CROP}"
            -DMEDIA=${ARG_MEDIA} -DMEDIA_DIR=${QORFX_MEDIA_DIR} -DFETCH=${PROJECT_SOURCE_DIR}/scripts/fetch-media.sh
            "-DSTANDIN_ARGS=${ARG_STANDIN}" -P ${PROJECT_SOURCE_DIR}/cmake/MakeThumbnail.cmake
        DEPENDS qorfx-render ${target}_unthumbed ${PROJECT_SOURCE_DIR}/cmake/MakeThumbnail.cmake
        COMMENT "Rendering the thumbnail of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE "${table}")
    set_target_properties(${target} PROPERTIES QORFX_THUMBNAIL_RGBA "${CMAKE_BINARY_DIR}/thumbnails/${target}.rgba")
endfunction()

# Settings shared by every target of ours.
function(qorfx_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# An FFGL plug-in module: the host adapter, the given descriptor sources and effect libraries.
# Exports exactly plugMain and SetLogCallback.
function(qorfx_add_plugin_module target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    qorfx_target_defaults(${target})
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_libraries(${target} PRIVATE qorfx_plugin ${ARG_LIBRARIES})
    if(WIN32)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/plugin-exports.def")
    else()
        target_link_options(${target} PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/plugin/exports.map")
        # Under the fuzzer the sanitizer runtime comes from the executable that loads the module.
        if(NOT QORFX_FUZZ)
            target_link_options(${target} PRIVATE "LINKER:--no-undefined")
        endif()
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/plugin/exports.map")
    endif()
endfunction()

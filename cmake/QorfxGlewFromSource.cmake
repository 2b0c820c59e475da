# GLEW for Windows: Debian's GLEW 2.2 source (fetched by scripts/setup.sh) compiled into a static
# library, so that the module carries its own loader and needs no glew32.dll.
set(QORFX_GLEW_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/deps/glew"
    CACHE PATH "GLEW 2.2 source tree (src/glew.c, include/GL/glew.h)")
if(NOT EXISTS "${QORFX_GLEW_SOURCE_DIR}/src/glew.c" OR NOT EXISTS "${QORFX_GLEW_SOURCE_DIR}/include/GL/glew.h")
    message(FATAL_ERROR "no GLEW source in '${QORFX_GLEW_SOURCE_DIR}': run scripts/setup.sh, which fetches "
                        "Debian's GLEW source package there, or set QORFX_GLEW_SOURCE_DIR")
endif()
file(STRINGS "${QORFX_GLEW_SOURCE_DIR}/config/version" glewVersion REGEX "^GLEW_(MAJOR|MINOR) = ")
if(NOT glewVersion STREQUAL "GLEW_MAJOR = 2;GLEW_MINOR = 2")
    message(FATAL_ERROR "'${QORFX_GLEW_SOURCE_DIR}' is not GLEW 2.2")
endif()

enable_language(C)
add_library(qorfx_glew STATIC "${QORFX_GLEW_SOURCE_DIR}/src/glew.c")
# GLEW's own code, not ours: its warnings are not ours to fix.
target_compile_options(qorfx_glew PRIVATE -w)
target_compile_definitions(qorfx_glew PUBLIC GLEW_STATIC GLEW_NO_GLU)
target_include_directories(qorfx_glew SYSTEM PUBLIC "${QORFX_GLEW_SOURCE_DIR}/include")
target_link_libraries(qorfx_glew PUBLIC opengl32)
add_library(GLEW::GLEW ALIAS qorfx_glew)

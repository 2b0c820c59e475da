# Fails unless the module's dynamic symbol table defines exactly plugMain and SetLogCallback.
# Usage: cmake -DNM=<nm> -DMODULE=<module> -P CheckExports.cmake
execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}"
    OUTPUT_VARIABLE symbols ERROR_VARIABLE failure RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the symbols of '${MODULE}': ${failure}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL "SetLogCallback;plugMain")
    message(FATAL_ERROR "'${MODULE}' exports [${names}], expected exactly [SetLogCallback;plugMain]")
endif()
message(STATUS "'${MODULE}' exports exactly plugMain and SetLogCallback")

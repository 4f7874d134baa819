# The areas' build order, checked on the #include lines of every file under src/: an area
# includes only itself and the areas before it, so the base uses no other area and nothing
# uses the program. The window areas stand side by side at one place in the order.
#
#   cmake -DSRC_DIR=<src folder> -P area_order.cmake  (the CTest test area_order)
cmake_minimum_required(VERSION 3.25)

set(order base platform assets character animations audio overlay behaviour net windows program tools)
set(window_areas config_window drawer launcher lore)

# Inclusions against the order that stay, each "<file under src/>|<included header>": the
# crash-safe save and the user's data folder are operating-system services, and the base's
# JSON writer and paths build on them.
set(allowed
    "base/json_io.cpp|platform/save_file.h"
    "base/paths.cpp|platform/platform.h"
)

function(area_rank area out)
    if(area IN_LIST window_areas)
        set(area windows)
    endif()
    list(FIND order ${area} rank)
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

if(NOT SRC_DIR)
    message(FATAL_ERROR "SRC_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE ${SRC_DIR} ${SRC_DIR}/*.cpp ${SRC_DIR}/*.h ${SRC_DIR}/*.hpp ${SRC_DIR}/*.inl)
list(SORT files)
set(faults)
set(checked 0)
foreach(rel IN LISTS files)
    if(NOT rel MATCHES "^([a-z_]+)/")
        continue()
    endif()
    set(area ${CMAKE_MATCH_1})
    area_rank(${area} own_rank)
    if(own_rank LESS 0)
        list(APPEND faults "${rel}: area '${area}' is not in the build order")
        continue()
    endif()
    file(STRINGS ${SRC_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "\"(([a-z_]+)/[^\"]+)\"")
            continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        set(used ${CMAKE_MATCH_2})
        area_rank(${used} used_rank)
        math(EXPR checked "${checked} + 1")
        if(used_rank LESS 0 OR used_rank LESS_EQUAL own_rank)
            continue()
        endif()
        if("${rel}|${header}" IN_LIST allowed)
            continue()
        endif()
        list(APPEND faults "${rel}: includes ${header} ('${used}' comes after '${area}')")
    endforeach()
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "no #include lines found under ${SRC_DIR}")
endif()
if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Areas include areas later in the build order:\n  ${text}")
endif()
message(STATUS "${checked} area includes follow the build order")

# Shared build helpers.

# Warnings for our own code only.
function(osbn_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    # Several numeric rules must match to the last bit; keep the compiler from fusing multiply-adds.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

# osbn_library(NAME SOURCES ... [DEPS ...]) : static library ostrebane_NAME with include root src/.
function(osbn_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(ostrebane_${name} STATIC ${ARG_SOURCES})
    target_include_directories(ostrebane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(ostrebane_${name} PUBLIC ${ARG_DEPS})
    osbn_defaults(ostrebane_${name})
endfunction()

# osbn_test(NAME SOURCES ... [LIBS ...] [DISPLAY]) : one GoogleTest program.
# Plain tests run on the offscreen Qt platform; DISPLAY tests need the X server the test
# command starts (GL, key polling, stacking, tray).
function(osbn_test name)
    cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ostrebane_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    osbn_defaults(${name})
    set(runtime_dir ${CMAKE_BINARY_DIR}/tests-bin)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${runtime_dir})
    if(ARG_DISPLAY)
        set(env "QT_QPA_PLATFORM=xcb;OSBN_TEST_DISPLAY=1;LIBGL_ALWAYS_SOFTWARE=1;QT_ENABLE_HIGHDPI_SCALING=0")
        set(labels "display")
    else()
        set(env "QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0")
        set(labels "plain")
    endif()
    list(APPEND env "OSBN_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "OSBN_BINARY_DIR=${PROJECT_BINARY_DIR}" "SDL_AUDIODRIVER=dummy")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # gtest_discover_tests hands PROPERTIES through several list expansions (CMake 3.25) before
    # they reach set_tests_properties; the separators of the environment list must survive every
    # one of them, or only its first variable reaches the test.
    string(REPLACE ";" "\\\\\\\\\\\\\\;" env "${env}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# osbn_area(NAME [DEPS ...]) : the static library of one src/ area, from every source below its
# folder (so adding a file needs no edit here). Shaders and other resources go in *.qrc files.
function(osbn_area name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "${ex}")
    endforeach()
    # An area that so far holds only programs (excluded above) has no library yet.
    if(NOT srcs)
        return()
    endif()
    osbn_library(${name} SOURCES ${srcs} DEPS ${ARG_DEPS})
endfunction()

# osbn_area_tests(AREA LIBS ...) : every *_test.cpp in the folder is one test program named
# <area>_<file>; files ending in _display_test.cpp run on the X server.
function(osbn_area_tests area)
    cmake_parse_arguments(ARG "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    foreach(t IN LISTS tests)
        get_filename_component(stem ${t} NAME_WE)
        if(stem MATCHES "_display_test$")
            osbn_test(${area}_${stem} SOURCES ${t} ${ARG_EXTRA_SOURCES} LIBS ${ARG_LIBS} DISPLAY)
        else()
            osbn_test(${area}_${stem} SOURCES ${t} ${ARG_EXTRA_SOURCES} LIBS ${ARG_LIBS})
        endif()
    endforeach()
endfunction()

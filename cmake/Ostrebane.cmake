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
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

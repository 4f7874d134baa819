# The demo asset generator and the build step that writes the plain asset tree beside the
# program (build/bin/animations). It runs again whenever the generator changes.
add_executable(ostrebane-demo-assets ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(ostrebane-demo-assets PRIVATE ostrebane_tools)
osbn_defaults(ostrebane-demo-assets)

set(OSBN_DEMO_ASSET_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/animations CACHE INTERNAL "plain demo asset tree")
set(OSBN_DEMO_ASSET_STAMP ${CMAKE_BINARY_DIR}/demo_assets.stamp CACHE INTERNAL "touched after each generation")
add_custom_command(
    OUTPUT ${OSBN_DEMO_ASSET_STAMP}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:ostrebane-demo-assets> --out ${OSBN_DEMO_ASSET_DIR} --prune
    COMMAND ${CMAKE_COMMAND} -E touch ${OSBN_DEMO_ASSET_STAMP}
    DEPENDS ostrebane-demo-assets
    COMMENT "Generating the demo asset tree in ${OSBN_DEMO_ASSET_DIR}"
    VERBATIM)
# Packing targets depend on this one (or on OSBN_DEMO_ASSET_STAMP).
add_custom_target(demo_assets ALL DEPENDS ${OSBN_DEMO_ASSET_STAMP})

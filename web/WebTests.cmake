# Tests of the browser build: the scenario scripts and --check on the Node target (the same
# objects as the page), and the page itself in headless Chromium (tests/web).
enable_testing()

# Debian's emscripten output wants Node's own modules and the old, fetch-free global scope.
set(HH_NODE_RUN ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
  ${HH_NODE} --no-experimental-fetch $<TARGET_FILE:hushhouse_node>)

file(GLOB HH_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.hhs)
foreach(script ${HH_SCENARIOS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME web.scenario.${name}
    COMMAND ${HH_NODE_RUN} --headless --script ${script} --seed 1
            --data-dir ${CMAKE_BINARY_DIR}/scenario-data/${name})
  set_tests_properties(web.scenario.${name} PROPERTIES TIMEOUT 900 LABELS "web;scenario")
endforeach()

add_test(NAME web.check COMMAND ${HH_NODE_RUN} --check)
set_tests_properties(web.check PROPERTIES TIMEOUT 900 LABELS web)

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/web/page.test.mjs)
  add_test(NAME web.page
    COMMAND ${CMAKE_COMMAND} -E env HH_WEB_DIR=${CMAKE_BINARY_DIR}
            HH_DESKTOP_EXE=${CMAKE_SOURCE_DIR}/build/release/hushhouse
            ${HH_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/page.test.mjs)
  set_tests_properties(web.page PROPERTIES TIMEOUT 900 LABELS "web;browser" RUN_SERIAL ON)
endif()

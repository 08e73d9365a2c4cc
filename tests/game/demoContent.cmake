# The demo mission's content: every build runs tools/makeDemoContent.py over the mod's
# descriptions (game/QMV/content) into build/demoContent; demoContentMatches checks that the
# committed files (game/QMV/data) equal what it made, and test_game reads the committed files.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VELMAR_DEMO_CONTENT_DIR ${CMAKE_BINARY_DIR}/demoContent)
set(VELMAR_DEMO_DATA_DIR ${PROJECT_SOURCE_DIR}/game/QMV/data)
file(GLOB demo_descriptions CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/QMV/content/*)
set(demo_stamp ${CMAKE_BINARY_DIR}/demoContent.stamp)
add_custom_command(OUTPUT ${demo_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELMAR_DEMO_CONTENT_DIR}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/makeDemoContent.py ${VELMAR_DEMO_CONTENT_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${demo_stamp}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/makeDemoContent.py ${PROJECT_SOURCE_DIR}/tests/ts/shapeWriter.py
          ${PROJECT_SOURCE_DIR}/tests/ts/shapeModel.py ${PROJECT_SOURCE_DIR}/tests/terrain/tools/terGen.py
          ${PROJECT_SOURCE_DIR}/tests/interior/tools/difWriter.py ${PROJECT_SOURCE_DIR}/tests/interior/tools/difFormat.py
          ${PROJECT_SOURCE_DIR}/tests/interior/data/lmSlab.png ${demo_descriptions}
  COMMENT "Making the demo mission's content")
# Named points of the terrain mission's ground and their heights, as the generator makes them.
set(VELMAR_DEMO_TERRAIN_POINTS ${CMAKE_BINARY_DIR}/demoTerrainPoints.txt)
add_custom_command(OUTPUT ${VELMAR_DEMO_TERRAIN_POINTS}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/makeDemoContent.py --terrain-points
          ${VELMAR_DEMO_TERRAIN_POINTS}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/makeDemoContent.py ${PROJECT_SOURCE_DIR}/tests/terrain/tools/terGen.py
          ${PROJECT_SOURCE_DIR}/game/QMV/content/world.terrain
  COMMENT "Listing the terrain mission's ground heights")
add_custom_target(demo_content ALL DEPENDS ${demo_stamp} ${VELMAR_DEMO_TERRAIN_POINTS})

add_test(NAME demoContentMatches
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/demoContentMatches.py ${VELMAR_DEMO_CONTENT_DIR}
          ${VELMAR_DEMO_DATA_DIR})
set_tests_properties(demoContentMatches PROPERTIES LABELS unit)
add_dependencies(test_game demo_content)
target_compile_definitions(test_game PRIVATE VELMAR_DEMO_DATA="${VELMAR_DEMO_DATA_DIR}"
                                             VELMAR_DEMO_TERRAIN_POINTS="${VELMAR_DEMO_TERRAIN_POINTS}")

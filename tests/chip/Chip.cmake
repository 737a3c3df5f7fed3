# The graphics-chip layer on the simulated board (white-box: the layer's own functions).
# The board's wiring to the layer, without a test framework: the unit tests and the benchmark
# share it.
add_library(chip_board_link STATIC ${CMAKE_CURRENT_LIST_DIR}/SimulatedBoardLink.cpp)
target_include_directories(chip_board_link PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(chip_board_link PUBLIC divedu_static sim_board qor_app)

divedu_add_test(chip_layer_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChipStatusTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChipBindTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlatformAccessTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DacTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/I2cLinesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/I2cEngineTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvEncoderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PllTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CrtcTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BiosTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MemoryTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RamdacTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EdidDecodeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DdcReadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MonitorIdentifyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PeripheralDeviceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PeripheralDetectTest.cpp
    LIBS chip_board_link)

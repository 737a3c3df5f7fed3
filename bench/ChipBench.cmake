# The chip layer's unit tier on the simulated board: a bounded register poll and an EEPROM read;
# prints figures, asserts nothing.
add_executable(chip_bench ${CMAKE_CURRENT_LIST_DIR}/ChipBench.cpp)
target_link_libraries(chip_bench PRIVATE chip_board_link)
add_dependencies(chip_bench QOR)

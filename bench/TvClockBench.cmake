# The TV pixel-clock switch (video PLL search and lock tests) on the simulated board and on the
# board hosted by the stand-in core; prints figures, asserts nothing.
add_executable(tv_clock_bench ${CMAKE_CURRENT_LIST_DIR}/TvClockBench.cpp
                              ${PROJECT_SOURCE_DIR}/tests/dualhead/BoardTiers.cpp)
target_include_directories(tv_clock_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/dualhead)
target_link_libraries(tv_clock_bench PRIVATE chip_board_link)
add_dependencies(tv_clock_bench QOR)

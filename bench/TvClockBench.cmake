# The TV pixel-clock switch (video PLL search and lock tests) on the simulated board; prints
# figures, asserts nothing.
add_executable(tv_clock_bench ${CMAKE_CURRENT_LIST_DIR}/TvClockBench.cpp)
target_link_libraries(tv_clock_bench PRIVATE chip_board_link)
add_dependencies(tv_clock_bench QOR)

# Throughput of the pixel-format converter beside memcpy; prints figures, asserts nothing.
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/ConvertBench.cpp)
target_link_libraries(convert_bench PRIVATE divedu_static)

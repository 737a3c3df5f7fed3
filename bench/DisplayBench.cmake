# Displays in the driver's own window against the program's own StretchDIBits.
add_executable(display_bench ${CMAKE_CURRENT_LIST_DIR}/DisplayBench.cpp)
target_link_libraries(display_bench PRIVATE qor_app gdi32 user32)
add_dependencies(display_bench DIVEDU)

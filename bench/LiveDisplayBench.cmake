# Live-updated buffers shown through the live display engine (a window, and a keying display in
# direct mode over the tests' DirectDraw interposer) against the program's own StretchDIBits;
# prints figures, asserts nothing.
add_executable(live_display_bench ${CMAKE_CURRENT_LIST_DIR}/LiveDisplayBench.cpp)
target_link_libraries(live_display_bench PRIVATE test_seams qor_app gdi32 user32)
add_dependencies(live_display_bench DIVEDU)

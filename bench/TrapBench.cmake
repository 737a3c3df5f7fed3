# Plain accesses into a hosted board's register range through the stand-in core's trap;
# prints figures, asserts nothing.
add_executable(trap_bench ${CMAKE_CURRENT_LIST_DIR}/TrapBench.cpp)
target_link_libraries(trap_bench PRIVATE qor_app)

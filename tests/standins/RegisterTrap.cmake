# Plain accesses into a hosted board's register range through the stand-in core's trap.
divedu_add_test(register_trap_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegisterTrapTest.cpp
    LIBS qor_app)

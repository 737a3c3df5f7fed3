# Tests of the stand-in core itself.
divedu_add_test(standin_core_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StandinCoreTest.cpp
    LIBS qor_app)

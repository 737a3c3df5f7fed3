# The TV output service and the second output's synthesizer on the simulated board.
divedu_add_test(chip_tv_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicChipBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvServiceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvProgramTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvPictureTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SecondOutputTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvThroughChipTest.cpp
    LIBS chip_board_link)

# The operation sets of PvkB, PvkD and PvkH on the simulated board.
divedu_add_test(chip_classic_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicChipTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicBoardTest.cpp
    LIBS chip_board_link)

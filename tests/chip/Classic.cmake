# The classic chips' operation sets and their mode setting on the simulated board.
divedu_add_test(chip_classic_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicChipBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicChipTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicBoardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkAcBindTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkAcPowerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicModeCheckTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassicSetModeTest.cpp
    LIBS chip_board_link)

# PvkF's operation set on its simulated board.
divedu_add_test(chip_pvkf_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkFChipBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkFBoardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkFClockPowerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkFModeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkFTvConfigTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkFMonitorTest.cpp
    LIBS chip_board_link)

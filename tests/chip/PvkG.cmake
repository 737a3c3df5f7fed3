# The PvkG and PvkJ operation set on the simulated board.
divedu_add_test(chip_pvkg_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkGChipBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkGBoardTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PvkGModeTest.cpp
    LIBS chip_board_link)

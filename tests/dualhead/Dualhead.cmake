# The dual-head outputs' hardware objects (white-box): the precise timer on the real counter,
# register access and the register shadow on the simulated board, the video scalers, and the
# layer's own platform accessors over a board hosted by the stand-in core.
divedu_add_test(dualhead_hardware_test WHITEBOX
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/chip/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PreciseTimerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RegisterAccessTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VideoScalerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HostedBoardTierTest.cpp
    LIBS chip_board_link)
# The underlay emulation through DIVEDU.DLL over a board hosted by the stand-in core. It sets
# qor.ini's EmulateWinCeUnderlay, so it runs in a prefix of its own.
divedu_add_test(underlay_emulation_test OWN_SETTINGS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnderlayEmulationTest.cpp
    LIBS qor_app
    LOCKS qorini)

# The TV output's hardware objects and the head contexts (white-box) on the simulated board:
# second CRTC, video PLL and memory priorities, the TV encoder, VCF mode files; and a table of
# them over both tiers, the simulated board and the board hosted by the stand-in core.
divedu_add_test(dualhead_heads_test WHITEBOX
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/chip/ChipTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BoardTiers.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadsTiersTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadsTestBoard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Crtc2ControllerTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VideoPllTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TvEncoderClassTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VgaHeadContextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VcfTestFiles.cpp
    LIBS chip_board_link)

# The TV output over recording hardware objects, with buffers of the stand-in core.
divedu_add_test(auxiliary_display_test WHITEBOX
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuxiliaryDisplayTest.cpp
    LIBS qor_app)

# The board table and the board-output functions (white-box) over boards on the stand-in core's
# PCI bus.
divedu_add_test(board_table_test WHITEBOX
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/table/BoardTableFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/table/DualScreenTableTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/table/BoardOutputFunctionsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VcfTestFiles.cpp
    LIBS chip_board_link)

# A TV output end to end through the stand-in core and DIVEDU.DLL, on a PvkJ the core hosts
# beside a desktop on another adapter. It names the desktop's frame buffer in qor.ini, so it
# runs in a prefix of its own.
divedu_add_test(tv_output_road_test OWN_SETTINGS
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/road/TvOutputRoadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/road/HostedTvBoard.cpp
    LIBS qor_app
    LOCKS qorini)

# EDID decoding: the three mode tables, both block versions and the rewrite of version 2.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Edid1Modes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Edid2Convert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Edid2Modes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EdidModeTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EdidTiming.cpp)

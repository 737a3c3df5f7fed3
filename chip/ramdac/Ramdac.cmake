# The external RAMDAC of PvkA and PvkC: pixel path, PLLs, VGA mode and DDC lines.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RamdacAltClocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RamdacClocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RamdacLines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RamdacMode.cpp)

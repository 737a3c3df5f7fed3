# Selection and drawing of extended displays.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemSelectionPaths.cpp)

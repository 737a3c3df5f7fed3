# The display record.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VgaDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaDisplayZoom.cpp)

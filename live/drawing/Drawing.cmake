# Region updates of extended displays: through the display buffer and straight into board memory.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemRegionUpdate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDirectDrawing.cpp)

# Zoom, scroll, pan, region of interest, the clip region, the small geometry services and the
# position limits of the window procedures.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StepGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowClipRegion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPosition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowScroll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowViewControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowZoom.cpp)

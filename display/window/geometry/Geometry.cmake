# Zoom, scroll, pan, region of interest, the clip region and the small geometry services.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StepGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowClipRegion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowScroll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowViewControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowZoom.cpp)

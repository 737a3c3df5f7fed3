# Rectangles, the geometry record and the display reads of the drawing side.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayReads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeometryRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Rect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SurfaceLossProbe.cpp)

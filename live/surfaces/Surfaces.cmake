# The surface table of the grab boards: board buffers, slot displays and grab surface sets.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardBuffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GrabSurfaceSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SurfaceTable.cpp)

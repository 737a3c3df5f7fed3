# The grab buffers of extended displays and the active view of their selection.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemGrabBuffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemImageModules.cpp)

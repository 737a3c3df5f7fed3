# The extended buffer operations: host delegation, explicit pixel formats and the engine's
# buffer inquiries.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBuffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemFormattedBuffers.cpp)

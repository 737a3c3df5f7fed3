# The per-display state of extended displays, its locks, and its no-tearing buffers.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoTearingBuffers.cpp)

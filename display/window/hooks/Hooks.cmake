# The user hook functions of a display window and its vertical-sync thread.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WindowHooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowMenuEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowVSync.cpp)

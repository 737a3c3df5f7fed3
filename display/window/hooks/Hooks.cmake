# The user hook functions of a display window, its vertical-sync thread and the mark of a
# window thread whose paint a command thread waits for.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AwaitedPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowHooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowMenuEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowVSync.cpp)

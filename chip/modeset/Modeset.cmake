# Mode checking and setting of the classic chips (PvkA, PvkB, PvkC, PvkD, PvkH).
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassicModeChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicSetMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModeTiming.cpp)

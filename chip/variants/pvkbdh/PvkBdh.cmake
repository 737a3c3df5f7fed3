# The operation sets of PvkB, PvkD and PvkH.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassicBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicInstall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassicPower.cpp)

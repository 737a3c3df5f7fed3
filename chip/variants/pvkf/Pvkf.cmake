# The PvkF operation set.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PvkFBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFBoard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFConfigs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFPower.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFSetMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkFTable.cpp)

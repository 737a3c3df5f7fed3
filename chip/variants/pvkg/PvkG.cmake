# The operation set of PvkG and PvkJ.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PvkGAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGBoard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGModeChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGOutputs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGPllMeasure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGPllSearch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGPower.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGPriorities.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGSetMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkGTv.cpp)

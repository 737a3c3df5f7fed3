# The operation sets of PvkA and PvkC, the two chips with the external RAMDAC.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PvkAcBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkAcGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkAcMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PvkAcPower.cpp)

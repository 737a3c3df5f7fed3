# The system object's base part: its id tables, items, board items and unsupported operations.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InstanceTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBoards.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemItems.cpp)

# The context and its status word, the API entries, variant binding, the service tables and
# the operation slots several variants fill alike.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChipApi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChipBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChipStatus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharedOpSlots.cpp)

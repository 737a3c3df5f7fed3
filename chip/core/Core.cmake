# The context and its status word, the API entries, variant binding and the service tables.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChipApi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChipBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChipStatus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceTables.cpp)

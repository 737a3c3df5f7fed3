target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InstanceTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OsVersion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaDriver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaErrorMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaErrorRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseUnsupported.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBoards.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDriver.cpp)

# The VGA driver classes, their error records and messages, and the Windows version flags.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OsVersion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaDriver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaErrorMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaErrorRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDriver.cpp)

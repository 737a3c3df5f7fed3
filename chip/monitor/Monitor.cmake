# Monitor identification: DDC reads, the MonitorRecord of each head and the monitor entries.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DdcRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitorDecode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitorIdentify.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitorModes.cpp)

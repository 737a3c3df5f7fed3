# The DAC: indexed access, retrace, blanking, pixel depth, zoom and the monitor load test.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DacAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DacSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitorSense.cpp)

# Display-memory sizing and the read-delay calibration of the memory controller.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemorySizing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadDelayCalibration.cpp)
